// The text search inside one file: the plain, whole-word and fast searches with their line
// handling (found lines, lines before and after, line numbers, first occurrence only).
//
// Rules, for a file read as one stream of bytes (how it is cut into blocks never changes what
// is found):
// - Plain search: every occurrence of the pattern, the next one starting where the previous one
//   ended (aa occurs twice in aaaa; aab is found in aaab). Without "Match case" letters match
//   by their upper-case forms (Unicode rules of the pattern matcher); hex codes match exactly.
//   In text mode a byte 0 neither matches nor breaks an occurrence, so text stored as 16-bit
//   characters is found.
// - Whole-word search: a word is a maximal run of bytes that are not delimiters (blank and
//   , . ; : - / + * \ " % & ( ) = ' ? ! [ ] | ^ < > { } ~ @ # $, CR, LF, tab, 0x1A, 0, and the
//   broken bar and degree sign). A word that is the pattern is a hit.
// - Fast search: the pattern matcher over the whole file mapped read-only; no line handling,
//   every occurrence is one found line with an empty text.
// - Regular expression: the pattern (base/RegexPattern.h) is matched against each line alone,
//   without its line feed; every match is a hit, the next one looked for where the previous
//   one ended. In text mode the line's zeros are left out first, so 16-bit text is found.
//   Lines are matched whole; a line longer than the carry area (128 KiB) is matched in pieces
//   of at least that length.
// - An occurrence belongs to the line that holds its last byte. A line with hits is output once
//   as a found line when it ends, after the lines before it: up to B earlier lines that are not
//   blank, taken since the last line output. Then up to A lines after it are output, blank ones
//   too (in first-only mode blank ones are passed over). A line that ends the file without a
//   line feed is a line like the others.
// - First occurrence only: the search of the file ends after the first hit's line and its
//   lines after.
// - Line texts: "N:" with the line number when numbers are shown, then the line's bytes, bytes
//   below 32 shown as blanks, trimmed of blanks at both ends and cut to 150 bytes at a character
//   boundary; lines before keep only their first 80 bytes.
//
// Speed: the pattern matcher finds the hits; line feeds are looked for only around hits and
// while lines before or after are being collected, and counted (vectorised) only when line
// numbers are shown.
#pragma once

#include "base/RegexPattern.h"
#include "records/SearchRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace skr {

// What a text search looks for and shows, derived once per run from the parameters.
struct TextScanSetup {
    std::string Pattern; // the bytes to find
    bool Hex = false;
    bool MatchCase = false;
    bool WholeWords = false;
    bool FirstOnly = false;
    bool Fast = false;
    bool Regex = false; // Pattern is a regular expression (text mode, no whole words)
    int Before = 0;     // B: lines shown before a found line
    int After = 0;      // A: lines shown after it
    bool LineNumbers = false;
    bool LineOutput = false; // text-line records are made
};
// `regex`: the block's text is a regular expression (kept beside the block, which has no room
// for the flag).
TextScanSetup MakeScanSetup(const TextSearchBlock& p, bool regex = false);

// Receives what the search of one file produces.
class ITextSink {
public:
    virtual ~ITextSink() = default;
    // An output line, found or context; its text is empty when line output is off.
    virtual void Line(bool found, const std::string& text) = 0;
    // After each block read by the plain and whole-word searches: the bytes read so far.
    virtual void BlockRead(int64_t bytesRead) { (void)bytesRead; }
    // The plain and whole-word searches opened the file, a regular file of this status,
    // before they read it.
    virtual void Opened(const struct stat& st) { (void)st; }
};

class TextScanner {
public:
    // The read buffer is the caller's and must hold at least BufferSizeFor(blockSize) bytes.
    TextScanner(const TextScanSetup& setup, uint8_t* buffer, size_t bufferSize);
    ~TextScanner();
    TextScanner(const TextScanner&) = delete;
    TextScanner& operator=(const TextScanner&) = delete;

    // Bytes of the buffer in front of each block that hold what a block carries into the next.
    static constexpr size_t kCarryArea = size_t(128) << 10;
    static size_t BufferSizeFor(size_t blockSize) { return blockSize + kCarryArea; }
    // The block size in use: at most the buffer less its carry area.
    size_t BlockSize() const { return block_; }
    void SetBlockSize(size_t bytes);

    // Polled before each block (and while the fast search scans); true ends the file's search.
    void SetStopFlag(const std::atomic<bool>* a, const std::atomic<bool>* b = nullptr);

    // Searches the file with the method of the setup. False when the file could not be opened
    // (it is then skipped); hits of the file in Hits(). `regularSize`, when not -1, is the size
    // of a file the caller already knows to be a regular file (as the walk does); otherwise the
    // opened file is checked.
    // With `dirFd` not -1 the path is taken relative to that folder (the fast search takes a
    // full path only).
    bool SearchFile(const std::string& path, ITextSink& sink, int64_t regularSize = -1,
                    int dirFd = -1);
    int64_t Hits() const { return hits_; }

    // Whether the byte at `p` of d[0..n) is a word delimiter. In UTF-8 the broken bar and the
    // degree sign are C2 A6 and C2 B0; a byte A6 or B0 after another byte of a multi-byte
    // character belongs to that character (Cyrillic a is D0 B0), one standing alone is the
    // 8-bit sign. Reads d[p - 1] and d[p + 1] where they exist.
    static bool IsDelimiterAt(const uint8_t* d, size_t n, size_t p);

private:
    struct State;
    class BlockSearch;
    bool Stopped() const;
    bool SearchFast(const std::string& path, ITextSink& sink);
    bool SearchStream(const std::string& path, ITextSink& sink, int64_t regularSize, int dirFd);
    // The regular expression's hits in the whole lines of the block from the state's position
    // on; returns where the lines end (the unfinished last line waits for the next block).
    int64_t RegexHits(State& s, bool final, bool sawZero);

    TextScanSetup setup_;
    uint8_t* buffer_;
    size_t bufferSize_;
    size_t block_;
    const std::atomic<bool>* stopA_ = nullptr;
    const std::atomic<bool>* stopB_ = nullptr;
    int64_t hits_ = 0;
    bool patternHasDelimiter_ = false;
    std::unique_ptr<BlockSearch> matcher_, zeroFreeMatcher_;
    // Regular expressions: the pattern, and the scan for the literal every match holds (none
    // when it has no literal of three bytes), with and without passing over zeros.
    std::unique_ptr<RegexPattern> regex_;
    std::unique_ptr<BlockSearch> literal_, zeroFreeLiteral_;
    std::vector<std::string> lineLiterals_; // further literals a matching line holds (exact)
    std::string lineScratch_;               // a line without its zeros
};

// Number of line feeds in d[0..n), vectorised.
size_t CountLineFeeds(const uint8_t* d, size_t n);

} // namespace skr

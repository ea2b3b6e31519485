// The pattern matcher: finds every occurrence of a byte pattern in a memory buffer
// (PatternMatcher) or in a whole file mapped read-only (FileMatcher), with or without regard to
// letter case.
//
// How it is used:
//   FileMatcher s;                      // or PatternMatcher with SetBuffer(data, length)
//   if (!s.OpenFile(path)) skip;        // empty, unreadable or special files are refused
//   s.SetCaseSensitive(matchCase);
//   s.SetPattern(text);
//   for (int64_t at = s.FindFirst(); at >= 0; at = s.FindNext()) { ... s.MatchEnd() ... }
//
// Matching rules:
// - Case-sensitive: the pattern's bytes, exactly.
// - Without case: the pattern is read as UTF-8; a text character matches a pattern character
//   when both have the same upper-case form (Unicode rules of base/TextCase.h: a matches A,
//   ä matches Ä, ſ matches s). Bytes that are not valid UTF-8 match only themselves.
// - With SetSkipZeros(true) (the text mode of the text search) a byte 0 in the buffer neither
//   matches nor breaks an occurrence, so "abc" is found in the bytes a 0 b 0 c 0 (text stored
//   as 16-bit characters); an occurrence never starts with a 0. Zero bytes of the pattern are
//   ignored in this mode. With SetWideForms(true) as well, each character of the pattern also
//   matches its UTF-16 forms (little- and big-endian, zeros passed over), by the same case
//   rule: "köln" is found in "Grüße aus Köln" stored as 16-bit characters. An occurrence may
//   mix the forms, and as the zeros are passed over, the 16-bit form of a character up to
//   U+00FF is its Latin-1 byte.
// - Occurrences never overlap: after one is found the search goes on at its end, so "aa" occurs
//   at 0 and 2 in "aaaa". Every other possible start is examined: "aab" is found in "aaab".
// - Offsets are 64-bit: buffers and files of 2 GiB and more are searched in full.
//
// Settings for the text search: text mode SetCaseSensitive(MatchCase), SetSkipZeros(true);
// hex mode SetCaseSensitive(true), SetSkipZeros(false); the pattern is given as entered (no
// upper-casing by the caller). Reading a file block by block: search each block with
// SetBuffer/FindFirst/FindNext, then keep the bytes from PartialMatchStart() on in front of
// the next block (see there). A whole-word test of a word found by other means: MatchEndAt.
//
// Speed: the scan looks for the two rarest bytes of the pattern at their distance with vector
// instructions (AVX2 where the processor has it, else SSE2) and compares the whole pattern only
// at candidates, so most of the buffer is touched once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace skr {

class PatternMatcher {
public:
    PatternMatcher();
    virtual ~PatternMatcher();
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    // An equal pattern (or an unchanged flag) keeps the prepared tables; any change makes
    // them invalid until the next search prepares them again.
    void SetPattern(std::string_view value);
    const std::string& Pattern() const { return pattern_; }
    int64_t PatternLength() const { return static_cast<int64_t>(pattern_.size()); }
    void SetCaseSensitive(bool value);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetSkipZeros(bool value);
    bool SkipZeros() const { return skipZeros_; }
    // Each character of the pattern also matches its 16-bit forms (UTF-16 little- and
    // big-endian) without their zero bytes, by the same case rule. Meant with SetSkipZeros(true);
    // a buffer that holds no zeros is searched alike without it.
    void SetWideForms(bool value);
    // Whether the tables match the current pattern and flags.
    bool TableValid() const { return tableValid_; }

    // The buffer is not owned; it must stay valid while it is searched. An empty or missing
    // buffer finds nothing.
    virtual void SetBuffer(const void* data, int64_t length);
    void ClearBuffer();
    const uint8_t* BufferStart() const { return start_; }
    int64_t BufferLength() const { return length_; }

    // Offset of the first occurrence in the buffer, or -1.
    int64_t FindFirst();
    // Offset of the next occurrence (starting at or after the end of the previous one), or -1
    // when there is none or the stop flag was raised.
    int64_t FindNext();
    // One past the last byte of the occurrence last returned (with skipped zeros the
    // occurrence may be longer than the pattern).
    int64_t MatchEnd() const { return matchEnd_; }
    // Where the next search starts.
    int64_t Position() const { return position_; }

    // If an occurrence starts exactly at `offset`, its end offset; else -1. Lets a caller test
    // a candidate it found itself (for example a whole word).
    int64_t MatchEndAt(int64_t offset);
    // The earliest offset at or after Position() where the buffer ends inside a possible
    // occurrence, or -1. A caller that reads a stream block by block keeps the bytes from
    // there on and puts them in front of the next block, so that no occurrence is lost at a
    // block boundary. Meant to be called after FindNext has returned -1.
    int64_t PartialMatchStart();

    // A flag polled about every 8 MiB of scanning; when it becomes true the search ends (-1).
    void SetStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
    bool Stopped() const { return stopped_; }

protected:
    // Runs `fn(ctx)`, which reads the buffer. A derived class whose buffer can fail to be read
    // (a mapped file that shrank) overrides this and returns false when the read failed.
    virtual bool ReadBuffer(void (*fn)(void*), void* ctx);

    const uint8_t* start_ = nullptr;
    int64_t length_ = 0;
    int64_t position_ = 0;

private:
    struct Compiled;
    enum { kNoMatch = -1, kNeedMore = -2 };

    template <class F> bool Guard(F&& f);
    void Prepare();
    int64_t Scan(int64_t from);
    int64_t ScanGuarded(int64_t from);
    int64_t GeneralMatch(int64_t s) const;
    int64_t NextBarrier(int64_t from);
    int64_t FixedSearch(int64_t from, int64_t end) const;

    std::string pattern_;
    bool caseSensitive_ = false;
    bool skipZeros_ = false;
    bool wideForms_ = false;
    bool tableValid_ = false;
    bool exhausted_ = false; // the last search from position_ found nothing
    std::unique_ptr<Compiled> compiled_;
    int64_t matchEnd_ = -1;
    int64_t barrier_ = -1; // cached next barrier at or after barrierFrom_
    int64_t barrierFrom_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
    bool stopped_ = false;
};

// The whole-file source: the file is mapped read-only and searched in place.
class FileMatcher : public PatternMatcher {
public:
    FileMatcher() = default;
    ~FileMatcher() override;

    // Closes the previous file. False when the file cannot be opened, is empty or is not a
    // regular file (devices, FIFOs and sockets are never opened; a symbolic link is not
    // followed). A name that does not exist gives true with an empty buffer (nothing found).
    // A file that shrinks while it is searched is searched as far as it can still be read.
    bool OpenFile(const std::string& name);
    void CloseFile();
    const std::string& FileName() const { return fileName_; }

protected:
    bool ReadBuffer(void (*fn)(void*), void* ctx) override;

private:
    void Unmap();
    void* view_ = nullptr;
    size_t viewLength_ = 0;
    std::string fileName_;
};

} // namespace skr

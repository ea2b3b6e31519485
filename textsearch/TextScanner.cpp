#include "textsearch/TextScanner.h"

#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "textsearch/PatternMatcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SKR_X86 1
#endif

namespace skr {

namespace {

constexpr size_t kTextMax = 150;     // bytes of a stored line text
constexpr size_t kHeadKeep = 160;    // bytes of a line kept to make its text (150 and a character)
constexpr size_t kRingKeep = 80;     // bytes kept of a line before a found line
constexpr size_t kZeroRunKeep = 256; // longer runs of zeros are shortened in text mode
constexpr size_t kLookBehind = 2;    // bytes kept before a block for the word test
constexpr int kMaxLines = 9;

inline bool IsBlank(uint8_t c) {
    return c <= 0x20;
}

struct DelimiterTable {
    bool in[256] = {};
    DelimiterTable() {
        const std::string_view list = " ,.;:-/+*\\\"%&()='?![]|^<>{}~@#$\r\n\t\x1a";
        for (unsigned char c : list) in[c] = true;
        in[0] = true;
    }
};
const DelimiterTable kDelimiters;

// The first bytes of a line, gathered from the pieces in which it is read: as they are (for
// shown line numbers and for lines before) and from its first byte that is not blank.
struct LineHead {
    uint8_t raw[kHeadKeep];
    uint8_t trimmed[kHeadKeep];
    size_t rawLen = 0, trimLen = 0;
    bool nonBlank = false;

    void Clear() {
        rawLen = trimLen = 0;
        nonBlank = false;
    }
    void Feed(const uint8_t* p, size_t n) {
        size_t k = std::min(n, kHeadKeep - rawLen);
        std::memcpy(raw + rawLen, p, k);
        rawLen += k;
        size_t i = 0;
        if (!nonBlank) {
            while (i < n && IsBlank(p[i])) ++i;
            if (i == n) return;
            nonBlank = true;
        }
        k = std::min(n - i, kHeadKeep - trimLen);
        std::memcpy(trimmed + trimLen, p + i, k);
        trimLen += k;
    }
};

// The stored text of a line: the number and colon when numbers are shown, then the bytes
// (those below 32 as blanks), trimmed at both ends and cut to 150 bytes.
std::string MakeText(bool numbers, int64_t number, const uint8_t* raw, size_t rawLen,
                     const uint8_t* trimmed, size_t trimLen) {
    std::string s;
    if (numbers) {
        s = std::to_string(number) + ":";
        s.append(reinterpret_cast<const char*>(raw), rawLen);
    } else {
        s.assign(reinterpret_cast<const char*>(trimmed), trimLen);
    }
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    size_t a = 0;
    while (a < s.size() && IsBlank(static_cast<uint8_t>(s[a]))) ++a;
    s.erase(0, a);
    s.resize(Utf8CutLength(s, kTextMax));
    while (!s.empty() && IsBlank(static_cast<uint8_t>(s.back()))) s.pop_back();
    return s;
}

// Shortens every run of zeros longer than kZeroRunKeep to that length, in place; `run` is the
// number of zeros that ended the data before. Returns the new length. In text mode zeros neither
// match nor break an occurrence, and a line text never reaches past such a run, so nothing
// found or shown changes; what is carried into the next block stays small.
size_t CompactZeros(uint8_t* p, size_t n, size_t& run, bool& sawZero) {
    size_t w = 0, r = 0;
    while (r < n) {
        const void* z = std::memchr(p + r, 0, n - r);
        size_t zi = z ? static_cast<size_t>(static_cast<const uint8_t*>(z) - p) : n;
        if (zi > r) {
            if (w != r) std::memmove(p + w, p + r, zi - r);
            w += zi - r;
            run = 0;
        }
        r = zi;
        if (r == n) break;
        sawZero = true;
        size_t e = r;
        while (e < n && (e & 7) != 0 && p[e] == 0) ++e;
        if (e < n && p[e] == 0) {
            while (e + 8 <= n) {
                uint64_t v;
                std::memcpy(&v, p + e, 8);
                if (v) break;
                e += 8;
            }
            while (e < n && p[e] == 0) ++e;
        }
        size_t len = e - r;
        size_t keep = std::min(len, kZeroRunKeep - std::min(run, kZeroRunKeep));
        std::memset(p + w, 0, keep);
        w += keep;
        run += len;
        r = e;
    }
    return w;
}

#if SKR_X86
__attribute__((target("avx2"))) size_t CountAvx2(const uint8_t* d, size_t n) {
    const __m256i nl = _mm256_set1_epi8('\n');
    size_t c = 0, i = 0;
    for (; i + 128 <= n; i += 128) {
        for (int k = 0; k < 4; ++k) {
            __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i + 32 * k));
            c += static_cast<size_t>(__builtin_popcount(
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, nl)))));
        }
    }
    for (; i + 32 <= n; i += 32) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        c += static_cast<size_t>(__builtin_popcount(
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, nl)))));
    }
    for (; i < n; ++i) c += d[i] == '\n';
    return c;
}
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

// The pattern matcher over one block, started where the block's unread part begins. One is
// prepared per run: its tables stay valid from file to file.
class TextScanner::BlockSearch : public PatternMatcher {
public:
    void StartAt(int64_t offset) { position_ = offset; }
};

size_t CountLineFeeds(const uint8_t* d, size_t n) {
#if SKR_X86
    if (kHaveAvx2) return CountAvx2(d, n);
    const __m128i nl = _mm_set1_epi8('\n');
    size_t c = 0, i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        c += static_cast<size_t>(
            __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl)))));
    }
    for (; i < n; ++i) c += d[i] == '\n';
    return c;
#else
    size_t c = 0;
    for (const uint8_t* p = d; (p = static_cast<const uint8_t*>(std::memchr(p, '\n', d + n - p)));
         ++p)
        ++c;
    return c;
#endif
}

TextScanSetup MakeScanSetup(const TextSearchBlock& p, bool regex) {
    TextScanSetup s;
    size_t len = std::min<size_t>(p.TextLength, sizeof p.Text - 1);
    // Text ends at its first 0; hex codes may contain zeros.
    if (!p.Hex) len = strnlen(p.Text, len);
    s.Pattern.assign(p.Text, len);
    s.Hex = p.Hex;
    s.MatchCase = p.MatchCase;
    s.WholeWords = p.WholeWords;
    s.FirstOnly = p.FirstOnly;
    s.Fast = p.Fast;
    // A regular expression is text (never hex codes) and has its own word boundaries (\b).
    s.Regex = regex && !p.Hex && !p.Fast;
    if (s.Regex) s.WholeWords = false;
    s.Before = p.LinesBefore && p.BeforeCount > 0 ? std::min<int>(p.BeforeCount, kMaxLines) : 0;
    s.After = p.LinesAfter && p.AfterCount > 0 ? std::min<int>(p.AfterCount, kMaxLines) : 0;
    s.LineNumbers = p.LineNumbers;
    s.LineOutput = s.Before > 0 || s.After > 0 || p.ShowLine || p.LineNumbers;
    return s;
}

bool TextScanner::IsDelimiterAt(const uint8_t* d, size_t n, size_t p) {
    uint8_t b = d[p];
    if (kDelimiters.in[b]) return true;
    if (b == 0xC2) return p + 1 < n && (d[p + 1] == 0xA6 || d[p + 1] == 0xB0);
    if (b == 0xA6 || b == 0xB0) {
        if (p == 0) return true;
        uint8_t c = d[p - 1];
        if (c == 0xC2) return true;
        return !((c >= 0x80 && c <= 0xBF) || (c >= 0xC3 && c <= 0xF4));
    }
    return false;
}

TextScanner::TextScanner(const TextScanSetup& setup, uint8_t* buffer, size_t bufferSize)
    : setup_(setup), buffer_(buffer), bufferSize_(bufferSize) {
    block_ = bufferSize_ > kCarryArea ? bufferSize_ - kCarryArea : 0;
    const auto* pat = reinterpret_cast<const uint8_t*>(setup_.Pattern.data());
    for (size_t i = 0; i < setup_.Pattern.size(); ++i)
        if (IsDelimiterAt(pat, setup_.Pattern.size(), i)) patternHasDelimiter_ = true;
    matcher_ = std::make_unique<BlockSearch>();
    matcher_->SetCaseSensitive(setup_.MatchCase || setup_.Hex);
    // In text mode zeros are passed over (whole words end at them).
    matcher_->SetSkipZeros(!setup_.WholeWords && !setup_.Hex);
    // Text stored as 16-bit characters: the pattern's 16-bit forms too, where zeros are
    // passed over (both matchers alike, so a block's zeros change nothing found).
    const bool wide = !setup_.WholeWords && !setup_.Hex;
    matcher_->SetWideForms(wide);
    matcher_->SetPattern(setup_.Pattern);
    // Where a block holds no zero, passing over zeros changes nothing: a matcher without that
    // rule spares the scan for them.
    std::string noZeros = setup_.Pattern;
    noZeros.erase(std::remove(noZeros.begin(), noZeros.end(), '\0'), noZeros.end());
    zeroFreeMatcher_ = std::make_unique<BlockSearch>();
    zeroFreeMatcher_->SetCaseSensitive(setup_.MatchCase || setup_.Hex);
    zeroFreeMatcher_->SetSkipZeros(false);
    zeroFreeMatcher_->SetWideForms(wide);
    zeroFreeMatcher_->SetPattern(noZeros);
    if (setup_.Regex) {
        regex_ = std::make_unique<RegexPattern>(setup_.Pattern, setup_.MatchCase);
        std::vector<RequiredLiteral> lits = regex_->Literals();
        // The longest literal finds the lines; the other exact ones are looked for in them
        // before the pattern is matched.
        for (size_t i = 1; i < lits.size(); ++i)
            if (!lits[i].Caseless) lineLiterals_.push_back(lits[i].Text);
        if (!lits.empty()) {
            const RequiredLiteral& lit = lits.front();
            literal_ = std::make_unique<BlockSearch>();
            zeroFreeLiteral_ = std::make_unique<BlockSearch>();
            for (BlockSearch* m : {literal_.get(), zeroFreeLiteral_.get()}) {
                m->SetCaseSensitive(!lit.Caseless);
                m->SetPattern(lit.Text);
            }
            literal_->SetSkipZeros(true);
            zeroFreeLiteral_->SetSkipZeros(false);
        }
    }
}

TextScanner::~TextScanner() = default;

void TextScanner::SetBlockSize(size_t bytes) {
    size_t most = bufferSize_ > kCarryArea ? bufferSize_ - kCarryArea : 0;
    block_ = std::clamp<size_t>(bytes, 1, std::max<size_t>(most, 1));
}

void TextScanner::SetStopFlag(const std::atomic<bool>* a, const std::atomic<bool>* b) {
    stopA_ = a;
    stopB_ = b;
}

bool TextScanner::Stopped() const {
    return (stopA_ && stopA_->load(std::memory_order_relaxed)) ||
           (stopB_ && stopB_->load(std::memory_order_relaxed));
}

bool TextScanner::SearchFile(const std::string& path, ITextSink& sink, int64_t regularSize,
                             int dirFd) {
    hits_ = 0;
    return setup_.Fast ? SearchFast(path, sink) : SearchStream(path, sink, regularSize, dirFd);
}

bool TextScanner::SearchFast(const std::string& path, ITextSink& sink) {
    FileMatcher fs;
    if (!fs.OpenFile(path)) return false;
    fs.SetStopFlag(stopA_);
    fs.SetCaseSensitive(setup_.MatchCase || setup_.Hex);
    fs.SetSkipZeros(false);
    fs.SetPattern(setup_.Pattern);
    static const uint8_t kNone[1] = {0};
    const std::string text =
        setup_.LineOutput ? MakeText(setup_.LineNumbers, 0, kNone, 0, kNone, 0) : "";
    for (int64_t at = fs.FindFirst(); at >= 0; at = fs.FindNext()) {
        ++hits_;
        sink.Line(true, text);
        if (setup_.FirstOnly || Stopped()) break;
    }
    fs.CloseFile();
    return true;
}

// The per-file state of the plain and whole-word searches. Offsets are positions in the file's
// byte stream (after long runs of zeros were shortened in text mode); the buffer holds the
// stream's bytes [base, base + n).
struct TextScanner::State {
    const TextScanSetup& setup;
    ITextSink& sink;
    int64_t& hits;
    const uint8_t* d = nullptr;
    size_t n = 0;
    int64_t base = 0;

    int64_t pos = 0;       // bytes before pos are done with
    int64_t lineStart = 0; // start of the current line
    int64_t lineNo = 0;    // line feeds before countedTo (counted only when numbers are shown)
    int64_t countedTo = 0; // line feeds are counted lazily, when a number is needed
    bool pending = false;  // the current line has a hit
    int after = 0;         // lines after still to output
    bool firstHit = false; // first-only mode: the hit is found, no more are looked for
    bool done = false;     // the file's search is over
    bool emitted = false;  // line output off: the file's record is made
    LineHead head;         // the current line's bytes before base

    struct RingLine {
        int64_t number;
        size_t len;
        uint8_t bytes[kRingKeep];
    };
    RingLine ring[kMaxLines];
    int ringFirst = 0, ringCount = 0;

    State(const TextScanSetup& s, ITextSink& k, int64_t& h) : setup(s), sink(k), hits(h) {}

    bool Idle() const { return !pending && after == 0 && setup.Before == 0; }

    // The head of the line [ls, le), which lies in the buffer from base on.
    void LineOf(int64_t ls, int64_t le, LineHead& out) const {
        if (ls < base) {
            out = head;
            ls = base;
        } else {
            out.Clear();
        }
        if (le > ls) out.Feed(d + (ls - base), static_cast<size_t>(le - ls));
    }

    void Output(bool found, int64_t number, const LineHead& h) {
        sink.Line(found,
                  MakeText(setup.LineNumbers, number, h.raw, h.rawLen, h.trimmed, h.trimLen));
    }

    void OutputBefore() {
        for (int k = 0; k < ringCount; ++k) {
            const RingLine& r = ring[(ringFirst + k) % kMaxLines];
            size_t a = 0;
            while (a < r.len && IsBlank(r.bytes[a])) ++a;
            sink.Line(false, MakeText(setup.LineNumbers, r.number, r.bytes, r.len, r.bytes + a,
                                      r.len - a));
        }
        ringCount = 0;
    }

    void Push(int64_t number, const LineHead& h) {
        // A full ring drops its oldest line.
        if (ringCount == setup.Before) {
            ringFirst = (ringFirst + 1) % kMaxLines;
            --ringCount;
        }
        int slot = (ringFirst + ringCount++) % kMaxLines;
        RingLine& r = ring[slot];
        r.number = number;
        // Cut at a character boundary: the kept bytes end with a whole UTF-8 character.
        r.len = Utf8CutLength(std::string_view(reinterpret_cast<const char*>(h.raw), h.rawLen),
                              kRingKeep);
        std::memcpy(r.bytes, h.raw, r.len);
    }

    // Counts the line feeds up to `to`, which lies in the buffer.
    void CountTo(int64_t to) {
        if (!setup.LineNumbers || to <= countedTo) return;
        int64_t from = std::max(countedTo, base);
        lineNo +=
            static_cast<int64_t>(CountLineFeeds(d + (from - base), static_cast<size_t>(to - from)));
        countedTo = to;
    }

    // A line feed (or the end of the file) at x ends the current line.
    void OnLineEnd(int64_t x) {
        CountTo(x);
        ++lineNo;
        countedTo = x + 1;
        if (pending) {
            LineHead h;
            LineOf(lineStart, x, h);
            OutputBefore();
            Output(true, lineNo, h);
            pending = false;
            after = setup.After;
            if (firstHit && after == 0) done = true;
        } else if (after > 0) {
            LineHead h;
            LineOf(lineStart, x, h);
            if (!firstHit) {
                Output(false, lineNo, h);
                --after;
            } else if (h.nonBlank) {
                // First-only mode passes over blank lines after the found line.
                Output(false, lineNo, h);
                if (--after == 0) done = true;
            }
        } else if (setup.Before > 0) {
            LineHead h;
            LineOf(lineStart, x, h);
            if (h.nonBlank) Push(lineNo, h);
        }
        lineStart = x + 1;
        head.Clear();
    }

    // Applies the line handling to the line feeds in [a, b).
    void ProcessLines(int64_t a, int64_t b) {
        if (!setup.LineOutput) return;
        while (a < b && !done) {
            const uint8_t* p = d + (a - base);
            size_t len = static_cast<size_t>(b - a);
            if (Idle()) {
                // Nothing to output until the next hit: only where the last line starts.
                if (const void* last = memrchr(p, '\n', len)) {
                    lineStart = base + (static_cast<const uint8_t*>(last) - d) + 1;
                    head.Clear();
                }
                return;
            }
            const void* x = std::memchr(p, '\n', len);
            if (!x) return;
            int64_t at = base + (static_cast<const uint8_t*>(x) - d);
            OnLineEnd(at);
            a = at + 1;
        }
    }

    void OnHit() {
        ++hits;
        if (!setup.LineOutput) {
            // Only the file's own record is made.
            if (!emitted) sink.Line(true, std::string());
            emitted = true;
            if (setup.FirstOnly) done = true;
            return;
        }
        pending = true;
        if (setup.FirstOnly) firstHit = true;
    }

    // The current line's bytes in [max(lineStart, base), to) join its head before the buffer
    // moves on to `to`.
    void KeepHead(int64_t to) {
        if (!setup.LineOutput || lineStart >= to) return;
        int64_t from = std::max(lineStart, base);
        if (to > from) head.Feed(d + (from - base), static_cast<size_t>(to - from));
    }
};

bool TextScanner::SearchStream(const std::string& path, ITextSink& sink, int64_t regularSize,
                               int dirFd) {
    if (block_ == 0) return false;
    // A path without a folder descriptor may be longer than PATH_MAX: reached through PathAt.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd;
    if (dirFd >= 0) {
        fd = openat(dirFd, path.c_str(), flags);
    } else {
        PathAt at(path);
        fd = openat(at.Dir(), at.Name(), flags);
    }
    if (fd < 0) return false;
    // Only a regular file is read: one swapped for a FIFO or a device since the walk is not.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    sink.Opened(st);
    // The size bounds the search: a file that keeps growing does not keep it going.
    int64_t limit = regularSize >= 0 ? regularSize : st.st_size;
    if (limit > static_cast<int64_t>(block_)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

    const bool words = setup_.WholeWords;
    const bool compact = !words && !setup_.Hex;
    // A whole-word search for a text with a delimiter in it can find nothing, nor can a
    // pattern that was refused.
    const bool noHits =
        setup_.Pattern.empty() || (words && patternHasDelimiter_) || (regex_ && !regex_->Ok());

    bool carryHasZero = false;
    if (noHits) {
        close(fd);
        return true;
    }

    State s(setup_, sink, hits_);
    s.d = buffer_;
    size_t keep = 0; // bytes carried in front of the next block
    size_t zeroRun = 0;
    int64_t readTotal = 0;
    bool stopped = false;
    for (;;) {
        if (Stopped()) {
            stopped = true;
            break;
        }
        size_t want = block_;
        if (limit - readTotal < static_cast<int64_t>(want))
            want = static_cast<size_t>(std::max<int64_t>(0, limit - readTotal));
        ssize_t r = 0;
        if (want > 0) {
            do {
                r = read(fd, buffer_ + keep, want);
            } while (r < 0 && errno == EINTR);
        }
        size_t got = r > 0 ? static_cast<size_t>(r) : 0;
        readTotal += static_cast<int64_t>(got);
        // A read error ends the file where it is, as its end would.
        bool final = got == 0 || readTotal >= limit;
        bool sawZero = carryHasZero;
        if (compact && got) got = CompactZeros(buffer_ + keep, got, zeroRun, sawZero);
        BlockSearch& matcher = compact && !sawZero ? *zeroFreeMatcher_ : *matcher_;
        s.n = keep + got;
        sink.BlockRead(readTotal);

        // The hits of this block, in order, with the line handling between them.
        int64_t cut = s.base + static_cast<int64_t>(s.n);
        if (regex_ && !s.firstHit && !s.done) {
            int64_t linesEnd = RegexHits(s, final, sawZero);
            if (s.done) break;
            if (!s.firstHit && !final) cut = linesEnd;
        } else if (!noHits && !s.firstHit && !s.done) {
            matcher.SetBuffer(s.d, static_cast<int64_t>(s.n));
            matcher.StartAt(s.pos - s.base);
            int64_t uncertain = -1;
            bool more = true;
            while (more) {
                int64_t at = matcher.FindNext();
                if (at < 0) break;
                int64_t e = matcher.MatchEnd();
                if (words) {
                    // The word test reads the byte after the occurrence and the one after it.
                    if (!final && e + 1 >= static_cast<int64_t>(s.n)) {
                        uncertain = at;
                        break;
                    }
                    bool word = true;
                    if (s.base + at > 0 &&
                        (at == 0 || !IsDelimiterAt(s.d, s.n, static_cast<size_t>(at - 1))))
                        word = false;
                    if (word && e < static_cast<int64_t>(s.n) &&
                        !IsDelimiterAt(s.d, s.n, static_cast<size_t>(e)))
                        word = false;
                    for (int64_t k = at; word && k < e; ++k)
                        if (IsDelimiterAt(s.d, s.n, static_cast<size_t>(k))) word = false;
                    if (!word) {
                        matcher.StartAt(at + 1);
                        continue;
                    }
                }
                int64_t last = s.base + e - 1; // the hit belongs to the line of its last byte
                s.ProcessLines(s.pos, last);
                s.pos = std::max(s.pos, last);
                s.OnHit();
                if (s.done || s.firstHit) more = false;
            }
            if (s.done) break;
            if (!s.firstHit && !final) {
                int64_t p = uncertain >= 0 ? uncertain : matcher.PartialMatchStart();
                if (p >= 0) cut = s.base + p;
            }
        }
        s.ProcessLines(s.pos, cut);
        s.pos = std::max(s.pos, cut);
        if (s.done || final) break;

        // Carry the bytes from the cut on, with a few before it for the word test.
        int64_t from = std::max(cut - static_cast<int64_t>(kLookBehind), s.base);
        keep = static_cast<size_t>(s.base + static_cast<int64_t>(s.n) - from);
        if (keep > kCarryArea) { // cannot happen: a partial occurrence is short
            from = s.base + static_cast<int64_t>(s.n) - static_cast<int64_t>(kCarryArea);
            keep = kCarryArea;
            s.pos = std::max(s.pos, from);
        }
        s.KeepHead(from);
        s.CountTo(from);
        std::memmove(buffer_, buffer_ + (from - s.base), keep);
        s.base = from;
        carryHasZero = compact && std::memchr(buffer_, 0, keep) != nullptr;
    }
    close(fd);
    matcher_->ClearBuffer();
    zeroFreeMatcher_->ClearBuffer();
    if (literal_) {
        literal_->ClearBuffer();
        zeroFreeLiteral_->ClearBuffer();
    }
    if (!stopped && !s.done && setup_.LineOutput) {
        // A last line without a line feed ends with the file.
        int64_t end = s.base + static_cast<int64_t>(s.n);
        if (s.lineStart < end) s.OnLineEnd(end);
    }
    return true;
}

int64_t TextScanner::RegexHits(State& s, bool final, bool sawZero) {
    const int64_t blockEnd = s.base + static_cast<int64_t>(s.n);
    auto offset = [&](int64_t at) { return static_cast<size_t>(at - s.base); };
    auto next = [&](int64_t from, int64_t to) -> int64_t {
        const void* x = std::memchr(s.d + offset(from), '\n', static_cast<size_t>(to - from));
        return x ? s.base + (static_cast<const uint8_t*>(x) - s.d) : to;
    };
    // Whole lines only: the unfinished last line is carried into the next block, unless it is
    // too long to carry; then it is matched as far as it goes.
    int64_t limit = blockEnd;
    if (!final) {
        const void* nl = memrchr(s.d + offset(s.pos), '\n', static_cast<size_t>(blockEnd - s.pos));
        limit = nl ? s.base + (static_cast<const uint8_t*>(nl) - s.d) + 1 : s.pos;
        if (blockEnd - limit + static_cast<int64_t>(kLookBehind) > static_cast<int64_t>(kCarryArea))
            limit = blockEnd;
    }
    BlockSearch* lit = literal_ ? (sawZero ? literal_.get() : zeroFreeLiteral_.get()) : nullptr;
    if (lit) lit->SetBuffer(s.d, static_cast<int64_t>(offset(limit)));
    // Without a literal the whole lines are searched at once for a line worth matching, or,
    // where zeros have to be left out first, each line is matched.
    const bool eachLine = !lit && (sawZero || !regex_->BlockSearchUsable());
    const std::string_view lines(reinterpret_cast<const char*>(s.d), offset(limit));

    int64_t at = s.pos; // the start of the next line to look at
    while (at < limit) {
        int64_t candidate = at;
        if (lit) {
            lit->StartAt(static_cast<int64_t>(offset(at)));
            int64_t f = lit->FindNext();
            if (f < 0) break;
            candidate = s.base + f;
        } else if (!eachLine) {
            size_t start = 0;
            if (!regex_->FindInBlock(lines, offset(at), start)) break;
            candidate = s.base + static_cast<int64_t>(start);
            // An empty match after the last line feed belongs to no line.
            if (candidate == limit && s.d[offset(limit) - 1] == '\n') break;
        }
        if (candidate > limit) break;
        int64_t lineStart = at;
        if (candidate > at)
            if (const void* x =
                    memrchr(s.d + offset(at), '\n', static_cast<size_t>(candidate - at)))
                lineStart = s.base + (static_cast<const uint8_t*>(x) - s.d) + 1;
        int64_t lineEnd = next(candidate, limit);
        std::string_view line(reinterpret_cast<const char*>(s.d) + offset(lineStart),
                              static_cast<size_t>(lineEnd - lineStart));
        if (sawZero) {
            lineScratch_.assign(line);
            lineScratch_.erase(std::remove(lineScratch_.begin(), lineScratch_.end(), '\0'),
                               lineScratch_.end());
            line = lineScratch_;
        }
        bool worth = true;
        for (const auto& l : lineLiterals_)
            if (line.find(l) == std::string_view::npos) worth = false;
        int64_t count = 0;
        if (worth && regex_->Matches(line))
            count = setup_.FirstOnly ? 1 : regex_->CountInLine(line);
        if (count > 0) {
            // The hits belong to this line: the lines before it are handled first.
            s.ProcessLines(s.pos, lineStart);
            s.pos = std::max(s.pos, lineStart);
            for (int64_t k = 0; k < count && !s.done && !s.firstHit; ++k) s.OnHit();
            if (s.done || s.firstHit) break;
        }
        at = lineEnd + 1;
    }
    return limit;
}

} // namespace skr

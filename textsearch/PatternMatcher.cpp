#include "textsearch/PatternMatcher.h"

#include "base/PathAt.h"
#include "base/TextCase.h"

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SKR_X86 1
#endif

namespace skr {

namespace {

// How common each byte value is in source code and text (0 rarest, 255 most frequent),
// measured once over a large mixed corpus. The scan looks for the rarest bytes of a pattern.
const uint8_t kByteRank[256] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   193, 244, 9,   157, 10,  11,  12,  13,  14,  15,
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  255, 165, 182, 217, 159, 163,
    173, 177, 239, 240, 232, 166, 226, 197, 198, 212, 220, 213, 199, 192, 186, 205, 184, 179, 189,
    202, 191, 208, 190, 181, 188, 161, 167, 224, 204, 230, 214, 243, 210, 209, 194, 229, 174, 201,
    231, 215, 234, 235, 225, 176, 228, 248, 233, 203, 196, 175, 216, 195, 172, 171, 187, 170, 162,
    254, 164, 242, 207, 246, 241, 253, 236, 218, 223, 249, 168, 227, 238, 221, 250, 247, 237, 178,
    245, 251, 252, 222, 206, 200, 211, 219, 185, 183, 169, 180, 160, 29,  156, 144, 145, 127, 125,
    138, 148, 107, 128, 108, 109, 110, 30,  31,  32,  33,  129, 111, 139, 112, 34,  113, 114, 126,
    35,  130, 36,  115, 116, 117, 37,  38,  39,  118, 40,  131, 104, 41,  42,  43,  44,  132, 45,
    46,  133, 119, 47,  48,  134, 135, 155, 105, 120, 141, 49,  50,  121, 140, 136, 51,  150, 106,
    149, 146, 52,  53,  154, 142, 122, 123, 54,  55,  56,  57,  58,  59,  60,  61,  152, 158, 143,
    147, 62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  153, 151, 77,
    78,  79,  80,  81,  82,  83,  124, 84,  85,  86,  87,  137, 88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103,
};

// Scanning is done in pieces of this size so that a stop request is seen soon.
constexpr int64_t kChunk = int64_t(8) << 20;

// The code points whose upper-case form differs from themselves, sorted by that form: the
// inverse of UpperChar, to list every character that matches a pattern character.
const std::vector<std::pair<char32_t, char32_t>>& LowerForms() {
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> t;
        for (char32_t c = 0; c < 0x20000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            char32_t u = UpperChar(c);
            if (u != c) t.emplace_back(u, c);
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

// One way a pattern character can appear in the text: its UTF-8 bytes.
// A character as UTF-16 code units of one byte order, without its zero bytes (the text mode
// passes over zeros in the text): "ö" is F6 in both orders, "ł" 42 01 or 01 42.
std::string Utf16Form(char32_t ch, bool bigEndian) {
    char16_t units[2];
    int n = 1;
    if (ch >= 0x10000) {
        units[0] = static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
        units[1] = static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        n = 2;
    } else {
        units[0] = static_cast<char16_t>(ch);
    }
    std::string out;
    for (int i = 0; i < n; ++i) {
        const uint8_t hi = static_cast<uint8_t>(units[i] >> 8), lo = static_cast<uint8_t>(units[i]);
        const uint8_t bytes[2] = {bigEndian ? hi : lo, bigEndian ? lo : hi};
        for (uint8_t b : bytes)
            if (b != 0) out.push_back(static_cast<char>(b));
    }
    return out;
}

struct Alt {
    uint8_t len = 0;
    uint8_t b[4] = {0, 0, 0, 0};
};

Alt AltOf(std::string_view bytes) {
    Alt a;
    a.len = static_cast<uint8_t>(bytes.size());
    std::memcpy(a.b, bytes.data(), bytes.size());
    return a;
}

// Up to four byte values that a probe compares with, and the same as a table.
// The first candidate of a bit mask (bit i = position base + i) where `ok` holds, or -1.
template <class F> inline int64_t FirstOk(uint64_t mask, int64_t base, F& ok) {
    while (mask) {
        int64_t at = base + __builtin_ctzll(mask);
        if (ok(at)) return at;
        mask &= mask - 1;
    }
    return -1;
}

struct ByteSet {
    int n = 0;
    uint8_t v[4] = {0, 0, 0, 0};
    bool in[256] = {};
};

#if SKR_X86
inline __m128i Eq16(__m128i x, const ByteSet& s, const __m128i* w) {
    __m128i m = _mm_cmpeq_epi8(x, w[0]);
    for (int i = 1; i < s.n; ++i) m = _mm_or_si128(m, _mm_cmpeq_epi8(x, w[i]));
    return m;
}

// The first s in [a, last] where the bytes at s + o1 and s + o2 are in their sets and
// `ok(s)` holds, or -1. Every load stays below last + max(o1, o2) + 1.
template <class F>
int64_t ScanSse2(const uint8_t* d, int64_t a, int64_t last, int o1, const ByteSet& s1, int o2,
                 const ByteSet& s2, F&& ok) {
    __m128i w1[4], w2[4];
    for (int i = 0; i < 4; ++i) {
        w1[i] = _mm_set1_epi8(static_cast<char>(s1.v[std::min(i, s1.n - 1)]));
        w2[i] = _mm_set1_epi8(static_cast<char>(s2.v[std::min(i, s2.n - 1)]));
    }
    int64_t s = a;
    for (; s + 15 <= last; s += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + s + o1));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + s + o2));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(Eq16(x, s1, w1), Eq16(y, s2, w2))));
        if (int64_t at = FirstOk(mask, s, ok); at >= 0) return at;
    }
    for (; s <= last; ++s)
        if (s1.in[d[s + o1]] && s2.in[d[s + o2]] && ok(s)) return s;
    return -1;
}

__attribute__((target("avx2"))) inline __m256i Eq32(__m256i x, const ByteSet& s, const __m256i* w) {
    __m256i m = _mm256_cmpeq_epi8(x, w[0]);
    for (int i = 1; i < s.n; ++i) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(x, w[i]));
    return m;
}

template <class F>
__attribute__((target("avx2"))) int64_t ScanAvx2(const uint8_t* d, int64_t a, int64_t last, int o1,
                                                 const ByteSet& s1, int o2, const ByteSet& s2,
                                                 F&& ok) {
    __m256i w1[4], w2[4];
    for (int i = 0; i < 4; ++i) {
        w1[i] = _mm256_set1_epi8(static_cast<char>(s1.v[std::min(i, s1.n - 1)]));
        w2[i] = _mm256_set1_epi8(static_cast<char>(s2.v[std::min(i, s2.n - 1)]));
    }
    int64_t s = a;
    auto pair = [&](int64_t at) __attribute__((target("avx2"))) {
        __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at + o1));
        __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at + o2));
        return _mm256_and_si256(Eq32(x, s1, w1), Eq32(y, s2, w2));
    };
    // Two blocks at a time: most of them hold no candidate at all.
    for (; s + 63 <= last; s += 64) {
        __m256i m0 = pair(s), m1 = pair(s + 32);
        __m256i any = _mm256_or_si256(m0, m1);
        if (_mm256_testz_si256(any, any)) continue;
        uint64_t mask =
            static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32);
        if (int64_t at = FirstOk(mask, s, ok); at >= 0) return at;
    }
    for (; s + 31 <= last; s += 32) {
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(pair(s)));
        if (int64_t at = FirstOk(mask, s, ok); at >= 0) return at;
    }
    for (; s <= last; ++s)
        if (s1.in[d[s + o1]] && s2.in[d[s + o2]] && ok(s)) return s;
    return -1;
}

// The first p in [a, last] whose byte is in the set and where `ok(p)` holds, or -1; one load
// per 32 bytes, two blocks tested together.
template <class F>
__attribute__((target("avx2"))) int64_t ScanSetAvx2(const uint8_t* d, int64_t a, int64_t last,
                                                    const ByteSet& s, F&& ok) {
    __m256i w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = _mm256_set1_epi8(static_cast<char>(s.v[std::min(i, s.n - 1)]));
    int64_t p = a;
    for (; p + 63 <= last; p += 64) {
        __m256i m0 = Eq32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p)), s, w);
        __m256i m1 = Eq32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + p + 32)), s, w);
        if (_mm256_testz_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m0, m1))) continue;
        uint64_t mask =
            static_cast<uint32_t>(_mm256_movemask_epi8(m0)) |
            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m1))) << 32);
        if (int64_t at = FirstOk(mask, p, ok); at >= 0) return at;
    }
    for (; p <= last; ++p)
        if (s.in[d[p]] && ok(p)) return p;
    return -1;
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// The first p in [a, last] whose byte is in the set (at most four values) and where `ok(p)`
// holds, or -1.
template <class F>
int64_t ScanSet(const uint8_t* d, int64_t a, int64_t last, const ByteSet& s, F&& ok) {
    if (a > last) return -1;
#if SKR_X86
    if (kHaveAvx2) return ScanSetAvx2(d, a, last, s, ok);
#endif
    if (s.n == 1) {
        int64_t p = a;
        while (p <= last) {
            const void* hit = std::memchr(d + p, s.v[0], static_cast<size_t>(last - p + 1));
            if (!hit) return -1;
            p = static_cast<const uint8_t*>(hit) - d;
            if (ok(p)) return p;
            ++p;
        }
        return -1;
    }
    for (int64_t p = a; p <= last; ++p)
        if (s.in[d[p]] && ok(p)) return p;
    return -1;
}

template <class F>
int64_t ScanPair(const uint8_t* d, int64_t a, int64_t last, int o1, const ByteSet& s1, int o2,
                 const ByteSet& s2, F&& ok) {
    if (a > last) return -1;
#if SKR_X86
    if (kHaveAvx2) return ScanAvx2(d, a, last, o1, s1, o2, s2, ok);
    return ScanSse2(d, a, last, o1, s1, o2, s2, ok);
#else
    if (s1.n == 1) {
        // One byte value: memchr is the library's vector search.
        int64_t s = a;
        while (s <= last) {
            const void* hit = std::memchr(d + s + o1, s1.v[0], static_cast<size_t>(last - s + 1));
            if (!hit) return -1;
            s = static_cast<const uint8_t*>(hit) - d - o1;
            if (s2.in[d[s + o2]] && ok(s)) return s;
            ++s;
        }
        return -1;
    }
    for (int64_t s = a; s <= last; ++s)
        if (s1.in[d[s + o1]] && s2.in[d[s + o2]] && ok(s)) return s;
    return -1;
#endif
}

} // namespace

// The pattern prepared for one mode: a list of units (one per pattern byte when case matters,
// one per character otherwise), each with the byte strings it may match in the text.
struct PatternMatcher::Compiled {
    struct Unit {
        std::vector<Alt> primary; // the alternatives of the most common length
        std::vector<Alt> odd;     // alternatives of another length (ſ for s)
        uint8_t plen = 0;
    };
    std::vector<Unit> units;
    bool exact = false; // case-sensitive: `bytes` compared with memcmp
    std::string bytes;
    int64_t primaryLen = 0; // length of an occurrence made of primary alternatives only
    int64_t maxLen = 0;     // longest occurrence without zeros
    bool skipZeros = false;

    // The two probes of the vector scan (offsets into a primary occurrence).
    bool useProbes = false;
    int o1 = 0, o2 = 0;
    ByteSet s1, s2;

    // Barriers: bytes where an occurrence may leave the primary form (a skipped zero, or the
    // start of an odd alternative). Between barriers only primary occurrences are possible.
    bool hasBarriers = false;
    ByteSet barrier;
    bool barrierTable = false; // more than four barrier values: scan with barrier.in only
    std::vector<Alt> oddAll;

    bool VerifyPrimary(const uint8_t* p) const {
        if (exact) return std::memcmp(p, bytes.data(), bytes.size()) == 0;
        for (const Unit& u : units) {
            bool any = false;
            for (const Alt& a : u.primary)
                if (std::memcmp(p, a.b, u.plen) == 0) {
                    any = true;
                    break;
                }
            if (!any) return false;
            p += u.plen;
        }
        return true;
    }

    // Matches one alternative at p; returns its end, kNoMatch or kNeedMore (the data ended).
    int64_t MatchAlt(const uint8_t* d, int64_t p, int64_t end, const Alt& a) const {
        for (int t = 0; t < a.len; ++t) {
            if (t > 0 && skipZeros)
                while (p < end && d[p] == 0) ++p;
            if (p >= end) return kNeedMore;
            if (d[p] != a.b[t]) return kNoMatch;
            ++p;
        }
        return p;
    }

    bool IsBarrier(const uint8_t* d, int64_t p, int64_t end) const {
        if (skipZeros && d[p] == 0) return true;
        for (const Alt& a : oddAll)
            if (a.b[0] == d[p] && MatchAlt(d, p, end, a) != kNoMatch) return true;
        return false;
    }
};

namespace {
void AddByte(ByteSet& s, uint8_t b) {
    if (s.in[b]) return;
    s.in[b] = true;
    if (s.n < 4) s.v[s.n] = b;
    ++s.n;
}
} // namespace

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;

void PatternMatcher::SetPattern(std::string_view value) {
    if (value == pattern_) return;
    pattern_ = std::string(value);
    tableValid_ = false;
    exhausted_ = false;
}

void PatternMatcher::SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    tableValid_ = false;
    exhausted_ = false;
}

void PatternMatcher::SetWideForms(bool value) {
    if (value == wideForms_) return;
    wideForms_ = value;
    tableValid_ = false;
    exhausted_ = false;
}

void PatternMatcher::SetSkipZeros(bool value) {
    if (value == skipZeros_) return;
    skipZeros_ = value;
    tableValid_ = false;
    exhausted_ = false;
}

void PatternMatcher::SetBuffer(const void* data, int64_t length) {
    ClearBuffer();
    if (data && length > 0) {
        start_ = static_cast<const uint8_t*>(data);
        length_ = length;
    }
}

void PatternMatcher::ClearBuffer() {
    start_ = nullptr;
    length_ = 0;
    position_ = 0;
    matchEnd_ = -1;
    barrier_ = -1;
    barrierFrom_ = 0;
    exhausted_ = false;
    stopped_ = false;
}

void PatternMatcher::Prepare() {
    auto c = std::make_unique<Compiled>();
    c->skipZeros = skipZeros_;
    std::string pat = pattern_;
    if (skipZeros_) pat.erase(std::remove(pat.begin(), pat.end(), '\0'), pat.end());

    // The 16-bit forms of a pattern of plain ASCII are the pattern itself once zeros are
    // passed over: only other characters need units of their own for them.
    const bool wide =
        wideForms_ && std::any_of(pat.begin(), pat.end(), [](char b) { return b & 0x80; });
    if (caseSensitive_ && !wide) {
        c->exact = true;
        c->bytes = pat;
        for (char ch : pat) {
            Compiled::Unit u;
            u.plen = 1;
            u.primary.push_back(AltOf(std::string_view(&ch, 1)));
            c->units.push_back(std::move(u));
        }
    } else {
        const auto& lower = LowerForms();
        for (char32_t ch : DecodeUtf8(pat)) {
            std::vector<std::string> forms;
            std::u32string chars; // the characters the unit matches, for their 16-bit forms
            if (ch >= 0xDC80 && ch <= 0xDCFF) {
                forms.push_back(std::string(1, static_cast<char>(ch - 0xDC00)));
            } else if (caseSensitive_) {
                chars.push_back(ch);
            } else {
                char32_t up = UpperChar(ch);
                if (UpperChar(up) == up) chars.push_back(up);
                auto it = std::lower_bound(lower.begin(), lower.end(), std::make_pair(up, U'\0'));
                for (; it != lower.end() && it->first == up; ++it) chars.push_back(it->second);
                if (chars.empty()) chars.push_back(ch);
            }
            for (char32_t f : chars) {
                forms.push_back(EncodeUtf8(std::u32string(1, f)));
                if (!wide) continue;
                for (bool bigEndian : {false, true}) forms.push_back(Utf16Form(f, bigEndian));
            }
            std::sort(forms.begin(), forms.end());
            forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
            // The primary length: the one most forms have (the shorter one on a tie).
            int count[5] = {};
            for (const auto& f : forms) ++count[f.size()];
            int plen = 1;
            for (int n = 1; n <= 4; ++n)
                if (count[n] > count[plen]) plen = n;
            Compiled::Unit u;
            u.plen = static_cast<uint8_t>(plen);
            for (const auto& f : forms)
                (f.size() == size_t(plen) ? u.primary : u.odd).push_back(AltOf(f));
            c->units.push_back(std::move(u));
        }
        // A pattern of plain bytes with one form each is matched as bytes.
        bool single = true;
        for (const auto& u : c->units) single = single && u.primary.size() == 1 && u.odd.empty();
        if (single) {
            c->exact = true;
            for (const auto& u : c->units)
                c->bytes.append(reinterpret_cast<const char*>(u.primary[0].b), u.plen);
        }
    }

    for (const auto& u : c->units) {
        c->primaryLen += u.plen;
        int mx = u.plen;
        for (const Alt& a : u.odd) {
            mx = std::max<int>(mx, a.len);
            c->oddAll.push_back(a);
            AddByte(c->barrier, a.b[0]);
        }
        c->maxLen += mx;
    }
    if (skipZeros_) AddByte(c->barrier, 0);
    c->hasBarriers = c->barrier.n > 0;
    c->barrierTable = c->barrier.n > 4;

    // Probes: the two offsets whose possible bytes are rarest.
    if (c->primaryLen > 0) {
        std::vector<ByteSet> at(static_cast<size_t>(c->primaryLen));
        int64_t off = 0;
        for (const auto& u : c->units) {
            for (const Alt& a : u.primary)
                for (int k = 0; k < u.plen; ++k) AddByte(at[static_cast<size_t>(off + k)], a.b[k]);
            off += u.plen;
        }
        auto score = [&](int64_t k) {
            int worst = 0;
            for (int i = 0; i < std::min(at[k].n, 4); ++i)
                worst = std::max<int>(worst, kByteRank[at[k].v[i]]);
            return worst * 8 + at[k].n;
        };
        int64_t best = -1, second = -1;
        for (int64_t k = 0; k < c->primaryLen; ++k) {
            if (at[k].n > 4) continue;
            if (best < 0 || score(k) < score(best)) {
                second = best;
                best = k;
            } else if (second < 0 || score(k) < score(second)) {
                second = k;
            }
        }
        if (best >= 0) {
            if (second < 0) second = best;
            if (second < best) std::swap(best, second);
            c->useProbes = true;
            c->o1 = static_cast<int>(best);
            c->o2 = static_cast<int>(second);
            c->s1 = at[best];
            c->s2 = at[second];
        }
    }
    compiled_ = std::move(c);
    tableValid_ = true;
    barrier_ = -1;
    barrierFrom_ = 0;
}

int64_t PatternMatcher::FixedSearch(int64_t from, int64_t end) const {
    const Compiled& c = *compiled_;
    int64_t last = end - c.primaryLen;
    if (from > last) return -1;
    const uint8_t* d = start_;
    auto ok = [&](int64_t s) { return c.VerifyPrimary(d + s); };
    if (c.useProbes) return ScanPair(d, from, last, c.o1, c.s1, c.o2, c.s2, ok);
    for (int64_t s = from; s <= last; ++s)
        if (ok(s)) return s;
    return -1;
}

int64_t PatternMatcher::NextBarrier(int64_t from) {
    const Compiled& c = *compiled_;
    if (!c.hasBarriers) return length_;
    if (barrier_ >= from && barrierFrom_ <= from) return barrier_;
    const uint8_t* d = start_;
    int64_t end = length_;
    auto ok = [&](int64_t p) { return c.IsBarrier(d, p, end); };
    int64_t z = -1;
    if (c.barrierTable) {
        for (int64_t p = from; p < end && z < 0; ++p)
            if (c.barrier.in[d[p]] && ok(p)) z = p;
    } else {
        z = ScanSet(d, from, end - 1, c.barrier, ok);
    }
    barrier_ = z < 0 ? end : z;
    barrierFrom_ = from;
    return barrier_;
}

int64_t PatternMatcher::GeneralMatch(int64_t s) const {
    const Compiled& c = *compiled_;
    const uint8_t* d = start_;
    int64_t end = length_;
    int64_t p = s;
    bool first = true;
    for (const auto& u : c.units) {
        if (!first && c.skipZeros)
            while (p < end && d[p] == 0) ++p;
        first = false;
        if (p >= end) return kNeedMore;
        int64_t next = kNoMatch;
        bool more = false;
        for (const auto* list : {&u.primary, &u.odd}) {
            for (const Alt& a : *list) {
                int64_t r = c.MatchAlt(d, p, end, a);
                if (r >= 0) {
                    next = r;
                    break;
                }
                if (r == kNeedMore) more = true;
            }
            if (next >= 0) break;
        }
        if (next < 0) return more ? kNeedMore : kNoMatch;
        p = next;
    }
    return p;
}

int64_t PatternMatcher::Scan(int64_t from) {
    const Compiled& c = *compiled_;
    const int64_t L = c.primaryLen;
    int64_t pos = from;
    while (pos < length_) {
        if (stop_ && stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            return -1;
        }
        int64_t z = NextBarrier(pos);
        if (z - pos >= kChunk + L) {
            int64_t r = FixedSearch(pos, pos + kChunk + L - 1);
            if (r >= 0) {
                matchEnd_ = r + L;
                return r;
            }
            pos += kChunk;
            continue;
        }
        int64_t r = FixedSearch(pos, z);
        if (r >= 0) {
            matchEnd_ = r + L;
            return r;
        }
        if (z >= length_) break;
        // An occurrence that reaches the barrier starts at most L - 1 bytes before it.
        for (int64_t s = std::max(pos, z - (L - 1)); s <= z; ++s) {
            int64_t e = GeneralMatch(s);
            if (e >= 0) {
                matchEnd_ = e;
                return s;
            }
        }
        pos = z + 1;
    }
    return -1;
}

bool PatternMatcher::ReadBuffer(void (*fn)(void*), void* ctx) {
    fn(ctx);
    return true;
}

namespace {
template <class F> void CallThunk(void* p) {
    (*static_cast<F*>(p))();
}
} // namespace

template <class F> bool PatternMatcher::Guard(F&& f) {
    // A failed read shrinks the buffer; the work is then done again on what is left.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (ReadBuffer(&CallThunk<std::remove_reference_t<F>>, &f)) return true;
        barrier_ = -1;
        barrierFrom_ = 0;
        position_ = std::min(position_, length_);
    }
    return false;
}

int64_t PatternMatcher::FindFirst() {
    position_ = 0;
    exhausted_ = false;
    stopped_ = false;
    return FindNext();
}

int64_t PatternMatcher::FindNext() {
    if (!tableValid_) {
        Prepare();
        exhausted_ = false;
    }
    if (compiled_->units.empty() || length_ <= 0 || exhausted_) return -1;
    int64_t result = -1;
    if (!Guard([&] { result = Scan(position_); })) result = -1;
    if (result < 0) {
        if (!stopped_) exhausted_ = true;
        return -1;
    }
    position_ = matchEnd_;
    return result;
}

int64_t PatternMatcher::MatchEndAt(int64_t offset) {
    if (!tableValid_) Prepare();
    if (compiled_->units.empty() || offset < 0 || offset >= length_) return -1;
    int64_t e = kNoMatch;
    if (!Guard([&] { e = GeneralMatch(offset); })) return -1;
    return e >= 0 ? e : -1;
}

int64_t PatternMatcher::PartialMatchStart() {
    if (!tableValid_) Prepare();
    const Compiled& c = *compiled_;
    if (c.units.empty() || length_ <= 0) return -1;
    int64_t result = -1;
    Guard([&] {
        result = -1;
        // Go back from the end over at most maxLen - 1 bytes that count (zeros do not).
        int64_t s = length_;
        int64_t counted = 0;
        while (s > position_) {
            bool counts = !(c.skipZeros && start_[s - 1] == 0);
            if (counts) {
                if (counted == c.maxLen - 1) break;
                ++counted;
            }
            --s;
        }
        for (int64_t t = s; t < length_; ++t)
            if (GeneralMatch(t) == kNeedMore) {
                result = t;
                return;
            }
    });
    return result;
}

// ---------------------------------------------------------------------------------------------
// FileMatcher

namespace {
// A file that is truncated while it is mapped makes reading its vanished pages raise SIGBUS.
// The scan of a mapped file runs under this guard: such a fault jumps back to the guard, which
// then treats the file as ending before the faulting page.
thread_local sigjmp_buf* tGuardJump = nullptr;
thread_local const uint8_t* tGuardLow = nullptr;
thread_local const uint8_t* tGuardHigh = nullptr;
thread_local const uint8_t* tFaultAddress = nullptr;
struct sigaction gPreviousBus;
std::once_flag gBusOnce;

void OnBusError(int sig, siginfo_t* info, void* uc) {
    const uint8_t* addr = static_cast<const uint8_t*>(info->si_addr);
    if (tGuardJump && addr >= tGuardLow && addr < tGuardHigh) {
        tFaultAddress = addr;
        siglongjmp(*tGuardJump, 1);
    }
    // Not ours: hand over to whoever handled it before.
    if (gPreviousBus.sa_flags & SA_SIGINFO) {
        if (gPreviousBus.sa_sigaction) {
            gPreviousBus.sa_sigaction(sig, info, uc);
            return;
        }
    } else if (gPreviousBus.sa_handler != SIG_DFL && gPreviousBus.sa_handler != SIG_IGN) {
        gPreviousBus.sa_handler(sig);
        return;
    }
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

void InstallBusHandler() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &gPreviousBus);
}
} // namespace

FileMatcher::~FileMatcher() {
    Unmap();
}

void FileMatcher::Unmap() {
    if (view_) munmap(view_, viewLength_);
    view_ = nullptr;
    viewLength_ = 0;
}

void FileMatcher::CloseFile() {
    Unmap();
    fileName_.clear();
    ClearBuffer();
}

bool FileMatcher::OpenFile(const std::string& name) {
    CloseFile();
    if (name.empty()) return true;
    struct stat st;
    PathAt at(name);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    // Only regular files: opening a FIFO or a device could block or have effects.
    if (!S_ISREG(st.st_mode)) return false;
    int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return true; // no view: nothing is found
    madvise(view, size, MADV_SEQUENTIAL);
    view_ = view;
    viewLength_ = size;
    SetBuffer(view, static_cast<int64_t>(size));
    fileName_ = name;
    return true;
}

bool FileMatcher::ReadBuffer(void (*fn)(void*), void* ctx) {
    if (!view_) return PatternMatcher::ReadBuffer(fn, ctx);
    std::call_once(gBusOnce, InstallBusHandler);
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) == 0) {
        tGuardJump = &jump;
        tGuardLow = static_cast<const uint8_t*>(view_);
        tGuardHigh = tGuardLow + viewLength_;
        fn(ctx);
        tGuardJump = nullptr;
        return true;
    }
    tGuardJump = nullptr;
    // The file shrank: what lies before the faulting page can still be read.
    long page = sysconf(_SC_PAGESIZE);
    int64_t readable = tFaultAddress - start_;
    readable -= readable % (page > 0 ? page : 4096);
    length_ = std::max<int64_t>(0, std::min(length_, readable));
    return false;
}

} // namespace skr

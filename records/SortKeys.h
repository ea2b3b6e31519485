// The key comparison of the record sorter: the character order of text keys, the comparison of
// two records by the keys of a command, and key heads, order-keeping strings of the first key
// bytes on which most comparisons of a sort are decided. Inline, as the sort's inner loops call
// them for every pair of records. For the sorter's own files; its interface is
// records/ExternalSorter.h.
#pragma once

#include "records/ExternalSorter.h"

#include "base/TextCase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace skr::detail {

// Upper-case mapping of the Basic Multilingual Plane, built once from the rule that masks and
// name comparisons use, so that the sort's equal names are exactly the names those call equal.
struct FoldTable {
    std::vector<char32_t> Bmp;
    FoldTable() : Bmp(0x10000) {
        for (char32_t c = 0; c < 0x10000; ++c)
            Bmp[c] = (c >= 0xD800 && c <= 0xDFFF) ? c : UpperChar(c);
    }
    char32_t Fold(char32_t c) const { return c < 0x10000 ? Bmp[c] : UpperChar(c); }
};

// The one fold table of the process, made on first use.
const FoldTable& Folds();

constexpr int64_t kEndOfText = -1;
constexpr int64_t kInvalidBase = 0x110000;

// The next character of a text field as its folded code point, kEndOfText at the end, or
// kInvalidBase + byte for a byte that does not start a valid UTF-8 sequence.
inline int64_t NextChar(const uint8_t* s, size_t len, size_t& i, const FoldTable& ft) {
    if (i >= len || s[i] == 0) return kEndOfText;
    uint8_t c = s[i];
    if (c < 0x80) {
        ++i;
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    }
    size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07;
    } else {
        ++i;
        return kInvalidBase + c;
    }
    if (i + n > len) {
        ++i;
        return kInvalidBase + c;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return kInvalidBase + c;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalidBase + c;
    }
    i += n;
    return ft.Fold(cp);
}

inline int CompareText(const uint8_t* a, const uint8_t* b, size_t len, const FoldTable& ft) {
    size_t i = 0, j = 0;
    while (true) {
        // Fast path: equal ASCII bytes, or ASCII bytes that differ only in case.
        if (i == j && i < len) {
            uint8_t x = a[i], y = b[i];
            if (x < 0x80 && y < 0x80) {
                if (x == 0 || y == 0) {
                    if (x == y) return 0;
                    return x == 0 ? -1 : 1;
                }
                int fx = (x >= 'a' && x <= 'z') ? x - 32 : x;
                int fy = (y >= 'a' && y <= 'z') ? y - 32 : y;
                if (fx != fy) return fx < fy ? -1 : 1;
                ++i, ++j;
                continue;
            }
        }
        int64_t ca = NextChar(a, len, i, ft);
        int64_t cb = NextChar(b, len, j, ft);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == kEndOfText) return 0;
    }
}

inline uint64_t DoubleBits(const uint8_t* p) {
    uint64_t u;
    std::memcpy(&u, p, 8);
    // Flip so that unsigned order is numeric order: negatives reversed below the positives.
    return (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
}

inline int CompareKey(const SortKey& k, const uint8_t* a, const uint8_t* b, const FoldTable& ft) {
    a += k.Offset;
    b += k.Offset;
    int r = 0;
    switch (k.Type) {
    case SortKeyType::Int64: {
        int64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::Int32: {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::Double: {
        uint64_t x = DoubleBits(a), y = DoubleBits(b);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::String:
        r = CompareText(a, b, k.Length, ft);
        break;
    }
    return k.Descending ? -r : r;
}

inline int CompareAll(const SortCommand& cmd, const uint8_t* a, const uint8_t* b,
                      const FoldTable& ft) {
    for (const SortKey& k : cmd.Keys) {
        int r = CompareKey(k, a, b, ft);
        if (r != 0) return r;
    }
    return 0;
}

// An order-keeping byte string of the keys, cut to 40 bytes and held as five big-endian words:
// a smaller head means a smaller record. Numbers are stored big-endian with the sign flipped;
// texts as their folded characters in UTF-8 (whose byte order is code point order), a byte that
// is not UTF-8 as F8 and the byte, and the end of the text as 00; descending keys inverted. The
// encoding is prefix-free, so when the whole string fits (`Complete`), equal heads mean equal
// keys; otherwise equal heads need the full comparison of the records.
constexpr int kHeadWords = 5;
constexpr int kHeadBytes = 8 * kHeadWords;

struct KeyHead {
    uint64_t W[kHeadWords];
    bool operator==(const KeyHead& o) const {
        for (int i = 0; i < kHeadWords; ++i)
            if (W[i] != o.W[i]) return false;
        return true;
    }
    bool operator<(const KeyHead& o) const {
        for (int i = 0; i < kHeadWords; ++i)
            if (W[i] != o.W[i]) return W[i] < o.W[i];
        return false;
    }
};

class HeadWriter {
public:
    // True once a byte did not fit.
    bool Overflow() const { return overflow_; }
    void Put(uint8_t b) {
        if (n_ < kHeadBytes)
            bytes_[n_++] = static_cast<uint8_t>(b ^ invert_);
        else
            overflow_ = true;
    }
    void Invert(bool on) { invert_ = on ? 0xFF : 0; }
    // Puts the leading ASCII characters of a text, upper-cased, while there is room; returns
    // the number of bytes taken.
    size_t PutAscii(const uint8_t* p, size_t len) {
        size_t i = 0;
        const uint8_t inv = invert_;
        while (n_ < kHeadBytes && i < len) {
            uint8_t b = p[i];
            if (b == 0 || b >= 0x80) break;
            bytes_[n_++] = static_cast<uint8_t>(((b >= 'a' && b <= 'z') ? b - 32 : b) ^ inv);
            ++i;
        }
        return i;
    }
    KeyHead Head() const {
        KeyHead h;
        for (int i = 0; i < kHeadWords; ++i) {
            uint64_t w;
            std::memcpy(&w, bytes_ + 8 * i, 8);
            h.W[i] = __builtin_bswap64(w);
        }
        return h;
    }

private:
    uint8_t bytes_[kHeadBytes] = {};
    int n_ = 0;
    uint8_t invert_ = 0;
    bool overflow_ = false;
};

inline void PutBigEndian(HeadWriter& w, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) w.Put(static_cast<uint8_t>(v >> (8 * i)));
}

// The head of a record's keys; `complete` tells whether the whole key string fit.
inline KeyHead MakeHead(const SortCommand& cmd, const uint8_t* rec, const FoldTable& ft,
                        bool* complete = nullptr) {
    HeadWriter w;
    for (const SortKey& k : cmd.Keys) {
        if (w.Overflow()) break;
        const uint8_t* p = rec + k.Offset;
        w.Invert(k.Descending);
        switch (k.Type) {
        case SortKeyType::Int64: {
            uint64_t u;
            std::memcpy(&u, p, 8);
            PutBigEndian(w, u ^ 0x8000000000000000ull, 8);
            break;
        }
        case SortKeyType::Int32: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            PutBigEndian(w, u ^ 0x80000000u, 4);
            break;
        }
        case SortKeyType::Double:
            PutBigEndian(w, DoubleBits(p), 8);
            break;
        case SortKeyType::String: {
            size_t i = w.PutAscii(p, k.Length);
            while (!w.Overflow()) {
                int64_t c = NextChar(p, k.Length, i, ft);
                if (c == kEndOfText) {
                    w.Put(0);
                    break;
                }
                uint32_t cp = static_cast<uint32_t>(c);
                if (c >= kInvalidBase) {
                    w.Put(0xF8);
                    w.Put(static_cast<uint8_t>(c - kInvalidBase));
                } else if (cp < 0x80) {
                    w.Put(static_cast<uint8_t>(cp));
                } else if (cp < 0x800) {
                    w.Put(static_cast<uint8_t>(0xC0 | (cp >> 6)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                } else if (cp < 0x10000) {
                    w.Put(static_cast<uint8_t>(0xE0 | (cp >> 12)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                } else {
                    w.Put(static_cast<uint8_t>(0xF0 | (cp >> 18)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                }
            }
            break;
        }
        }
    }
    if (complete) *complete = !w.Overflow();
    return w.Head();
}

} // namespace skr::detail

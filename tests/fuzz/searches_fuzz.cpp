// The pattern matcher from any bytes: a control byte (bit 0 case-sensitive, bit 1 skip zeros,
// the rest a block size), a pattern of up to 255 bytes led by its length, and the buffer. Every
// occurrence found must be what a plain matcher built from the stated rules finds, and
// reading the buffer in blocks (keeping what PartialMatchStart says in front of the next
// block) must find the same occurrences.
#include "base/TextCase.h"
#include "tests/fuzz/FuzzSupport.h"
#include "textsearch/PatternMatcher.h"

#include <map>
#include <vector>

using namespace skr;

namespace {
// The characters whose upper-case form differs from themselves, by that form.
const std::map<char32_t, std::vector<std::string>>& FormsByUpper() {
    static const auto table = [] {
        std::map<char32_t, std::vector<std::string>> t;
        for (char32_t c = 0; c < 0x110000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            char32_t u = UpperChar(c);
            if (u != c) t[u].push_back(EncodeUtf8(std::u32string(1, c)));
        }
        return t;
    }();
    return table;
}

// The byte strings one pattern character matches.
std::vector<std::string> Forms(char32_t ch, bool caseSensitive) {
    if (ch >= 0xDC80 && ch <= 0xDCFF) return {std::string(1, static_cast<char>(ch - 0xDC00))};
    std::string self = EncodeUtf8(std::u32string(1, ch));
    if (caseSensitive) return {self};
    char32_t up = UpperChar(ch);
    // Every character with the same upper-case form.
    std::vector<std::string> forms;
    if (UpperChar(up) == up) forms.push_back(EncodeUtf8(std::u32string(1, up)));
    auto it = FormsByUpper().find(up);
    if (it != FormsByUpper().end()) forms.insert(forms.end(), it->second.begin(), it->second.end());
    if (forms.empty()) forms.push_back(self);
    return forms;
}

struct Plain {
    std::vector<std::vector<std::string>> units;
    bool skipZeros = false;

    // End of the occurrence starting at s, or -1.
    int64_t MatchAt(const uint8_t* d, int64_t n, int64_t s) const {
        if (units.empty() || (skipZeros && d[s] == 0)) return -1;
        int64_t p = s;
        for (size_t u = 0; u < units.size(); ++u) {
            if (u > 0 && skipZeros)
                while (p < n && d[p] == 0) ++p;
            int64_t next = -1;
            for (const auto& f : units[u]) {
                int64_t q = p;
                size_t t = 0;
                for (; t < f.size(); ++t) {
                    if (t > 0 && skipZeros)
                        while (q < n && d[q] == 0) ++q;
                    if (q >= n || d[q] != static_cast<uint8_t>(f[t])) break;
                    ++q;
                }
                if (t == f.size()) {
                    next = q;
                    break;
                }
            }
            if (next < 0) return -1;
            p = next;
        }
        return p;
    }
};

std::vector<std::pair<int64_t, int64_t>> FindAll(PatternMatcher& s) {
    std::vector<std::pair<int64_t, int64_t>> hits;
    for (int64_t at = s.FindFirst(); at >= 0; at = s.FindNext())
        hits.emplace_back(at, s.MatchEnd());
    return hits;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    uint8_t control = data[0];
    size_t plen = data[1];
    if (size < 2 + plen) return 0;
    std::string pattern(reinterpret_cast<const char*>(data + 2), plen);
    const uint8_t* buf = data + 2 + plen;
    int64_t n = static_cast<int64_t>(size - 2 - plen);
    bool caseSensitive = control & 1, skipZeros = control & 2;

    PatternMatcher s;
    s.SetCaseSensitive(caseSensitive);
    s.SetSkipZeros(skipZeros);
    s.SetPattern(pattern);
    s.SetBuffer(buf, n);
    auto hits = FindAll(s);

    Plain plain;
    plain.skipZeros = skipZeros;
    std::string pat = pattern;
    if (skipZeros) std::erase(pat, '\0');
    if (caseSensitive)
        for (char c : pat) plain.units.push_back({std::string(1, c)});
    else
        for (char32_t ch : DecodeUtf8(pat)) plain.units.push_back(Forms(ch, false));
    std::vector<std::pair<int64_t, int64_t>> want;
    for (int64_t at = 0; at < n;) {
        int64_t e = plain.MatchAt(buf, n, at);
        if (e >= 0) {
            want.emplace_back(at, e);
            at = e;
        } else {
            ++at;
        }
    }
    FUZZ_CHECK(hits == want);
    for (const auto& [at, e] : hits) FUZZ_CHECK(s.MatchEndAt(at) == e);

    // In blocks: what PartialMatchStart keeps goes in front of the next block.
    size_t block = 1 + (control >> 2) * 3;
    std::vector<std::pair<int64_t, int64_t>> blocked;
    std::vector<uint8_t> carry;
    int64_t base = 0; // buffer offset of carry[0]
    for (int64_t from = 0; from < n; from += static_cast<int64_t>(block)) {
        int64_t len = std::min<int64_t>(static_cast<int64_t>(block), n - from);
        std::vector<uint8_t> piece(carry);
        piece.insert(piece.end(), buf + from, buf + from + len);
        PatternMatcher b;
        b.SetCaseSensitive(caseSensitive);
        b.SetSkipZeros(skipZeros);
        b.SetPattern(pattern);
        b.SetBuffer(piece.data(), static_cast<int64_t>(piece.size()));
        for (int64_t at = b.FindFirst(); at >= 0; at = b.FindNext())
            blocked.emplace_back(base + at, base + b.MatchEnd());
        int64_t keep = from + len < n ? b.PartialMatchStart() : -1;
        FUZZ_CHECK(keep < 0 || (keep >= b.Position() && keep < static_cast<int64_t>(piece.size())));
        if (keep >= 0) {
            carry.assign(piece.begin() + keep, piece.end());
            base += keep;
        } else {
            carry.clear();
            base = from + len;
        }
    }
    FUZZ_CHECK(blocked == want);
    return 0;
}

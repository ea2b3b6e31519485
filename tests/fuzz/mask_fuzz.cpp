// File masks from any bytes: the input is a mask, a zero byte and a name. The prepared mask, its
// fast path for ASCII and the wildcard match on code points must all agree with a plain
// dynamic-programming matcher.
#include "base/MatchMask.h"
#include "base/TextCase.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <vector>

using namespace skr;

namespace {
// "*" any run, "?" one character, anything else itself: the table of which prefixes match.
template <class S> bool Reference(const S& m, const S& t) {
    std::vector<char> prev(t.size() + 1, 0), cur(t.size() + 1, 0);
    prev[0] = 1;
    for (size_t j = 1; j <= t.size(); ++j) prev[j] = 0;
    for (size_t i = 1; i <= m.size(); ++i) {
        cur[0] = m[i - 1] == '*' && prev[0];
        for (size_t j = 1; j <= t.size(); ++j) {
            if (m[i - 1] == '*')
                cur[j] = prev[j] || cur[j - 1];
            else
                cur[j] = prev[j - 1] && (m[i - 1] == '?' || m[i - 1] == t[j - 1]);
        }
        std::swap(prev, cur);
    }
    return prev[t.size()];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* zero = static_cast<const char*>(std::memchr(text, 0, size));
    std::string_view mask(text, zero ? static_cast<size_t>(zero - text) : size);
    std::string_view name = zero ? std::string_view(zero + 1, size - mask.size() - 1) : mask;

    WildcardMask m(mask);
    bool got = m.Match(name);
    FUZZ_CHECK(got == MatchMask(mask, name));
    // A name ending with "." is tried against the mask with a "." added when it has none.
    std::u32string um = UpperCodepoints(mask), un = UpperCodepoints(name);
    if (mask.find('.') == std::string_view::npos && !name.empty() && name.back() == '.') um += U'.';
    FUZZ_CHECK(got == Reference(um, un));
    FUZZ_CHECK(WildMatch(um, un) == got);
    std::string bm(mask), bn(name);
    FUZZ_CHECK(WildMatchBytes(bm, bn) == Reference(bm, bn));
    // Letter case never matters.
    FUZZ_CHECK(WildcardMask(UpperUtf8(mask)).Match(UpperUtf8(name)) == got);
    return 0;
}

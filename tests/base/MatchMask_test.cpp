/*
 * Pins down wildcard matching with a table of masks, names and expected results, then bounds its
 * running time on masks with many stars. The last test covers the text helpers: upper case beyond
 * ASCII, comparison without case, and decoding that loses no byte of invalid UTF-8.
 */
#include "base/MatchMask.h"
#include "base/TextCase.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace skr;

// A dot in the mask needs a dot in the name, so "*.*" refuses "README". With "a*c" and "abc." the
// mask is taken as "a*c.", and the star covers "b".
TEST(MatchMask, Table) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", false},
        {"*", "README", true},
        {"A?C", "abc", true},
        {"A?C", "abbc", false},
        {"*.c", "main.C", true},
        {"*.c", "main.cc", false},
        {"*proj*", "MyProject", true},
        {"readme*", "README.txt", true},
        {"abc", "abc.", true}, // a name ending with "." gets one on the mask
        {"a*c", "abc.", true},
        {"*.", "abc.", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"**a", "a", true},
        {"*a*b", "xaxxbyb", true},
        {"\xC3\xA4*", "\xC3\x84pfel", true}, // ä matches Ä
        {"?pfel", "\xC3\x84pfel", true},     // one character, two bytes
        {"*\xC3\xA9", "caf\xC3\x89", true},
        {"*.txt", "bad\xFFname.TXT", true}, // invalid UTF-8 is kept and still matched
        {"*.dll", "A.DLL", true},
        {"*.DLL", "x.dl", false},
        {"*.DLL", "DLL", false},
        {"*.DLL", "\xC3\xA4.dll", true},
        {"*.s", "x.\xC5\xBF", true}, // long s is an S
        {"*abc", "xabc.", true},
        {"*", "", true},
        {"***", "x.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchMask(c.mask, c.name), c.match) << c.mask << " / " << c.name;
}

TEST(MatchMask, NoExponentialBacktracking) {
    std::string name(4000, 'a');
    auto t0 = std::chrono::steady_clock::now();
    // The name has no "b", so a matcher that retries every way to share the letters among the
    // stars would go through all of them before giving up.
    EXPECT_FALSE(MatchMask("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
    std::string u;
    for (int i = 0; i < 1000; ++i) u += "\xC3\xA4";
    // The same for two-byte characters: 1000 letters in 2000 bytes.
    EXPECT_FALSE(MatchMask("*\xC3\xA4*\xC3\xA4*\xC3\xA4*\xC3\xA4*\xC3\xA4*b", u));
    // A correctness bound, not a timing benchmark: exponential work would take hours.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(TextCase, UpperAndRoundTrip) {
    EXPECT_EQ(UpperUtf8("abc\xC3\xA4\xC3\xB6"), "ABC\xC3\x84\xC3\x96");
    std::string bad = "x\xFF\xC3(\xE2\x82";
    // FF can't start a character, C3 is followed by "(" instead of a continuation byte, and E2 82
    // is cut off before its third byte; all must come back unchanged.
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(bad)), bad);
    EXPECT_TRUE(SameTextNoCase("Docs", "DOCS"));
    EXPECT_FALSE(SameTextNoCase("Docs", "Doc"));
}

#include "base/RegexPattern.h"

#include <gtest/gtest.h>

namespace skr {
namespace {

// What the dialect refuses, and the message that says why.
TEST(RegexPattern, RefusedPatternsSayWhy) {
    const struct {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"(a", "Invalid regular expression: missing ): (a"},
        {"(?=a)b", "Invalid regular expression: invalid perl operator: (?= (look-ahead and "
                   "look-behind are not supported)"},
        {"(?<!a)b", "Invalid regular expression: invalid perl operator: (?< (look-ahead and "
                    "look-behind are not supported)"},
        {"(a)\\1", "Invalid regular expression: invalid escape sequence: \\1 (back-references are "
                   "not supported)"},
        {"a{3,2}", "Invalid regular expression: invalid repetition size: {3,2}"},
        {"[z-a]", "Invalid regular expression: invalid character class range: z-a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexError(c.pattern), c.message) << c.pattern;
        RegexPattern re(c.pattern, false);
        EXPECT_FALSE(re.Ok());
        EXPECT_FALSE(re.Matches("aab"));
    }
    EXPECT_EQ(RegexError("mutex_(un)?lock\\("), "");
}

TEST(RegexPattern, NamesAndLines) {
    RegexPattern names("^[a-z]+_[0-9]+\\.c$", false);
    EXPECT_TRUE(names.Matches("Foo_12.C"));
    EXPECT_FALSE(names.Matches("foo_12.cc"));
    EXPECT_FALSE(RegexPattern("^[a-z]+\\.c$", true).Matches("Foo.c"));
    RegexPattern re("a*", true);
    EXPECT_EQ(re.CountInLine("baab"), 3); // "", "aa", "" at the end: empty matches move on
    EXPECT_EQ(RegexPattern("ä", false).CountInLine("ÄäÄ"), 3);
    RegexList list;
    std::string error;
    EXPECT_TRUE(list.Add("\\.rs$", false, &error));
    EXPECT_FALSE(list.Add("(?!x)", false, &error));
    EXPECT_NE(error.find("not supported"), std::string::npos);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_TRUE(list.MatchesAny("LIB.RS"));
}

// The literals a match must hold: the scan for the longest finds the candidate lines, so a
// literal that a match may lack would lose lines.
TEST(RegexPattern, RequiredLiterals) {
    auto first = [](const char* p, bool caseSensitive = true) {
        auto l = FindRequiredLiterals(p, caseSensitive, 3);
        return l.empty() ? std::string("-") : l[0].Text + (l[0].Caseless ? "/i" : "");
    };
    EXPECT_EQ(first("mutex_(un)?lock\\("), "mutex_");
    EXPECT_EQ(first("\\bstruct\\s+\\w+_ops\\b"), "struct");
    EXPECT_EQ(first("[A-Z]{4,}_MAX\\b"), "_MAX");
    EXPECT_EQ(first("^#include\\s+<linux/"), "#include");
    EXPECT_EQ(first("(?i)heisen\\w+"), "heisen/i");
    EXPECT_EQ(first("heisen", false), "heisen/i");
    EXPECT_EQ(first("abc|defgh"), "-");        // an alternative at the top level
    EXPECT_EQ(first("(abc|defgh)xyz"), "xyz"); // inside a group is skipped
    EXPECT_EQ(first("abcd?e"), "abc");         // d may be missing
    EXPECT_EQ(first("abcd*e"), "abc");
    EXPECT_EQ(first("abcd{0,2}e"), "abc");
    EXPECT_EQ(first("abcd+efg"), "abcd");   // d is there once
    EXPECT_EQ(first("\\(foo\\)"), "(foo)"); // escaped signs are themselves
    EXPECT_EQ(first("\\Qa.b*c\\E"), "a.b*c");
    EXPECT_EQ(first("[abc]def[ghi]"), "def");
    EXPECT_EQ(first("x\\pLyz\\x{41}abcd"), "abcd");
    EXPECT_EQ(first("(?i)kelvins"), "elvins/i"); // the Kelvin sign folds to k
    EXPECT_EQ(first("(?i)größe"), "-");          // letters beyond ASCII cut a caseless run
    EXPECT_EQ(first("größe"), "größe");
    EXPECT_EQ(first("ab(?i)cde(?-i)fgh"), "fgh"); // exact before caseless of equal length
    EXPECT_EQ(FindRequiredLiterals("\\bstruct\\s+\\w+_ops\\b", true, 3).size(), 2u);
}

} // namespace
} // namespace skr

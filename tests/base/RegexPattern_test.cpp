#include "base/RegexPattern.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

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

// Every line a pattern matches holds every literal read from it: random patterns of a few
// pieces against random lines (a failure names the pattern, the line and the literal).
TEST(RegexPattern, RequiredLiteralsHoldInEveryMatch) {
    const char* pieces[] = {"a",    "b",   "c",     "k",     "K",   "ab",    ".",
                            "*",    "+",   "?",     "|",     "(",   ")",     "[ab]",
                            "[^a]", "\\b", "{1,2}", "(?i)",  "\\(", "(?-i)", "\\Qa*\\E",
                            "\\d",  "^",   "$",     "\u212A"};
    const char* letters[] = {"a", "b", "c", "k", "K", "A", "B", "(", "*", " ", "1", "\u212A"};
    std::mt19937 rng(23);
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    int checked = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string p;
        for (int n = 2 + static_cast<int>(rng() % 8); n > 0; --n)
            p += pieces[rng() % std::size(pieces)];
        bool caseSensitive = rng() % 2;
        RegexPattern re(p, caseSensitive);
        if (!re.Ok()) continue;
        std::vector<RequiredLiteral> lits = re.Literals(1);
        if (lits.empty()) continue;
        for (int t = 0; t < 40; ++t) {
            std::string line;
            for (int n = static_cast<int>(rng() % 10); n > 0; --n)
                line += letters[rng() % std::size(letters)];
            if (!re.Matches(line)) continue;
            ++checked;
            for (const auto& l : lits) {
                bool found = l.Caseless ? lower(line).find(lower(l.Text)) != std::string::npos
                                        : line.find(l.Text) != std::string::npos;
                EXPECT_TRUE(found) << "pattern " << p << (caseSensitive ? "" : " (no case)")
                                   << ", line '" << line << "', literal '" << l.Text << "'";
            }
        }
    }
    EXPECT_GT(checked, 500);
}

} // namespace
} // namespace skr

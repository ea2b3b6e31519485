// The command-line program run as a user runs it, over real trees.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace skr::test;

namespace {
// The arguments are pasted into a shell command line as they stand, so callers quote paths and
// masks themselves. Without `err`, a null pointer is handed on to Run.
int Cli(const std::string& args, std::string* out, std::string* err = nullptr) {
    // A data folder of its own, so that the user's stored options play no part.
    return Run("XDG_CONFIG_HOME=/nonexistent-skr-config " + std::string(SEEKRAFT_CLI) + " " + args,
               out, err);
}
} // namespace

// One tree of three files serves each format in turn. Their sizes of 12, 1 and 11 bytes decide
// what the size filter keeps, so changing a file's text changes the expected numbers below.
TEST(FindCli, FormatsAndExitStatus) {
    TempDir t;
    t.File("src/main.c", "int main(){}");
    t.File("src/util.h", "x");
    t.File("doc/readme.txt", "hello world");
    std::string out, err;
    std::string root = ShellQuote(t.Path());
    ASSERT_EQ(Cli("find --format json -m '*.c' " + root, &out), 0);
    EXPECT_NE(out.find("\"name\":\"main.c\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"folder\":\"" + t.Path() + "src/\""), std::string::npos);
    EXPECT_NE(out.find("\"size\":12"), std::string::npos);
    EXPECT_NE(out.find("\"kind\":1"), std::string::npos);
    EXPECT_EQ(out.find("util.h"), std::string::npos);

    ASSERT_EQ(Cli("find --format tab -m readme* " + root, &out), 0);
    // The header is 4 + 6 + 4 + 8 + 10 letters and four tabs, 36 characters in all, so the
    // comparison stops just before the line end.
    EXPECT_EQ(out.substr(0, 36), "File\tFolder\tSize\tModified\tAttributes");
    EXPECT_NE(out.find("readme.txt\t" + t.Path() + "doc/\t11\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\ta---\r\n"), std::string::npos);

    // The bound is strict: readme.txt with exactly 11 bytes drops out, main.c with 12 stays.
    ASSERT_EQ(Cli("find --format csv --size '>11B' " + root, &out), 0);
    EXPECT_NE(out.find("main.c," + t.Path() + "src/,12,"), std::string::npos) << out;
    EXPECT_EQ(out.find("readme.txt"), std::string::npos);

    // A valid search without a hit is status 1, apart from the 2 for bad input, and its message
    // goes to standard error so that standard output stays empty.
    EXPECT_EQ(Cli("find -m '*.none' " + root, &out, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("No files found."), std::string::npos);
}

TEST(FindCli, BadInputIsExitStatusTwoWithAMessage) {
    // Besides unknown words and missing values, the list holds well-formed but impossible ones: a
    // day that February lacks, ranges whose end lies before their start (by one minute for the
    // dates), and a number of twenty digits, beyond 64 bits even before the unit multiplies it.
    const char* bad[] = {"",
                         "nosuchfunction",
                         "find",
                         "find --size '>10XB' /tmp",
                         "find --size '<0' /tmp",
                         "find --size 2MB..1MB /tmp",
                         "find --date 2011-02-30 /tmp",
                         "find --date 2011-03-02..2011-03-01T23:59 /tmp",
                         "find --attr q /tmp",
                         "find --format yaml /tmp",
                         "find --bogus /tmp",
                         "find -m",
                         "find --size 99999999999999999999GB /tmp"};
    for (const char* args : bad) {
        std::string out, err;
        EXPECT_EQ(Cli(args, &out, &err), 2) << args;
        EXPECT_FALSE(err.empty()) << args;
    }
}

TEST(FindCli, InvalidUtf8NamesInJson) {
    TempDir t;
    t.File("bad\xFFname.txt", "x");
    // Quote, backslash, a control character, a lone lead byte before ASCII, then a character.
    t.File("q\"b\\s\x01\xC3(\xC3\xA4.txt", "x");
    std::string out;
    ASSERT_EQ(Cli("find --format json " + ShellQuote(t.Path()), &out), 0);
    EXPECT_NE(out.find("\"name\":\"bad\\udcffname.txt\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"name\":\"q\\\"b\\\\s\\u0001\\udcc3(\xC3\xA4.txt\""), std::string::npos)
        << out;
}

TEST(LargeCli, LargestFirstAndBadInput) {
    TempDir t;
    t.File("a/small", "12");
    t.File("b/big", std::string(5000, 'x'));
    t.File("mid", std::string(300, 'x'));
    std::string out, err;
    ASSERT_EQ(Cli("large -n 2 --format tab " + ShellQuote(t.Path()), &out), 0);
    // The tab ties the match to the end of the name field, as a folder field ends in a slash. The
    // two offsets then give the order of the rows.
    auto big = out.find("big\t");
    auto mid = out.find("mid\t");
    ASSERT_NE(big, std::string::npos) << out;
    ASSERT_NE(mid, std::string::npos);
    EXPECT_LT(big, mid);
    EXPECT_EQ(out.find("small"), std::string::npos);
    EXPECT_EQ(Cli("large /nonexistent-skr-folder/", &out, &err), 2);
    EXPECT_NE(err.find("Folders does not exist or cannot be accessed."), std::string::npos);
    EXPECT_EQ(Cli("large -n 0 /tmp", &out, &err), 2);
    TempDir empty;
    // An existing folder with nothing in it is an empty result, status 1, unlike the missing
    // folder above.
    EXPECT_EQ(Cli("large " + ShellQuote(empty.Path()), &out, &err), 1);
    EXPECT_NE(err.find("No files found."), std::string::npos);
}

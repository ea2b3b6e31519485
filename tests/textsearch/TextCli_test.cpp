// seekraft-cli text run as a user runs it.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>

using namespace skr::test;

namespace {
// The arguments are pasted into a shell command line, so a caller must quote whatever the shell
// would change, such as blanks, parentheses, an empty text or a mask like '*.doc'. The result is
// the exit status: 0 for found, 1 for nothing found, 2 for bad input.
int Cli(const std::string& args, std::string* out, std::string* err = nullptr) {
    return Run(std::string(SEEKRAFT_CLI) + " text " + args, out, err);
}

// A line counts once its line feed is there, and what follows the last one is dropped: "a\nb"
// gives just "a". A record cut off at the end of the output is thus missing from the count.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> v;
    size_t a = 0;
    for (size_t b; (b = s.find('\n', a)) != std::string::npos; a = b + 1)
        v.push_back(s.substr(a, b - a));
    return v;
}
} // namespace

TEST(TextCli, JsonHoldsFileRecordsAndTheirLinesInListOrder) {
    TempDir t;
    t.File("a/notes.txt", "intro\nthe Cat sat\n\nend\n");
    std::string out, err;
    std::string root = ShellQuote(t.Path());
    ASSERT_EQ(
        Cli("--format json --text cat --line-numbers --before 1 --after 2 " + root, &out, &err), 0)
        << err;
    auto lines = SplitLines(out);
    ASSERT_EQ(lines.size(), 5u) << out;
    // The path of the temporary folder ends in a slash, so "a/" is joined to it directly.
    EXPECT_NE(lines[0].find("{\"kind\":1,\"name\":\"notes.txt\",\"folder\":\"" + t.Path() + "a/\""),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[0].find("\"line\""), std::string::npos);
    const char* texts[] = {"1:intro", "2:the Cat sat", "3:", "4:end"};
    // Record 0 is the file, so text i stands in record i + 1. The blank third line still comes as
    // "3:", as blank lines count among the lines after a hit.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(lines[i + 1].find("{\"kind\":3,\"name\":\"notes.txt\""), std::string::npos);
        EXPECT_NE(lines[i + 1].find(std::string(",\"line\":\"") + texts[i] + "\"}"),
                  std::string::npos)
            << lines[i + 1];
    }

    // Match case, whole words, hex codes, fast.
    EXPECT_EQ(Cli("--text cat --case " + root, &out, &err), 1);
    // Finding nothing is told by status 1 and a message on the error stream, apart from the status
    // 2 of bad input.
    EXPECT_NE(err.find("No text found."), std::string::npos);
    // "Ca" is just the start of the word "Cat", so it is no whole word.
    EXPECT_EQ(Cli("--text Ca --words " + root, &out), 1);
    // The codes are "sat" and a line feed. The blank before them is dropped, and the line shown is
    // the one that the line feed ends.
    ASSERT_EQ(Cli("--format text --hex ' 7361740a' --line " + root, &out, &err), 0) << err;
    EXPECT_NE(out.find("notes.txt\n    the Cat sat\n"), std::string::npos) << out;
    ASSERT_EQ(Cli("--format csv --fast --text CAT " + root, &out, &err), 0) << err;
    EXPECT_NE(out.find("notes.txt," + t.Path() + "a/,"), std::string::npos) << out;
    // The text is in the file, but the mask lets no file of that name through, so the status is 1.
    EXPECT_EQ(Cli("--text sat -m '*.doc' " + root, &out), 1);
}

TEST(TextCli, BadInputIsExitStatusTwoWithAMessage) {
    struct C {
        const char* args;
        const char* message;
    };
    // A count of 0 and a count of 10 get different messages. In "--before /tmp" the folder is
    // taken as the count, hence the range message. The long text has 61 bytes, one more than
    // allowed.
    const C cases[] = {
        {"/tmp", "--text TEXT or --hex HEXDIGITS"},
        {"--text x", "at least one FOLDER"},
        {"--text '' /tmp", "Enter text to be searched."},
        {"--hex '0d 0a' /tmp", "Invalid hex-character entered."},
        {"--hex ABC /tmp", "Hex text has invalid length"},
        {"--text x --before 0 /tmp", "Enter number of lines to be shown."},
        {"--text x --after 10 /tmp", "from 1 to 9"},
        {"--text x --before /tmp", "from 1 to 9"},
        {"--text x --fast --line /tmp", "--fast cannot be combined"},
        {"--hex 0D0A --fast /tmp", "--fast cannot be combined"},
        {"--text x --hex 0D /tmp", "once"},
        {"--text 1234567890123456789012345678901234567890123456789012345678901 /tmp", "60 bytes"},
        {"--text x --bogus /tmp", "unknown option --bogus"},
        {"--regex '(?=x)y' /tmp", "look-ahead and look-behind are not supported"},
        {"--regex '(a)\\1' /tmp", "back-references are not supported"},
        {"--regex 'x**' /tmp", "Invalid regular expression: bad repetition operator: **"},
        {"--regex x --fast /tmp", "--regex cannot be combined"},
        {"--regex x --words /tmp", "--regex cannot be combined"},
        {"--text x --regex y /tmp", "once"},
        {"--text x --name-regex '[a' /tmp", "missing ]: [a"},
    };
    // Bad input must leave standard output empty, so that a program reading the list never takes a
    // message for a record.
    for (const C& c : cases) {
        std::string out, err;
        EXPECT_EQ(Cli(c.args, &out, &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        EXPECT_EQ(out, "") << c.args;
    }
    std::string out;
    EXPECT_EQ(Cli("--help", &out), 0);
    EXPECT_NE(out.find("--line-numbers"), std::string::npos);
}

// A regular expression with the options and hit rules of the plain text search, in plain
// files, archive entries and zero-padded 16-bit text; names chosen by a regular expression.
TEST(TextCli, RegularExpressions) {
    TempDir t;
    t.File("src/lock.c", "mutex_lock(a);\nx mutex_unlock(b); mutex_lock(c)\nnone\n");
    // The length is passed because the text is full of zero bytes: 12 characters of two bytes each
    // make 24. Without it the string would end after the "m".
    t.File("src/wide.txt", std::string("m\0u\0t\0e\0x\0_\0l\0o\0c\0k\0(\0\n\0", 24));
    t.File("src/notes.md", "MUTEX_LOCK(z)\n");
    std::string out, err;
    std::string root = ShellQuote(t.Path());
    ASSERT_EQ(
        Cli("--format tab --regex 'mutex_(un)?lock\\(' --case --line-numbers " + root, &out, &err),
        0)
        << err;
    EXPECT_NE(out.find("lock.c\t"), std::string::npos) << out;
    size_t first = out.find("\n1:mutex_lock(a);\t");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find("\n2:x mutex_unlock(b); mutex_lock(c)\t", first), std::string::npos) << out;
    EXPECT_NE(out.find("wide.txt\t"), std::string::npos) << out;
    EXPECT_EQ(out.find("notes.md"), std::string::npos) << out;
    // Without --case every case matches; --first one hit a file; --name-regex picks the names.
    ASSERT_EQ(Cli("--format tab --regex 'mutex_(un)?lock\\(' --first --line --name-regex "
                  "'\\.(md|c)$' " +
                      root,
                  &out, &err),
              0)
        << err;
    EXPECT_NE(out.find("\nMUTEX_LOCK(z)\t"), std::string::npos) << out;
    EXPECT_NE(out.find("\nmutex_lock(a);\t"), std::string::npos) << out;
    EXPECT_EQ(out.find("mutex_unlock(b)"), std::string::npos) << out;
    EXPECT_EQ(out.find("wide.txt"), std::string::npos) << out;
    // The pattern fits the third line of lock.c, but the mask leaves just notes.md to search.
    EXPECT_EQ(Cli("--regex '^none$' --case -m '*.md' " + root, &out, &err), 1);
    EXPECT_NE(err.find("No text found."), std::string::npos);
    if (HaveTool("zip")) {
        // Writing this file creates the folder that zip needs for its archive.
        t.File("arch/.keep", "");
        ASSERT_EQ(skr::test::Run("cd " + ShellQuote(t.Path() + "src") +
                                     " && zip -q ../arch/pack.zip lock.c",
                                 &out),
                  0);
        // Only the folder of the archive is searched, so the line cannot come from the plain
        // src/lock.c.
        ASSERT_EQ(Cli("--format tab --archives --regex 'unlock\\(b\\)' --line " +
                          ShellQuote(t.Path() + "arch"),
                      &out, &err),
                  0)
            << err;
        EXPECT_NE(out.find("x mutex_unlock(b); mutex_lock(c)"), std::string::npos) << out;
    }
}

TEST(TextCli, LongListsIntoAPipeComeWholeAndInOrder) {
    // Into a pipe the records are written while the search runs, in batches: none may be lost
    // or reordered at a batch's end, and the header comes once.
    TempDir t;
    const int files = 300;
    for (int i = 0; i < files; ++i)
        t.File("d/f" + std::to_string(i) + ".txt",
               "first cat " + std::to_string(i) + "\nsecond cat " + std::to_string(i) + "\n");
    std::string out, err;
    ASSERT_EQ(Cli("--format tab --text cat --line " + ShellQuote(t.Path()), &out, &err), 0) << err;
    std::vector<std::string> lines;
    for (const std::string& l : SplitLines(out))
        lines.push_back(!l.empty() && l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
    // One header and, for each of the 300 files, a file row and two found lines: 901 rows.
    ASSERT_EQ(lines.size(), 1u + 3 * files) << out.substr(0, 2000);
    EXPECT_EQ(lines[0], "File\tFolder\tSize\tModified\tAttributes");
    std::set<std::string> seen;
    // Each step takes one file with its two lines. The files may come in whatever order, but a
    // file's rows must stay together.
    for (size_t k = 1; k < lines.size(); k += 3) {
        std::string name = lines[k].substr(0, lines[k].find('\t'));
        ASSERT_EQ(name.rfind("f", 0), 0u) << lines[k];
        // Five characters are not part of the number, the "f" and ".txt": "f12.txt" gives "12".
        std::string n = name.substr(1, name.size() - 5);
        // A found line is a row of the header's five fields, the line in the first.
        EXPECT_EQ(lines[k + 1], "first cat " + n + "\t\t\t\t");
        EXPECT_EQ(lines[k + 2], "second cat " + n + "\t\t\t\t");
        seen.insert(name);
    }
    // The row count alone would miss one file listed twice in place of another; 300 different
    // names rule that out.
    EXPECT_EQ(seen.size(), static_cast<size_t>(files));
}

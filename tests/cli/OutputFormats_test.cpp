// The output formats of the command line are safe to read: csv and tab by a program, every
// row one record of the header's fields; text on a terminal, no byte of a name sent raw to
// it; and on a terminal the totals in a last line on standard error.
#include "tests/cli/CliRun.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace skr::clitest {
namespace {

using test::ShellQuote;
using test::TempDir;

// Names that break naive separated output: separators, quotes, a line break, a tab, a
// backslash; and a file of a size that the grid writes with thousands separators.
void MakeAwkwardNames(TempDir& t) {
    t.File("d/a,b.txt", "x");
    t.File("d/q\"uote.txt", "x");
    t.File("d/new\nline.txt", "x");
    t.File("d/tab\there.txt", "x");
    t.File("d/back\\slash.txt", "x");
    t.File("d/big.bin", std::string(1048576, 'b'));
}

// A program outside reads every row with the header's number of fields, and the names come
// back as they are on disk.
TEST(CliOutput, CsvAndTabAreReadAsTheHeadersFields) {
    TempDir t;
    MakeAwkwardNames(t);
    const std::string root = ShellQuote(t.Path());
    std::string out, err;
    // Python's csv module: the number of fields of every row, and the names.
    const std::string readCsv = "python3 -c 'import csv,sys\n"
                                "rows = list(csv.reader(open(sys.argv[1], newline=\"\")))\n"
                                "print(sorted(set(len(r) for r in rows)))\n"
                                "for r in rows[1:]: print(repr(r[0]), r[2])' ";
    std::string csv = t.Path() + "out.csv";
    ASSERT_EQ(Cli("find --format csv " + root + "d > " + ShellQuote(csv), nullptr, &err), 0) << err;
    ASSERT_EQ(test::Run(readCsv + ShellQuote(csv), &out, &err), 0) << err;
    EXPECT_TRUE(Has(out, "[5]\n")) << out;
    for (const char* name : {"'a,b.txt'", "'q\"uote.txt'", "'new\\nline.txt'", "'tab\\there.txt'",
                             "'back\\\\slash.txt'"})
        EXPECT_TRUE(Has(out, std::string(name) + " 1\n")) << name << "\n" << out;
    EXPECT_TRUE(Has(out, "'big.bin' 1048576\n")) << out;

    // Tab: one line per record, five fields, the escapes undone give the names.
    ASSERT_EQ(Cli("find --format tab " + root + "d", &out, &err), 0) << err;
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 7u) << out;
    std::vector<std::string> names;
    for (const auto& line : lines) {
        std::vector<std::string> fields(1);
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\t') {
                fields.emplace_back();
            } else if (line[i] == '\\' && i + 1 < line.size()) {
                char c = line[++i];
                fields.back() += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
            } else {
                fields.back() += line[i];
            }
        }
        EXPECT_EQ(fields.size(), 5u) << line;
        names.push_back(fields[0]);
    }
    for (const char* name :
         {"a,b.txt", "q\"uote.txt", "new\nline.txt", "tab\there.txt", "back\\slash.txt"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    EXPECT_TRUE(Has(out, "big.bin\t" + t.Path() + "d/\t1048576\t")) << out;
}

// Duplicate groups and found lines keep the five fields: an empty row between two groups, a
// found line in the first field of its own row.
TEST(CliOutput, GroupsAndFoundLinesInCsvKeepTheFields) {
    TempDir t;
    t.File("a/one, two.txt", "same text\nsecond line");
    t.File("b/one, two.txt", "same text\nsecond line");
    t.File("a/x.bin", "other");
    t.File("b/x.bin", "other");
    const std::string root = ShellQuote(t.Path());
    std::string out, err;
    ASSERT_EQ(Cli("dups --format csv " + root, &out, &err), 0) << err;
    std::vector<std::string> rows = Lines(out);
    ASSERT_EQ(rows.size(), 6u) << out;
    EXPECT_EQ(rows[3], ",,,,");
    EXPECT_EQ(rows[1].rfind("\"one, two.txt\"," + t.Path() + "a/,21,", 0), 0u) << out;
    ASSERT_EQ(Cli("text --format csv --text same --line " + root + "a", &out, &err), 0) << err;
    rows = Lines(out);
    ASSERT_EQ(rows.size(), 3u) << out;
    EXPECT_EQ(rows[2], "same text,,,,");
}

// A name that would steer a terminal (an escape sequence, a line break, a byte that is no
// character, a C1 control) is shown escaped in the text format, the rest of it as it is.
TEST(CliOutput, TextFormatEscapesControlCharacters) {
    TempDir t;
    t.File("d/\033[31mred", "x");
    t.File("d/two\nlines", "x");
    t.File("d/bad\xFFutf8", "x");
    t.File("d/c1\xC2\x9B"
           "csi",
           "x");
    t.File("d/\xC3\xA4rger.txt", "x"); // ärger: a plain character
    std::string out, err;
    ASSERT_EQ(Cli("find --format text " + ShellQuote(t.Path() + "d"), &out, &err), 0) << err;
    EXPECT_TRUE(Has(out, "\\033[31mred\n")) << out;
    EXPECT_TRUE(Has(out, "two\\nlines\n")) << out;
    EXPECT_TRUE(Has(out, "bad\\377utf8\n")) << out;
    EXPECT_TRUE(Has(out, "c1\\302\\233csi\n")) << out;
    EXPECT_TRUE(Has(out, "\xC3\xA4rger.txt\n")) << out;
    EXPECT_FALSE(Has(out, "\033"));
    EXPECT_EQ(Lines(out).size(), 5u) << out;
    // Found lines too: none of their bytes reaches the terminal as a control.
    t.File("e/ctl.txt", "find \033]0;title\007 me \\ there");
    ASSERT_EQ(
        Cli("text --format text --line --text find " + ShellQuote(t.Path() + "e"), &out, &err), 0)
        << err;
    EXPECT_TRUE(Has(out, " me \\\\ there\n")) << out;
    EXPECT_FALSE(Has(out, "\033")) << out;
    EXPECT_FALSE(Has(out, "\007")) << out;
}

// On a terminal, the totals the window shows go to standard error in a last line, never to
// standard output; into a pipe there is none.
TEST(CliOutput, SummaryLineOnATerminal) {
    if (!test::HaveTool("script")) GTEST_SKIP() << "no script(1) to give a terminal";
    TempDir t;
    t.File("a/one.txt", "same");
    t.File("b/one.txt", "same");
    t.File("b/two.txt", "other text");
    const std::string root = ShellQuote(t.Path());
    const std::string list = t.Path() + "list.json";
    // Standard error on the terminal that script makes, standard output into a file.
    auto onTerminal = [&](const std::string& args) {
        std::string screen;
        test::Run("script -qec " +
                      ShellQuote("XDG_CONFIG_HOME=/nonexistent " + std::string(SEEKRAFT_CLI) + " " +
                                 args + " --format json > " + ShellQuote(list)) +
                      " /dev/null",
                  &screen);
        return screen;
    };
    std::string screen = onTerminal("find " + root);
    EXPECT_TRUE(Has(screen, "Found Files: 3  Total Size: 18 bytes")) << screen;
    screen = onTerminal("dups " + root);
    EXPECT_TRUE(Has(screen, "Duplicate Groups: 1  Duplicate Files: 1  Duplicate Size: 4 bytes"))
        << screen;
    screen = onTerminal("text --text same " + root);
    EXPECT_TRUE(Has(screen, "Found Files: 2")) << screen;
    EXPECT_TRUE(Has(screen, "Found Text: 2")) << screen;
    std::string out, err;
    ASSERT_EQ(test::Run("cat " + ShellQuote(list), &out), 0);
    EXPECT_FALSE(Has(out, "Found")) << out;
    ASSERT_EQ(Cli("find " + root, &out, &err), 0);
    EXPECT_FALSE(Has(err, "Found Files")) << err;
}

} // namespace
} // namespace skr::clitest

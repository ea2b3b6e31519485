// The exit status tells a script what happened: a run that lost part of what it found is 3,
// bad input is 2 before any search runs, and a closed output is never taken for success.
#include "tests/cli/CliRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace skr::clitest {
namespace {

using test::ShellQuote;
using test::TempDir;

// A tree of `files` small files (1 to 99 bytes) below `root`: a few in ten folders "a*", the
// rest in ten folders "z*". A multi-threaded walk of `root` gives each half of its folders to
// a worker of its own, so the second worker runs out of room while the first does not.
void MakeTree(TempDir& t, const std::string& root, int files, const std::string& text = "x") {
    for (int i = 0; i < files; ++i) {
        std::string folder = (i < 100 ? "/a" : "/z") + std::to_string(i % 10);
        t.File(root + folder + "/f" + std::to_string(i) + ".txt",
               text + std::string(static_cast<size_t>(i % 99), 'y'));
    }
}

// The work folder on a 1 MB tmpfs, lists that spill after 20 records: a search of a few
// thousand files runs out of room part-way, on one thread or several, in every function.
TEST(CliExitStatus, FullWorkFolderIsStatusThreeWithTheMessage) {
    test::SmallFs vol("1m");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    ProgramCopy cli("[MAIN]\nItemsInMem=20\ntempPath=" + vol.Path() + "\n");
    TempDir t;
    MakeTree(t, "tree", 3000);
    MakeTree(t, "copy", 3000); // the same contents again: every file has a duplicate
    const std::string tree = ShellQuote(t.Path() + "tree");
    const std::string both = tree + " " + ShellQuote(t.Path() + "copy");
    const std::string runs[] = {
        "find --single " + tree,
        "find --threads " + tree, // one folder searched: the workers split its subfolders
        "text --text x " + tree,
        "dups --single " + both,
        "dups --threads " + both,
        "dupset --threads --source " + tree + " --search " + ShellQuote(t.Path() + "copy"),
    };
    for (const auto& args : runs) {
        std::string out, err;
        EXPECT_EQ(cli.Run(args + " --format json", &out, &err), 3) << args;
        EXPECT_TRUE(Has(err, "Disk is full! " + vol.Path())) << args << "\n" << err;
        EXPECT_TRUE(Has(err, "the run failed part-way")) << args << "\n" << err;
        EXPECT_FALSE(Has(err, "No duplicate files found")) << args << "\n" << err;
        // What was written is whole records, fewer than there are.
        for (const auto& line : Lines(out)) EXPECT_EQ(line.back(), '}') << args;
        EXPECT_LT(Lines(out).size(), 3000u) << args;
        EXPECT_TRUE(test::Entries(vol.Path()).empty()) << args;
    }
}

// The largest files with little room left: whatever is written is the largest files, largest
// first, never the candidates in the order they were met.
TEST(CliExitStatus, LargestFilesAreSortedOrTheRunSaysItIsShort) {
    test::SmallFs vol("1m");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    ProgramCopy cli("[MAIN]\nItemsInMem=20\ntempPath=" + vol.Path() + "\n");
    TempDir t;
    for (int i = 0; i < 300; ++i)
        t.File("tree/f" + std::to_string(i),
               std::string(static_cast<size_t>((i * 37) % 300 + 1), 'x'));
    vol.Fill(100 * 1024); // room for about 120 spilled records
    std::string out, err;
    int rc = cli.Run("large -n 300 --format tab " + ShellQuote(t.Path() + "tree"), &out, &err);
    EXPECT_EQ(rc, 3) << err;
    EXPECT_TRUE(Has(err, "Disk is full!")) << err;
    std::vector<long> sizes;
    for (const auto& line : Lines(out)) {
        if (line.rfind("File\t", 0) == 0) continue;
        size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
        sizes.push_back(std::stol(line.substr(b + 1, c - b - 1)));
    }
    ASSERT_GT(sizes.size(), 20u);
    EXPECT_TRUE(std::is_sorted(sizes.rbegin(), sizes.rend())) << out.substr(0, 400);
    EXPECT_EQ(sizes.front(), 300);
    vol.Unfill();
    EXPECT_EQ(cli.Run("large -n 300 --format tab " + ShellQuote(t.Path() + "tree"), &out, &err), 0)
        << err;
}

// Bad input stops before any search, with a message that names the problem, in every
// function.
TEST(CliExitStatus, BadInputIsStatusTwoBeforeAnySearch) {
    TempDir t;
    t.File("t1/a/x.txt", "x");
    t.File("file.txt", "x");
    const std::string p = t.Path();
    const std::string missing = ShellQuote(p + "missing");
    const std::string file = ShellQuote(p + "file.txt");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"find " + missing, p + "missing"},
        {"find " + file, "file.txt: not a folder"},
        {"dups " + missing, p + "missing"},
        {"text --text x " + missing, p + "missing"},
        {"large " + file, "file.txt: not a folder"},
        {"dupset --source " + missing + " --search " + ShellQuote(p + "t1"), p + "missing"},
        {"dupset --source " + ShellQuote(p + "t1") + " --search " + file, "not a folder"},
        // Criteria that contradict each other, as the page checks them.
        {"find -m '*.txt' -x '*.txt' " + ShellQuote(p + "t1"),
         "Search file *.txt and excluded file *.txt are contradicting."},
        {"text --text x -m '*.TXT' -x '*.txt' " + ShellQuote(p + "t1"), "are contradicting."},
        {"find --exclude-folder " + ShellQuote(p + "t1") + " " + ShellQuote(p + "t1/a"),
         "Search folder " + p + "t1/a/ and excluded folder " + p + "t1/ are contradicting."},
        {"large --exclude-folder-only " + ShellQuote(p + "t1") + " " + ShellQuote(p + "t1"),
         "are contradicting."},
        {"dupset -m a -x a --source " + ShellQuote(p + "t1") + " --search " + ShellQuote(p),
         "Source file filter a and Exclude file a are contradicting."},
        {"text --text x -m '*.exe' " + ShellQuote(p), "(from Options-Window)"},
        // Parameter sets: none of that name, or no name.
        {"find --param-set no-such-set " + ShellQuote(p), "Parameter name doesn't exist."},
        {"large --param-set no-such-set " + ShellQuote(p), "Parameter name doesn't exist."},
        {"find --param-set '' " + ShellQuote(p), "--param-set needs the NAME"},
        {"dups --param-set '' " + ShellQuote(p), "--param-set needs the NAME"},
        {"text --text x --param-set '' " + ShellQuote(p), "--param-set needs the NAME"},
        {"large --param-set '' " + ShellQuote(p), "--param-set needs the NAME"},
        {"dupset --param-set x --source " + ShellQuote(p) + " --search " + ShellQuote(p),
         "unknown option --param-set"},
        // Flags a function does not use.
        {"dupset --size '>1' --source " + ShellQuote(p) + " --search " + ShellQuote(p),
         "unknown option --size"},
        {"large -n 5 --text x " + ShellQuote(p), "unknown option --text"},
        {"large " + ShellQuote(p) + " " + ShellQuote(p + "t1"), "large takes one FOLDER"},
        {"find --no-subdirs=1 " + ShellQuote(p), "takes no value"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(Cli(c.args, &out, &err), 2) << c.args;
        EXPECT_TRUE(Has(err, c.message)) << c.args << "\n" << err;
        EXPECT_EQ(out, "") << c.args;
    }
}

// A closed standard output never becomes a file of the program's own: the results are not
// written into a spill file and the run says that the output could not be written.
TEST(CliExitStatus, ClosedOutputIsStatusTwo) {
    TempDir t, work;
    MakeTree(t, "tree", 60);
    const std::string env = "TMPDIR=" + ShellQuote(work.Path()) + " ";
    for (const char* fn : {"find", "text --text x", "large"}) {
        std::string err;
        int rc = test::Run(env + "XDG_CONFIG_HOME=/nonexistent " + std::string(SEEKRAFT_CLI) + " " +
                               fn + " --format json " + ShellQuote(t.Path()) + " >&-",
                           nullptr, &err);
        EXPECT_EQ(rc, 2) << fn << "\n" << err;
        EXPECT_TRUE(Has(err, "the output could not be written")) << fn << "\n" << err;
    }
    // With every standard descriptor closed the program still runs (and cannot say much).
    EXPECT_EQ(
        test::Run(std::string(SEEKRAFT_CLI) + " find " + ShellQuote(t.Path()) + " <&- >&- 2>&-"),
        2);
}

// One folder given under two spellings, or through a link, is searched once.
TEST(CliExitStatus, EachFolderIsSearchedOnce) {
    TempDir t;
    t.File("t1/sub/a.txt", "needle");
    t.File("t1/sub/deep/b.txt", "needle");
    ASSERT_EQ(symlink((t.Path() + "t1/sub").c_str(), (t.Path() + "link").c_str()), 0);
    const std::string p = t.Path();
    const std::string spellings[] = {
        ShellQuote(p + "t1/sub") + " " + ShellQuote(p + "t1/sub/../sub"),
        ShellQuote(p + "t1/sub") + " " + ShellQuote(p + "link"),
        ShellQuote(p + "link") + " " + ShellQuote(p + "t1/sub/deep"), // inside, through a link
        ShellQuote(p + "t1/sub/deep") + " --no-subdirs " + ShellQuote(p + "t1/sub/deep/"),
    };
    for (const auto& folders : spellings)
        for (const char* fn : {"find", "text --text needle"}) {
            std::string out, err;
            ASSERT_EQ(Cli(std::string(fn) + " --format tab " + folders, &out, &err), 0)
                << folders << err;
            size_t files = 0;
            for (const auto& line : Lines(out))
                if (Has(line, ".txt\t")) ++files;
            size_t want = Has(folders, "--no-subdirs") ? 1 : 2;
            EXPECT_EQ(files, want) << fn << " " << folders << "\n" << out;
        }
}

} // namespace
} // namespace skr::clitest

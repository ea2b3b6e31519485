// Every criterion flag and option flag of the command line finds what it says, over one tree
// with a file for each case.
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace skr::clitest {
namespace {

using test::ShellQuote;
using test::TempDir;

using Found = std::set<std::string>;

class CliCriteria : public ::testing::Test {
protected:
    void SetUp() override {
        const int64_t old = 1275393600; // 2010-06-01 12:00 UTC
        for (const char* f : {"c.txt", "ro.txt", ".hidden.txt", "sub/d.txt", "sub/deep/e.txt",
                              ".git/config", "skip/f.txt", "skip/keep/g.txt"})
            test::SetMTime(t.File(f, std::string(f) == "c.txt" ? "" : "xyz"), old);
        test::SetMTime(t.File("a.txt", "12345"), 1298973600);                // 2011-03-01 10:00 UTC
        test::SetMTime(t.File("b.log", std::string(2000, 'b')), 1301594460); // 2011-03-31 18:01
        chmod((t.Path() + "ro.txt").c_str(), 0444);
        ASSERT_EQ(symlink("a.txt", (t.Path() + "link").c_str()), 0);
        t.File("zipsrc/inner.txt", "in the archive");
        ASSERT_EQ(test::Run("cd " + ShellQuote(t.Path() + "zipsrc") +
                            " && zip -q ../arch.zip inner.txt && cd .. && rm -r zipsrc"),
                  0);
        test::SetMTime(t.Path() + "arch.zip", old);
    }

    // What the search finds: paths relative to the tree ("sub/d.txt"), folders with a
    // trailing "/", archive entries as the list names them ("inner.txt*(arch.zip)").
    Found Find(const std::string& args, const std::string& folders = "") {
        return Run("find", args, folders);
    }
    Found Run(const std::string& function, const std::string& args,
              const std::string& folders = "") {
        std::string out, err;
        int rc = test::Run("TZ=UTC XDG_CONFIG_HOME=/nonexistent " + std::string(SEEKRAFT_CLI) +
                               " " + function + " --format tab " + args + " " +
                               (folders.empty() ? ShellQuote(t.Path()) : folders),
                           &out, &err);
        EXPECT_TRUE(rc == 0 || rc == 1) << args << "\n" << err;
        Found found;
        for (const auto& line : Lines(out)) {
            if (line.rfind("File\t", 0) == 0) continue;
            size_t a = line.find('\t'), b = line.find('\t', a + 1);
            std::string name = line.substr(0, a), folder = line.substr(a + 1, b - a - 1);
            EXPECT_EQ(folder.rfind(t.Path(), 0), 0u) << line;
            folder = folder.substr(t.Path().size());
            found.insert(name == "*Folder*" ? folder : folder + name);
        }
        return found;
    }

    TempDir t;
};

TEST_F(CliCriteria, DateSizeMasksAndAttributes) {
    const std::string ab = "-m a.txt -m b.log ";
    struct Case {
        std::string args;
        Found want;
    } cases[] = {
        {ab + "--date =2011-03-01", {"a.txt"}},
        {ab + "--date '>2011-03-01'", {"b.log"}},
        {ab + "--date '<2011-03-01T10:01'", {"a.txt"}},
        {ab + "--date '>2011-03-01T10:00'", {"b.log"}},
        // A range whose first time is 00:00 takes whole days: 18:01 on the last day is in.
        {ab + "--date 2011-03-01..2011-03-31T18:00", {"a.txt", "b.log"}},
        {ab + "--date 2011-03-01T09:00..2011-03-31T18:00", {"a.txt"}},
        {"--size '>1000B'", {"b.log"}},
        {"--size 1KB..2KB", {"b.log"}},
        {"-m '*.log' -m 'A.*'", {"a.txt", "b.log"}},
        {"--no-archives -m '*.txt' -x 'A.*' -x '.*'",
         {"ro.txt", "sub/d.txt", "sub/deep/e.txt", "skip/f.txt", "skip/keep/g.txt"}},
        {"--attr r", {"ro.txt"}},
        {"--attr h", {".hidden.txt"}},
        {"--attr s", {"link"}},
        {"--attr rh", {"ro.txt", ".hidden.txt"}},
        {"--no-archives --attr a -m '*.log' -m '*.zip'", {"b.log", "arch.zip"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(c.args), c.want) << c.args;
}

TEST_F(CliCriteria, FolderExclusionsAndSubfolders) {
    const std::string p = t.Path();
    const std::string txt = "-m '*.txt' --no-archives ";
    Found all = Find(txt);
    EXPECT_TRUE(all.count("skip/keep/g.txt") && all.count("sub/deep/e.txt")) << all.size();
    Found withoutSkip = all;
    withoutSkip.erase("skip/f.txt");
    withoutSkip.erase("skip/keep/g.txt");
    EXPECT_EQ(Find(txt + "--exclude-folder " + ShellQuote(p + "skip")), withoutSkip);
    // Below a search folder the walk does not enter the folder, nor so its subfolders...
    EXPECT_EQ(Find(txt + "--exclude-folder-only " + ShellQuote(p + "skip")), withoutSkip);
    // ... but a search folder given inside it is searched.
    EXPECT_EQ(Find(txt + "--exclude-folder-only " + ShellQuote(p + "skip"),
                   ShellQuote(p + "sub") + " " + ShellQuote(p + "skip/keep")),
              (Found{"sub/d.txt", "sub/deep/e.txt", "skip/keep/g.txt"}));
    EXPECT_EQ(Find(txt + "--no-subdirs", ShellQuote(p + "sub")), Found{"sub/d.txt"});
    EXPECT_EQ(Find(txt + "--no-subdirs"), (Found{"a.txt", "ro.txt", ".hidden.txt"}));
}

TEST_F(CliCriteria, EachOptionFlagBothWays) {
    const std::string p = t.Path();
    // Archives.
    EXPECT_TRUE(Find("--archives -m 'inner*'").count("inner.txt*(arch.zip)"));
    EXPECT_TRUE(Find("--no-archives -m 'inner*'").empty());
    // Threads: the same files either way.
    EXPECT_EQ(Find("--threads --no-archives"), Find("--single --no-archives"));
    // Hidden: the hidden file goes, but the walk still goes into the hidden folder.
    Found hidden = Find("--exclude-hidden --no-archives -m '*.txt' -m config");
    EXPECT_FALSE(hidden.count(".hidden.txt"));
    EXPECT_TRUE(hidden.count(".git/config"));
    EXPECT_TRUE(Find("--include-hidden -m '*.txt'").count(".hidden.txt"));
    // System entries (links, devices, FIFOs, sockets).
    EXPECT_TRUE(Find("--exclude-system -m link").empty());
    EXPECT_EQ(Find("--include-system -m link"), Found{"link"});
    // Zero-length files, unless the size criterion asks for them.
    EXPECT_TRUE(Find("--skip-empty -m c.txt").empty());
    EXPECT_EQ(Find("--keep-empty -m c.txt"), Found{"c.txt"});
    EXPECT_EQ(Find("--skip-empty --size =0 -m c.txt"), Found{"c.txt"});
    // Folder names.
    EXPECT_EQ(Find("--folders -m 'sk*'"), Found{"skip/"});
    EXPECT_TRUE(Find("--no-folders -m 'sk*'").empty());
}

// The largest-files search takes the criteria of the file search: they choose among the
// files, the largest of those are listed.
TEST_F(CliCriteria, LargeTakesTheCriteria) {
    const std::string p = t.Path();
    struct Case {
        std::string args;
        Found want;
    } cases[] = {
        {"-n 1", {"b.log"}},
        {"-n 2 -m '*.txt' -m '*.zip' --no-archives", {"arch.zip", "a.txt"}},
        {"-n 1 -x '*.log' -x '*.zip' --no-archives", {"a.txt"}},
        {"-n 1 --size '<1KB' --no-archives -x '*.zip'", {"a.txt"}},
        {"-n 9 --date '<2011-01-01' -m '*.txt' --no-subdirs", {"ro.txt", ".hidden.txt"}},
        {"-n 1 --attr h", {".hidden.txt"}},
        {"-n 3 --no-subdirs -m '?.txt'", {"a.txt"}},
        {"-n 9 -m 'g.txt' --exclude-folder " + ShellQuote(p + "skip"), {}},
        {"-n 9 -m '*.txt' --exclude-folder " + ShellQuote(p + "skip") + " --exclude-folder " +
             ShellQuote(p + "sub") + " --no-archives -x '.*'",
         {"a.txt", "ro.txt"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Run("large", c.args), c.want) << c.args;
}

} // namespace
} // namespace skr::clitest

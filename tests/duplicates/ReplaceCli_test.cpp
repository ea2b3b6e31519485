// seekraft-cli dups --replace-with from outside: what it replaces, the marks of its JSON
// records, its skips and summary on standard error, --keep, --dry-run and the exit status.
#include "tests/results/ReflinkFixture.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sstream>

using skr::test::ShellQuote;
using skr::test::TempDir;

namespace {

// The prefix ends in a space, so callers append options and quoted folders directly. Content
// comparison is on, and the JSON output gives one record a line for LineOf to pick from.
std::string Cli() {
    return std::string(SEEKRAFT_CLI) + " dups --content --format json ";
}

// Empty lines are dropped, so the result holds nothing but lines with text.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

// The output line of a file (by its folder and name).
std::string LineOf(const std::string& out, const std::string& folder, const std::string& name) {
    // The match needs the name and folder keys side by side in this order, and the folder with its
    // trailing slash. The folder is compared as plain text, so it must hold no character that JSON
    // would escape.
    for (const auto& l : Lines(out))
        if (l.find("\"name\":\"" + name + "\",\"folder\":\"" + folder + "\"") != std::string::npos)
            return l;
    return {};
}

// Uses lstat, so a symbolic link would show its own inode and could not pass for a hard link to
// the kept file.
ino_t InodeOf(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_ino;
}

// Two groups of three copies in a/, b/, c/, c/ read-only.
struct Tree {
    // Must stay above Folder, which is initialised from its path.
    TempDir t;
    std::string Folder = t.Path();
    Tree() {
        for (const char* d : {"a", "b", "c"}) {
            // The sizes differ (30001 and 50001 bytes), so "one" and "two" can never share a
            // group.
            t.File(std::string(d) + "/one", std::string(30000, 'x') + "1");
            t.File(std::string(d) + "/two", std::string(50000, 'y') + "2");
        }
        // For "one", a/ is the oldest and b/ the newest: a rule that keeps the newest picks b/one,
        // where the run without --keep keeps a/one.
        skr::test::SetMTime(Folder + "a/one", 1000000000);
        skr::test::SetMTime(Folder + "b/one", 1300000000);
        skr::test::SetMTime(Folder + "c/one", 1200000000);
        chmod((Folder + "c").c_str(), 0555);
    }
};

TEST(ReplaceCli, HardLinksMarkTheRecordsAndAReadOnlyFolderIsAFailure) {
    Tree tree;
    const std::string& f = tree.Folder;
    std::string out, err;
    int rc = skr::test::Run(Cli() + "--replace-with hardlink " + ShellQuote(f), &out, &err);
    // One failed copy is enough for status 3, although the copies in b/ are replaced.
    EXPECT_EQ(rc, 3) << err;
    EXPECT_NE(LineOf(out, f + "a/", "one").find("\"kept\":true"), std::string::npos) << out;
    EXPECT_NE(LineOf(out, f + "b/", "one").find("\"replaced\":\"hardlink\""), std::string::npos);
    EXPECT_EQ(LineOf(out, f + "c/", "one").find("replaced"), std::string::npos);
    EXPECT_EQ(InodeOf(f + "a/one"), InodeOf(f + "b/one"));
    EXPECT_EQ(InodeOf(f + "a/two"), InodeOf(f + "b/two"));
    EXPECT_NE(InodeOf(f + "a/one"), InodeOf(f + "c/one"));
    EXPECT_NE(err.find("skipped " + f + "c/one: read-only folder"), std::string::npos) << err;
    // Six files less the two kept leave four copies: the two in b/ are replaced, the two in c/
    // skipped.
    EXPECT_NE(err.find("Files replaced: 2, space gained: "), std::string::npos) << err;
    EXPECT_NE(err.find("files skipped: 2 (2 read-only folder)"), std::string::npos) << err;

    // Run again without the read-only folder: nothing left to do, and no failure.
    rc = skr::test::Run(Cli() + "--replace-with hardlink " + ShellQuote(f + "a") + " " +
                            ShellQuote(f + "b"),
                        &out, &err);
    EXPECT_EQ(rc, 1) << "the hard links are one file, no duplicates: " << out << err;
}

TEST(ReplaceCli, DryRunAndKeepNewestChangeNothing) {
    Tree tree;
    const std::string& f = tree.Folder;
    // Makes c/ writable again, so that all four copies can be planned. The state is taken after
    // this, which keeps the change of mode out of the comparison.
    chmod((f + "c").c_str(), 0755);
    const std::string state = skr::test::State(f);
    std::string out, err;
    int rc = skr::test::Run(
        Cli() + "--replace-with hardlink --keep newest --dry-run " + ShellQuote(f), &out, &err);
    EXPECT_EQ(rc, 0) << err;
    EXPECT_EQ(skr::test::State(f), state);
    // b/one has the latest time, 1300000000, so it is kept and a/one becomes a copy to replace.
    EXPECT_NE(LineOf(out, f + "b/", "one").find("\"kept\":true"), std::string::npos) << out;
    EXPECT_NE(LineOf(out, f + "a/", "one").find("\"would_replace\":\"hardlink\""),
              std::string::npos);
    EXPECT_NE(err.find("would hard-link " + f + "a/one to " + f + "b/one"), std::string::npos)
        << err;
    // Two groups of three with one file kept in each: 2 * (3 - 1) = 4.
    EXPECT_NE(err.find("Files to replace: 4"), std::string::npos) << err;
}

TEST(ReplaceCli, ClonesWhereTheFileSystemClonesAndNowhereElse) {
    // The tests' temporary folder (ext4 or tmpfs) cannot clone: every copy is skipped, none
    // turned into a plain copy or a link.
    if (!skr::rtest::CanClone(TempDir().Path())) {
        Tree tree;
        const std::string& f = tree.Folder;
        chmod((f + "c").c_str(), 0755);
        const std::string state = skr::test::State(f);
        std::string out, err;
        // Skipping every copy is a failure too, with the same status as a partly done run.
        EXPECT_EQ(skr::test::Run(Cli() + "--replace-with clone " + ShellQuote(f), &out, &err), 3);
        EXPECT_EQ(skr::test::State(f), state);
        EXPECT_NE(err.find("files skipped: 4 (4 the file system cannot clone it)"),
                  std::string::npos)
            << err;
    }
    skr::rtest::ReflinkVolume vol;
    if (!vol.Mounted()) GTEST_SKIP() << vol.Refusal();
    const std::string& f = vol.Path();
    // The folder goes into this command unquoted, so it must hold no character special to the
    // shell. cp -p gives the copy the time of the first file.
    skr::test::Run("mkdir -p " + f + "a " + f + "b && head -c 300000 /dev/urandom > " + f +
                   "a/x && cp -p " + f + "a/x " + f + "b/x");
    std::string out, err;
    EXPECT_EQ(skr::test::Run(Cli() + "--replace-with clone " + ShellQuote(f), &out, &err), 0)
        << err;
    EXPECT_NE(LineOf(out, f + "b/", "x").find("\"replaced\":\"clone\""), std::string::npos) << out;
    // A clone shares data but stays a file of its own, so the inodes must differ here, unlike
    // after a hard link.
    EXPECT_NE(InodeOf(f + "a/x"), InodeOf(f + "b/x"));
    EXPECT_EQ(skr::test::Run("cmp " + f + "a/x " + f + "b/x"), 0);
}

TEST(ReplaceCli, BadUsageIsRefusedBeforeTheSearch) {
    TempDir t;
    // Two equal files give a run that got past the argument check something to replace, which the
    // state at the end would show.
    t.File("a", "same");
    t.File("b", "same");
    const std::string state = skr::test::State(t.Path());
    // The refused uses are --keep or --dry-run without a replacement, an unknown method, a method
    // left out (the folder then follows the option), a search by name alone, and an unknown rule
    // for the file to keep.
    const char* cases[] = {"--keep newest",
                           "--dry-run",
                           "--replace-with copy",
                           "--replace-with",
                           "--name --replace-with hardlink",
                           "--replace-with hardlink --keep largest"};
    for (const char* args : cases) {
        std::string err;
        // Built without Cli(), whose --content would make the --name case compare contents as
        // well.
        EXPECT_EQ(
            skr::test::Run(std::string(SEEKRAFT_CLI) + " dups " + args + " " + ShellQuote(t.Path()),
                           nullptr, &err),
            2)
            << args;
        EXPECT_FALSE(err.empty()) << args;
    }
    EXPECT_EQ(skr::test::State(t.Path()), state);
}

} // namespace

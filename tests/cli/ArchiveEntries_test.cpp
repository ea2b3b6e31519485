// Archive entries whose stored path has ".." parts, from outside: text search, duplicates by
// content and by name take them under their file name part, and nothing is written outside
// the work folder's extractions.
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace skr::test;
using skr::clitest::CliCommand;
using skr::clitest::JsonField;

namespace {

// "name" for a plain file, "archive:entry" for an entry, per group or per line.
std::set<std::string> Members(const std::string& out, const std::string& group = "") {
    std::set<std::string> m;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!group.empty() && JsonField(line, "group") != group) continue;
        if (JsonField(line, "kind") == "3") continue;
        std::string entry = JsonField(line, "entry");
        m.insert(JsonField(line, "name") + (entry.empty() ? "" : ":" + entry));
    }
    return m;
}

TEST(ArchiveEntriesCli, DotDotEntriesAreSearchedAndCompared) {
    if (!HaveTool("tar")) GTEST_SKIP() << "needs tar";
    TempDir t;
    t.File("w/e1.txt", "evil one\n");
    t.File("w/e3.txt", "evil three\n");
    t.File("w/e4.txt", "evil four\n");
    t.File("tree/plain/evil1.txt", "evil one\n");
    t.File("tree/plain/evil4.txt", "evil four\n");
    ASSERT_EQ(
        skr::test::Run("cd " + ShellQuote(t.Path() + "w") +
                       " && tar -cPf ../tree/dd.tar --transform='s,^e1,../evil1,;s,^e3,sub/../../"
                       "evil3,;s,^e4,..\\\\..\\\\evil4,' e1.txt e3.txt e4.txt"),
        0);
    const std::string work = t.Folder("work");
    const std::string env = "TMPDIR=" + ShellQuote(work) + " ";
    const std::string tree = ShellQuote(t.Path() + "tree");
    std::string out;
    ASSERT_EQ(skr::test::Run(
                  env + CliCommand() + "text --archives --format json --text evil " + tree, &out),
              0);
    EXPECT_EQ(Members(out),
              (std::set<std::string>{"evil1.txt", "evil4.txt", "dd.tar:../evil1.txt",
                                     "dd.tar:sub/../../evil3.txt", "dd.tar:..\\..\\evil4.txt"}))
        << out;

    ASSERT_EQ(skr::test::Run(env + CliCommand() + "dups --archives --content --format json " + tree,
                             &out),
              0);
    std::set<std::string> all = Members(out);
    EXPECT_EQ(all, (std::set<std::string>{"evil1.txt", "dd.tar:../evil1.txt", "evil4.txt",
                                          "dd.tar:..\\..\\evil4.txt"}))
        << out;
    ASSERT_EQ(
        skr::test::Run(env + CliCommand() + "dups --archives --name --format json " + tree, &out),
        0);
    EXPECT_EQ(Members(out), all) << out;

    // Nothing beside the tree, nothing left in the work folder.
    EXPECT_FALSE(access((t.Path() + "evil1.txt").c_str(), F_OK) == 0);
    EXPECT_FALSE(access((t.Path() + "tree/evil1.txt").c_str(), F_OK) == 0);
    std::string left;
    skr::test::Run("find " + ShellQuote(work) + " -type f", &left);
    EXPECT_EQ(left, "");
}

// An encrypted entry cannot be read: the text search and the duplicate search say how many
// they passed over, on standard error, and still list what they found.
TEST(ArchiveEntriesCli, PassedOverEntriesAreCounted) {
    if (!HaveTool("zip")) GTEST_SKIP() << "needs zip";
    TempDir t;
    t.File("w/secret.txt", "needle in a locked box\n");
    t.File("w/open.txt", "needle in the open\n");
    t.File("tree/copy.txt", "needle in a locked box\n");
    const std::string w = ShellQuote(t.Path() + "w");
    ASSERT_EQ(skr::test::Run("cd " + w +
                             " && zip -q -P secret ../tree/locked.zip secret.txt && "
                             "zip -q ../tree/open.zip open.txt"),
              0);
    const std::string env = "TMPDIR=" + ShellQuote(t.Folder("work")) + " ";
    const std::string tree = ShellQuote(t.Path() + "tree");
    std::string out, err;
    ASSERT_EQ(
        skr::test::Run(env + CliCommand() + "text --archives --format json --text needle " + tree,
                       &out, &err),
        0);
    EXPECT_EQ(Members(out), (std::set<std::string>{"copy.txt", "open.zip:open.txt"})) << out;
    EXPECT_NE(err.find("1 encrypted or unreadable archive entry was passed over."),
              std::string::npos)
        << err;
    EXPECT_EQ(skr::test::Run(env + CliCommand() + "dups --archives --content " + tree, &out, &err),
              1);
    EXPECT_NE(err.find("1 encrypted or unreadable archive entry was passed over."),
              std::string::npos)
        << err;
    // A run that passes over nothing says nothing of it.
    EXPECT_EQ(
        skr::test::Run(env + CliCommand() + "text --no-archives --text needle " + tree, &out, &err),
        0);
    EXPECT_EQ(err.find("passed over"), std::string::npos) << err;
}

// An entry that would expand beyond the bound of [ARCHIVE] in skr.ini (a ZIP bomb of zeros)
// is left out of the text search and of the duplicate search by content, and both say so as
// the window does, beside the count with the last entry refused; the other entry is searched.
TEST(ArchiveEntriesCli, EntriesRefusedAsTooLargeAreSaid) {
    if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir t;
    t.File("w/zeros.bin", std::string(4 << 20, '\0'));
    t.File("w/hit.txt", "a needle inside\n");
    t.File("tree/zeros.bin", std::string(4 << 20, '\0')); // the entry's twin outside
    ASSERT_EQ(skr::test::Run("cd " + ShellQuote(t.Path() + "w") +
                             " && zip -q -9 ../tree/bomb.zip zeros.bin hit.txt"),
              0);
    skr::clitest::ProgramCopy cli("[ARCHIVE]\nmaxEntryMB=1\n");
    const std::string tree = ShellQuote(t.Path() + "tree");
    struct Case {
        std::string args;
        int status;
        std::set<std::string> found;
    } cases[] = {
        {"text --archives --format json --text needle " + tree, 0, {"bomb.zip:hit.txt"}},
        {"dups --archives --content --format json " + tree, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out, err;
        EXPECT_EQ(cli.Run(c.args, &out, &err), c.status) << err;
        EXPECT_EQ(Members(out), c.found) << out;
        EXPECT_NE(err.find("1 archive entry refused as too large was left out."), std::string::npos)
            << err;
        // Said once: the count, then why with the last entry.
        EXPECT_EQ(err.find("left out"), err.rfind("left out")) << err;
        EXPECT_NE(err.find("(last: " + t.Path() + "tree/bomb.zip*(zeros.bin))"), std::string::npos)
            << err;
        EXPECT_EQ(err.find("unreadable"), std::string::npos) << err;
    }
}

} // namespace

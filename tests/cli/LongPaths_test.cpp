// Records whose folder or name does not fit its slot, and paths beyond PATH_MAX, from outside:
// every function finds, compares and writes them with their whole paths, and a cut path that
// happens to name another file is never taken for the record's file.
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace skr::test;
using skr::clitest::CliCommand;
using skr::clitest::JsonField;

namespace {

// The groups of a JSON duplicate list as sets of whole paths.
std::set<std::set<std::string>> Groups(const std::string& out) {
    std::map<std::string, std::set<std::string>> byGroup;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        byGroup[JsonField(line, "group")].insert(JsonField(line, "folder") +
                                                 JsonField(line, "name"));
    std::set<std::set<std::string>> groups;
    for (auto& [g, members] : byGroup) groups.insert(members);
    return groups;
}

std::set<std::string> Paths(const std::string& out) {
    std::set<std::string> paths;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (JsonField(line, "kind") != "3")
            paths.insert(JsonField(line, "folder") + JsonField(line, "name"));
    return paths;
}

class LongPaths : public ::testing::Test {
protected:
    void SetUp() override {
        root = t.Path();
        // Three copies of one file: below a 389-byte folder with a 228-byte name, the same
        // name in a short folder, a short name.
        longFolder = DeepFolder(root + "a/", 389);
        longName = std::string(224, 'n') + ".txt";
        alpha = {longFolder + longName, root + "b/" + longName, root + "c/short.txt"};
        // Two copies, one below a folder longer than PATH_MAX.
        deepFolder = DeepFolder(root + "deep/", PATH_MAX + 200, 'p');
        beta = {deepFolder + "beta.txt", root + "b/beta.txt"};
        t.Folder("b");
        t.Folder("c");
        for (const auto& p : alpha) WriteAt(p, "alpha data, the same in each\n");
        for (const auto& p : beta) WriteAt(p, "beta data\n");
        // A trap: a file whose name is the long name cut to its slot, a hard link of another
        // file with the long-named file's content. Taken by its cut path, the long-named file
        // would be that other file's second name and no pair would be left.
        const std::string name2 = std::string(224, 'q') + ".dat";
        gamma = {root + "t/" + name2, root + "g/gamma.dat"};
        for (const auto& p : gamma) t.File(p.substr(root.size()), "gamma data\n");
        EXPECT_EQ(link(gamma[1].c_str(), (root + "t/" + name2.substr(0, 199)).c_str()), 0);
        trap = root + "t/" + name2.substr(0, 199);
    }
    TempDir t;
    std::string root, longFolder, longName, deepFolder, trap;
    std::vector<std::string> alpha, beta, gamma;
};

TEST_F(LongPaths, DuplicatesCompareThemByTheirWholePaths) {
    std::string out;
    ASSERT_EQ(
        skr::test::Run(CliCommand() + "dups --content --format json " + ShellQuote(root), &out), 0);
    std::set<std::set<std::string>> groups = Groups(out);
    EXPECT_EQ(groups.size(), 3u) << out;
    EXPECT_TRUE(groups.count({alpha.begin(), alpha.end()})) << out;
    EXPECT_TRUE(groups.count({beta.begin(), beta.end()})) << out;
    // The long-named file pairs with one name of the linked file (either of its two names).
    bool gammaPair = groups.count({gamma[0], gamma[1]}) || groups.count({gamma[0], trap});
    EXPECT_TRUE(gammaPair) << out;
    EXPECT_NE(out.find("\"truncated\":true"), std::string::npos);

    ASSERT_EQ(skr::test::Run(CliCommand() + "dups --name --format json " + ShellQuote(root), &out),
              0);
    EXPECT_EQ(Groups(out),
              (std::set<std::set<std::string>>{{alpha[0], alpha[1]}, {beta[0], beta[1]}}))
        << out;

    ASSERT_EQ(skr::test::Run(CliCommand() + "dupset --format json --source " +
                                 ShellQuote(root + "a") + " --search " + ShellQuote(root + "b") +
                                 " " + ShellQuote(root + "deep"),
                             &out),
              0);
    EXPECT_EQ(Paths(out), (std::set<std::string>{alpha[1]})) << out;
}

TEST_F(LongPaths, FindTextAndExportsWriteWholePaths) {
    std::string out;
    ASSERT_EQ(
        skr::test::Run(CliCommand() + "find --format json -m '*.txt' " + ShellQuote(root), &out),
        0);
    std::set<std::string> found = Paths(out);
    for (const auto& p : alpha) EXPECT_TRUE(found.count(p)) << p.size();
    for (const auto& p : beta) EXPECT_TRUE(found.count(p)) << p.size();

    // Into a pipe (written while the search runs) and into a terminal-less file alike.
    for (const char* threads : {"SKR_TEXT_THREADS=0 ", "SKR_TEXT_THREADS=2 "}) {
        ASSERT_EQ(skr::test::Run(std::string(threads) + CliCommand() +
                                     "text --format json --text 'data' --line " + ShellQuote(root),
                                 &out),
                  0);
        found = Paths(out);
        EXPECT_EQ(found.size(), alpha.size() + beta.size() + gamma.size() + 1) << out;
        for (const auto& p : alpha) EXPECT_TRUE(found.count(p)) << threads << p.size();
        EXPECT_TRUE(found.count(beta[0])) << threads << "deeper than PATH_MAX";
    }

    ASSERT_EQ(
        skr::test::Run(CliCommand() + "find --format csv -m 'nnnn*' " + ShellQuote(root), &out), 0);
    EXPECT_NE(out.find(longName + "," + longFolder + ","), std::string::npos) << out;
    ASSERT_EQ(
        skr::test::Run(CliCommand() + "find --format text -m beta.txt " + ShellQuote(root), &out),
        0);
    EXPECT_NE(out.find(beta[0] + "\n"), std::string::npos);
}

// Replacing duplicates reaches every copy by its whole path, also below a folder longer than
// PATH_MAX; a second search finds no duplicates left, every copy being a name of its kept file.
TEST_F(LongPaths, DuplicatesAreReplacedByTheirWholePaths) {
    std::string out, err;
    const std::string dups = CliCommand() + "dups --content --format json --replace-with hardlink ";
    ASSERT_EQ(skr::test::Run(dups + ShellQuote(root), &out, &err), 0) << err;
    EXPECT_NE(err.find("Files replaced: 4,"), std::string::npos) << err;
    EXPECT_NE(err.find("files skipped: 0"), std::string::npos) << err;
    for (const auto& p : alpha) EXPECT_EQ(ReadAt(p), "alpha data, the same in each\n");
    for (const auto& p : beta) EXPECT_EQ(ReadAt(p), "beta data\n");
    EXPECT_EQ(
        skr::test::Run(CliCommand() + "dups --content --format json " + ShellQuote(root), &out), 1);
    EXPECT_TRUE(Groups(out).empty()) << out;
}

} // namespace

// seekraft-cli dups and dupset from outside: output formats, exit status, and the groups found
// for a generated tree against those of jdupes on the same tree.
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using skr::test::ShellQuote;
using skr::test::TempDir;

namespace {

// The trailing space lets callers append the subcommand directly.
std::string Cli() {
    return std::string(SEEKRAFT_CLI) + " ";
}

// A JSON string value of a key in one output line (the generated names need no escapes).
std::string Field(const std::string& line, const std::string& key) {
    // Quotes and colon are part of the search text, so a key matches only as a whole. A quoted
    // value comes back without its quotes; a bare one runs up to the next comma or closing brace,
    // so "group":2, gives 2. A missing key gives an empty string.
    std::string k = "\"" + key + "\":";
    size_t p = line.find(k);
    if (p == std::string::npos) return std::string();
    p += k.size();
    if (line[p] == '"') return line.substr(p + 1, line.find('"', p + 1) - p - 1);
    return line.substr(p, line.find_first_of(",}", p) - p);
}

using InodeSet = std::set<std::pair<dev_t, ino_t>>;

InodeSet Inodes(const std::vector<std::string>& paths) {
    InodeSet s;
    for (const auto& p : paths) {
        struct stat st;
        // lstat does not follow symbolic links, so a link counts as its own inode and not as its
        // target. A path that cannot be read adds nothing, which leaves the set smaller than the
        // list.
        if (lstat(p.c_str(), &st) == 0) s.insert({st.st_dev, st.st_ino});
    }
    return s;
}

// A tree with copies, near copies (one byte apart at the start, the end, the middle), empty
// files, hard links, symbolic links and files of equal names.
void MakeTree(TempDir& t) {
    // The fixed seed gives the same names, sizes and bytes on every run. All draws share this one
    // generator, so an extra draw anywhere changes everything generated after it.
    std::mt19937 rng(11);
    auto content = [&](size_t n) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(rng());
        return s;
    };
    std::vector<std::string> files;
    for (int i = 0; i < 400; ++i) {
        // The first 100 files have 1 to 64 bytes, so some must share a size without being made as
        // copies; the rest have 1 to 70000.
        size_t n = 1 + rng() % (i < 100 ? 64 : 70000);
        std::string s = content(n);
        std::string f = t.File("d" + std::to_string(i % 9) + "/e" + std::to_string(i % 4) + "/f" +
                                   std::to_string(i) + ".bin",
                               s);
        files.push_back(f);
        int copies = rng() % 10 < 3 ? 1 + rng() % 3 : 0;
        for (int c = 0; c < copies; ++c)
            t.File("copies/c" + std::to_string(c) + "/f" + std::to_string(i) + ".bin", s);
        // Three bytes are the least for which start, end and middle are different offsets: n = 3
        // gives 0, 2 and 1. XOR with a nonzero value always changes the byte, so each variant
        // keeps the size of the original but not its content.
        if (i % 20 == 0 && n > 2) {
            for (size_t at : {size_t(0), n - 1, n / 2}) {
                std::string v = s;
                v[at] ^= 0x5A;
                t.File("near/n" + std::to_string(i) + "_" + std::to_string(at), v);
            }
        }
    }
    for (int i = 0; i < 20; ++i) t.File("empty/e" + std::to_string(i));
    t.Folder("links");
    // The highest index is 29 * 7 = 203, within the 400 files, and no target is used twice. Every
    // third link is symbolic, the others are hard.
    for (int i = 0; i < 30; ++i) {
        std::string target = files[static_cast<size_t>(i * 7)];
        std::string name = t.Path() + "links/l" + std::to_string(i);
        if (i % 3 == 0)
            symlink(target.c_str(), name.c_str());
        else
            link(target.c_str(), name.c_str());
    }
    // Ten names, each in three folders with separately drawn content: i = 3, 4 and 5 give same1 in
    // x0, x1 and x2.
    for (int i = 0; i < 30; ++i)
        t.File("names/x" + std::to_string(i % 3) + "/same" + std::to_string(i / 3), content(50));
}

} // namespace

TEST(DuplicatesCli, SameSetsOfFilesAsJdupes) {
    if (!skr::test::HaveTool("jdupes")) GTEST_SKIP() << "jdupes missing";
    // The data folder is separate from the tree, so nothing written there is among the files
    // compared.
    TempDir t, data;
    MakeTree(t);
    std::string out, peer;
    for (const char* mode : {"--single", "--threads"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(skr::test::Run(Cli() + "dups --content " + mode +
                                     " --include-hidden --format json --data-dir " +
                                     ShellQuote(data.Path()) + " " + ShellQuote(t.Path()),
                                 &out),
                  0);
        std::map<std::string, std::vector<std::string>> ours;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            ours[Field(line, "group")].push_back(Field(line, "folder") + Field(line, "name"));
        ASSERT_EQ(skr::test::Run("jdupes -r -q " + ShellQuote(t.Path()), &peer), 0);
        // A blank line ends a group and opens a new empty list, so a final blank line, or no
        // output at all, leaves one empty list at the end, which is dropped after the loop.
        std::vector<std::vector<std::string>> theirs(1);
        std::istringstream pin(peer);
        for (std::string line; std::getline(pin, line);) {
            if (line.empty()) {
                if (!theirs.back().empty()) theirs.emplace_back();
            } else {
                theirs.back().push_back(line);
            }
        }
        if (theirs.back().empty()) theirs.pop_back();
        // The same sets of files: compared by inode, as a file has one inode and may have
        // several names (jdupes lists a hard link's names sometimes in full, sometimes not).
        std::set<InodeSet> a, b;
        for (auto& [g, paths] : ours) {
            // Fewer inodes than paths means that a group holds two names of one file or a path
            // that lstat could not read.
            EXPECT_EQ(Inodes(paths).size(), paths.size()) << "a file twice in group " << g;
            a.insert(Inodes(paths));
        }
        for (auto& paths : theirs) b.insert(Inodes(paths));
        // Without a minimum, two empty results would pass as equal.
        EXPECT_GT(a.size(), 50u);
        EXPECT_EQ(a, b);
    }
}

TEST(DuplicatesCli, FormatsAndExitStatus) {
    TempDir t, data;
    // The one.txt pair has 13 bytes and the two.bin pair 2, which fixes the group order checked
    // below.
    t.File("a/one.txt", "first content");
    t.File("b/one.txt", "first content");
    t.File("a/two.bin", "22");
    t.File("b/two.bin", "22");
    t.File("c/two.bin", "other");
    std::string dd = " --data-dir " + ShellQuote(data.Path()) + " ";
    std::string out, err;
    ASSERT_EQ(skr::test::Run(Cli() + "dups --format tab" + dd + ShellQuote(t.Path()), &out), 0);
    std::string p = t.Path();
    EXPECT_NE(out.find("File\tFolder\tSize\tModified\tAttributes\r\n"), std::string::npos);
    // Group 1 (the larger files), a row of empty fields, group 2.
    const std::string empty = "\r\n\t\t\t\t\r\n";
    size_t g1 = out.find("one.txt\t" + p + "a/"), gap = out.find(empty),
           g2 = out.find("two.bin\t" + p + "a/");
    // The search for a second separator starts at gap + 1, so gap must be a real position.
    ASSERT_NE(gap, std::string::npos);
    EXPECT_LT(g1, gap);
    EXPECT_LT(gap, g2);
    // Two groups have a single separator between them and none after the last.
    EXPECT_EQ(out.find(empty, gap + 1), std::string::npos);

    ASSERT_EQ(skr::test::Run(Cli() + "dups --name --format json" + dd + ShellQuote(t.Path()), &out),
              0);
    // By name, c/two.bin belongs with the other two although its content differs.
    EXPECT_NE(out.find("\"name\":\"two.bin\",\"folder\":\"" + p + "c/\""), std::string::npos);
    EXPECT_NE(out.find("\"group\":2"), std::string::npos);

    ASSERT_EQ(skr::test::Run(Cli() + "dupset --format json" + dd + "--source " +
                                 ShellQuote(p + "a") + " --search " + ShellQuote(p + "b") + " " +
                                 ShellQuote(p + "c"),
                             &out),
              0);
    // One line each for b/one.txt and b/two.bin; c/two.bin matches no source content.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(out.find(p + "a/"), std::string::npos);

    // Folder c holds a single file, so there is nothing to pair: status 1, while the option errors
    // below give 2.
    EXPECT_EQ(skr::test::Run(Cli() + "dups" + dd + ShellQuote(p + "c"), &out, &err), 1);
    EXPECT_NE(err.find("No duplicate files founds."), std::string::npos);
    EXPECT_EQ(skr::test::Run(Cli() + "dups --ignore-ext" + dd + ShellQuote(p), &out, &err), 2);
    EXPECT_NE(err.find("--ignore-ext needs --name"), std::string::npos);
    EXPECT_EQ(skr::test::Run(Cli() + "dupset --source " + ShellQuote(p) + dd, &out, &err), 2);
    EXPECT_NE(err.find("--search"), std::string::npos);
}

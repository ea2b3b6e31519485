// File names chosen by regular expressions on the command line, in every function that walks.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace skr::test;

namespace {
int Cli(const std::string& args, std::string* out, std::string* err = nullptr) {
    return Run("XDG_CONFIG_HOME=/nonexistent-skr-config " + std::string(SEEKRAFT_CLI) + " " + args,
               out, err);
}

// The names of the records of a tab-separated list, one per line.
std::string Names(const std::string& out) {
    std::string names;
    size_t a = out.find('\n');
    while (a != std::string::npos && a + 1 < out.size()) {
        size_t tab = out.find('\t', a + 1), end = out.find('\n', a + 1);
        if (tab != std::string::npos && tab < end) names += out.substr(a + 1, tab - a - 1) + " ";
        a = end;
    }
    return names;
}
} // namespace

TEST(NameRegexCli, NamesMatchARegexOrAMask) {
    TempDir t;
    t.File("src/Main.c", "same text\n");
    t.File("src/util_2.c", "same text\n");
    t.File("src/notes.txt", "other\n");
    t.File("src.c/readme", "x\n"); // the folder's name is not the file's
    std::string out, err, root = ShellQuote(t.Path());
    const struct {
        std::string args;
        std::string names;
    } cases[] = {
        {"find --regex '\\.c$'", "Main.c util_2.c "},
        {"find --regex '^[a-z]+_[0-9]\\.C$'", "util_2.c "},
        {"find --case-names --regex '^[a-z]+_[0-9]\\.C$'", ""},
        {"find --case-names --regex '^M'", "Main.c "},
        {"find --regex '^main' -m '*.txt'", "Main.c notes.txt "},
        {"find --regex 'xyz' --regex 'util'", "util_2.c "},
        {"find --regex '\\.c$' -x 'util*'", "Main.c "},
        {"large --regex '\\.txt$'", "notes.txt "},
        {"text --text same --name-regex '^util'", "util_2.c "},
        {"dups --regex '\\.c$'", "Main.c util_2.c "},
    };
    for (const auto& c : cases) {
        int rc = Cli(c.args + " --format tab " + root, &out, &err);
        EXPECT_EQ(rc, c.names.empty() ? 1 : 0) << c.args << ": " << err;
        std::string got = Names(out);
        // Duplicates come largest first, then by name; the others in walk order.
        std::string sorted;
        std::vector<std::string> v;
        for (size_t a = 0, b; (b = got.find(' ', a)) != std::string::npos; a = b + 1)
            v.push_back(got.substr(a, b - a));
        std::sort(v.begin(), v.end());
        for (const auto& n : v) sorted += n + " ";
        EXPECT_EQ(sorted, c.names) << c.args << "\n" << out;
    }
}

TEST(NameRegexCli, PatternsThatCannotBeUsedAreRefusedBeforeTheSearch) {
    std::string out, err;
    for (const char* f :
         {"find --regex", "dups --regex", "large --regex", "text --text x --name-regex"}) {
        EXPECT_EQ(Cli(std::string(f) + " '(?<=a)b' /tmp", &out, &err), 2) << f;
        EXPECT_NE(err.find("look-ahead and look-behind are not supported"), std::string::npos)
            << f << ": " << err;
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(Cli("find --regex '' /tmp", &out, &err), 2);
    EXPECT_EQ(Cli("find --regex", &out, &err), 2);
}

// A parameter set whose masks are regular expressions says so in a key of its own; an older
// set file without the key keeps wildcard masks.
TEST(NameRegexCli, ParameterSetsWithAndWithoutTheKey) {
    TempDir t;
    t.File("tree/abc.c", "x");
    t.File("tree/a.c", "x");
    t.File("data/skrPar.ini", "[ParamNames]\nnew=paramfile_000.ini\nold=paramfile_001.ini\n");
    t.File("data/paramfile_000.ini",
           "[ParFiles]\n0=^a[a-z]+\\.c$\n[ParOptions]\nParFilesRegex=1\n");
    t.File("data/paramfile_001.ini", "[ParFiles]\n0=a??.c\n");
    std::string out, err,
        base = "find --format tab --data-dir " + ShellQuote(t.Path() + "data") + " " +
               ShellQuote(t.Path() + "tree");
    ASSERT_EQ(Cli(base + " --param-set new", &out, &err), 0) << err;
    EXPECT_EQ(Names(out), "abc.c ");
    ASSERT_EQ(Cli(base + " --param-set old", &out, &err), 0) << err;
    EXPECT_EQ(Names(out), "abc.c "); // the wildcard a??.c
    // Names given on the command line replace the set's.
    ASSERT_EQ(Cli(base + " --param-set new --regex '^a\\.'", &out, &err), 0) << err;
    EXPECT_EQ(Names(out), "a.c ");
}

// The command line with a data folder: stored options, saved parameter sets, "params".
#include "settings/Options.h"
#include "settings/ParameterSets.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <sys/stat.h>

namespace skr {
namespace {

// Runs the command-line program in its own process and returns its exit status. The arguments are
// joined into one shell command, so callers must quote paths and names with blanks themselves.
int Cli(const std::string& args, std::string* out, std::string* err = nullptr) {
    return test::Run(std::string(SEEKRAFT_CLI) + " " + args, out, err);
}

// Reads in binary so that two snapshots can be compared byte for byte. A file that cannot be
// opened gives an empty string and no failure.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

struct CliFixture : ::testing::Test {
    // The searched files and the settings live in separate folders, so the store never turns up
    // among the results.
    test::TempDir tree;
    test::TempDir data;
    // Takes the messages of the stores and sets used inside the test process. The program under
    // test runs separately, and its texts arrive through out and err.
    test::RecordingMessages msgs;
    // Starts with a blank so that it can be appended directly to the other arguments.
    std::string DataDir() const { return " --data-dir " + test::ShellQuote(data.Path()); }

    // Stores a page as a named set the way the program does: read the known names, set the name,
    // then save. A failed ASSERT leaves only this function, so the calling test would go on. The
    // store is closed on return, before the command line is run on the folder.
    void SaveSet(const std::string& name, const ExtendedPageState& page) {
        SettingsStore store(data.Path() + kStoreFileName);
        auto pages = std::make_unique<PageStates>(store);
        pages->Extended = page;
        ParameterSets sets(data.Path());
        sets.ReadParamNames();
        sets.Text = name;
        ASSERT_EQ(sets.SaveParamSet(*pages, ListKind::Files), ParamResult::Ok);
    }
};

TEST_F(CliFixture, SavedSetsGiveTheCriteria) {
    tree.File("src/a.cpp", "x");
    tree.File("src/b.h", "xy");
    tree.File("src/skip/c.cpp", "xyz");
    tree.File("other/d.cpp", "x");
    ExtendedPageState page;
    page.Masks = {"*.cpp", "*.h"};
    page.Folders = {{tree.Path() + "src/", true, true}};
    page.ExclFolders = {{tree.Path() + "src/skip/", true, true}};
    SaveSet("My sources", page);

    std::string out, err;
    ASSERT_EQ(Cli("params list" + DataDir(), &out), 0);
    EXPECT_EQ(out, "My sources\n");
    // The set was saved as "My sources", so this also shows that names are found regardless of
    // case.
    ASSERT_EQ(Cli("params show 'my sources'" + DataDir(), &out), 0);
    EXPECT_NE(out.find("Masks:            *.cpp  *.h\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Excluded folder:  " + tree.Path() + "src/skip/  [on, with subfolders]"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Size:             ignored"), std::string::npos);

    ASSERT_EQ(Cli("find --format tab --param-set 'My sources'" + DataDir(), &out, &err), 0) << err;
    // The tab ends the name column, so a longer name that merely starts with "a.cpp" would not
    // match.
    EXPECT_NE(out.find("a.cpp\t"), std::string::npos) << out;
    EXPECT_NE(out.find("b.h\t"), std::string::npos);
    EXPECT_EQ(out.find("c.cpp"), std::string::npos); // excluded by the set
    EXPECT_EQ(out.find("d.cpp"), std::string::npos); // not a folder of the set

    // The command line's own criteria replace the set's.
    ASSERT_EQ(Cli("find --format tab -m '*.h' --param-set 'My sources'" + DataDir(), &out), 0);
    EXPECT_EQ(out.find("a.cpp"), std::string::npos);
    EXPECT_NE(out.find("b.h\t"), std::string::npos);
    ASSERT_EQ(Cli("find --format tab --param-set 'My sources'" + DataDir() + " " +
                      test::ShellQuote(tree.Path() + "other"),
                  &out),
              0);
    // Only the folders are replaced by the typed one. The set's masks still apply, and d.cpp is
    // found because it fits "*.cpp".
    EXPECT_NE(out.find("d.cpp\t"), std::string::npos);
    EXPECT_EQ(out.find("a.cpp"), std::string::npos);

    // An unknown set ends with status 2 and does not fall back to a search without one.
    EXPECT_EQ(Cli("find --param-set nothing" + DataDir(), &out, &err), 2);
    EXPECT_NE(err.find("Parameter name doesn't exist."), std::string::npos) << err;
    EXPECT_EQ(Cli("params show nothing" + DataDir(), &out, &err), 2);
}

// A mask typed on the command line replaces the set's masks, a lone "*" too; the set's other
// criteria stay.
TEST_F(CliFixture, TypedStarMaskReplacesTheSetsMasks) {
    tree.File("src/a.cpp", "x");
    tree.File("src/b.txt", "x");
    tree.File("src/skip/c.txt", "x");
    ExtendedPageState page;
    page.Masks = {"*.cpp"};
    page.Folders = {{tree.Path() + "src/", true, true}};
    page.ExclFolders = {{tree.Path() + "src/skip/", true, true}};
    SaveSet("Sources", page);
    std::string out, err;
    ASSERT_EQ(Cli("find --format tab --param-set Sources" + DataDir(), &out, &err), 0) << err;
    // Without a typed mask the set's "*.cpp" hides b.txt, so its appearance in the next run can
    // only come from the typed "*".
    EXPECT_EQ(out.find("b.txt"), std::string::npos) << out;
    ASSERT_EQ(Cli("find --format tab -m '*' --param-set Sources" + DataDir(), &out, &err), 0)
        << err;
    EXPECT_NE(out.find("a.cpp\t"), std::string::npos) << out;
    EXPECT_NE(out.find("b.txt\t"), std::string::npos) << out;
    // c.txt fits "*" as well; it stays away because the excluded folder of the set is still in
    // force.
    EXPECT_EQ(out.find("c.txt"), std::string::npos) << out;
    // The sorter's log goes to the data folder in use.
    ASSERT_EQ(Cli("dups --format tab -m '*' --param-set Sources" + DataDir(), &out, &err), 0)
        << err;
    struct stat st;
    EXPECT_EQ(stat((data.Path() + "sortsol.log").c_str(), &st), 0);
}

TEST_F(CliFixture, ParamsWithoutSetsAndBadUsage) {
    std::string out, err;
    // Having no sets is not bad usage: the list ends with 1 and a note on the error stream. A
    // missing action, a missing name or a missing data folder ends with 2.
    EXPECT_EQ(Cli("params list" + DataDir(), &out, &err), 1);
    EXPECT_NE(err.find("No parameter sets."), std::string::npos);
    EXPECT_EQ(Cli("params" + DataDir(), &out, &err), 2);
    EXPECT_EQ(Cli("params show" + DataDir(), &out, &err), 2);
    EXPECT_EQ(
        Cli("params list --data-dir " + test::ShellQuote(data.Path() + "missing"), &out, &err), 2);
    EXPECT_NE(err.find("no such data folder"), std::string::npos);
}

TEST_F(CliFixture, StoredOptionsApplyAndTheStoreIsOnlyRead) {
    tree.File(".hidden.txt", "x");
    tree.File("seen.txt", "x");
    std::string store = data.Path() + kStoreFileName;
    {
        // Closed at the end of the block, so the snapshot below is taken from a finished file that
        // no instance holds.
        SettingsStore ini(store);
        auto o = std::make_unique<OptionsRecord>(DefaultOptions("/nowhere/"));
        o->ExcludeHidden = 1;
        ASSERT_TRUE(ini.Write(kOptionsRecord, *o));
    }
    // Compared again after the last run. A run that saved its --include-hidden, or touched the
    // file in any other way, would show up as a difference.
    std::string before = Slurp(store);
    std::string out, err, root = test::ShellQuote(tree.Path());
    ASSERT_EQ(Cli("find --format tab" + DataDir() + " " + root, &out, &err), 0) << err;
    EXPECT_NE(out.find("seen.txt"), std::string::npos);
    EXPECT_EQ(out.find(".hidden.txt"), std::string::npos) << out;
    // The flag overrides the stored option for this run only.
    ASSERT_EQ(Cli("find --format tab --include-hidden" + DataDir() + " " + root, &out), 0);
    EXPECT_NE(out.find(".hidden.txt"), std::string::npos);

    // While the program holds the store, the command line still reads it.
    SettingsStore running(store);
    // Without this the test could pass without covering its case, since the store would not be
    // held by a writing instance.
    ASSERT_TRUE(running.Writable());
    ASSERT_EQ(Cli("find --format tab" + DataDir() + " " + root, &out), 0);
    EXPECT_EQ(out.find(".hidden.txt"), std::string::npos);
    EXPECT_EQ(Slurp(store), before);
}

TEST_F(CliFixture, WithoutAStoreTheDefaultsApplyAndNothingIsMade) {
    tree.File(".hidden.txt", "x");
    std::string out, err;
    test::TempDir config;
    // No --data-dir is given, so the settings folder comes from the environment, which points to a
    // folder that does not exist yet. Run is called directly because the assignment must stand
    // before the program name, where Cli has no place for it.
    ASSERT_EQ(test::Run("XDG_CONFIG_HOME=" + test::ShellQuote(config.Path() + "cfg") + " " +
                            SEEKRAFT_CLI + " find --format tab " + test::ShellQuote(tree.Path()),
                        &out, &err),
              0)
        << err;
    EXPECT_NE(out.find(".hidden.txt"), std::string::npos);
    struct stat st;
    // stat fails when the folder is absent, so a non-zero result means the run did not create it.
    EXPECT_NE(stat((config.Path() + "cfg").c_str(), &st), 0);
}

} // namespace
} // namespace skr

/*
 * Checks how the tuning file becomes a MainSettings and how that reaches the rest of the program.
 * The pure parsing tests go through the Parse helper and touch no files. The folder tests write a
 * real skr.ini below a temporary folder and redirect XDG_CONFIG_HOME there. ReadMainSettings and
 * SetSettings change process-wide state (Settings, Tuning, the work folder), so the tests that use
 * them put values back at the end.
 */
#include "base/FileSystem.h"
#include "settings/IniFile.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace skr {
namespace {

MainSettings Parse(const std::string& text) {
    return ParseMainSettings(IniFile::Parse(text));
}

// Sets an environment variable for the life of a test.
class ScopedEnv {
public:
    // The old value is copied into old_ before setenv, which may overwrite the storage getenv
    // points to. Only the pointer to the name is kept, so the name must outlive the object; the
    // tests pass literals.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    // had_ tells a variable that was set but empty from one that was not set: the first gets ""
    // back, the second is removed.
    ~ScopedEnv() { had_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(MainSettings, DefaultsWhenNothingIsSet) {
    MainSettings s = Parse("");
    EXPECT_TRUE(s.mtByPhysical);
    EXPECT_EQ(s.maxThreads, 5);
    EXPECT_EQ(s.maxFolderThreads, 4);
    EXPECT_TRUE(s.optimizeSearchList);
    EXPECT_EQ(s.sortWarningSize, 300000);
    EXPECT_EQ(s.itemsInMem, 5000);
    EXPECT_TRUE(s.useOptCompare);
    EXPECT_FALSE(s.useArchiveOpt);
    EXPECT_EQ(s.useMemoryPercent, 50);
    EXPECT_EQ(s.minInMemoryPercent, 50);
    EXPECT_EQ(s.minItemsGrp, 40);
    EXPECT_EQ(s.maxFileSizeOpt, 10240);
}

// Two rules meet in this table. The thread counts are clamped to 1..10, so 25 becomes 10 and -3
// becomes 1. The other ranged values fall back to their default when out of range: ItemsInMem 19
// gives 5000, not 20. sortWarningSize keeps even -1.
TEST(MainSettings, RangeValidation) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // A pointer to member lets one loop check a different int field for each row.
        int MainSettings::*field;
        int expected;
    } cases[] = {
        {"MAIN", "maxThreads", "0", &MainSettings::maxThreads, 1},
        {"MAIN", "maxThreads", "11", &MainSettings::maxThreads, 10},
        {"MAIN", "maxThreads", "7", &MainSettings::maxThreads, 7},
        {"MAIN", "maxFolderThreads", "25", &MainSettings::maxFolderThreads, 10},
        {"MAIN", "maxFolderThreads", "-3", &MainSettings::maxFolderThreads, 1},
        {"MAIN", "ItemsInMem", "19", &MainSettings::itemsInMem, 5000},
        {"MAIN", "ItemsInMem", "20", &MainSettings::itemsInMem, 20},
        {"MAIN", "ItemsInMem", "100001", &MainSettings::itemsInMem, 5000},
        {"MAIN", "sortWarningSize", "-1", &MainSettings::sortWarningSize, -1},
        {"OPT", "useMemoryPercent", "95", &MainSettings::useMemoryPercent, 50},
        {"OPT", "useMemoryPercent", "90", &MainSettings::useMemoryPercent, 90},
        {"OPT", "minInMemoryPercent", "100", &MainSettings::minInMemoryPercent, 100},
        {"OPT", "minInMemoryPercent", "9", &MainSettings::minInMemoryPercent, 50},
        {"OPT", "minItemsGrp", "1001", &MainSettings::minItemsGrp, 40},
        {"OPT", "minItemsGrp", "5", &MainSettings::minItemsGrp, 5},
        {"OPT", "maxFileSizeOpt", "102400", &MainSettings::maxFileSizeOpt, 102400},
        {"OPT", "maxFileSizeOpt", "9", &MainSettings::maxFileSizeOpt, 10240},
        // Not a number: the default.
        {"MAIN", "maxThreads", "many", &MainSettings::maxThreads, 5},
        {"MAIN", "maxThreads", "3x", &MainSettings::maxThreads, 5},
        {"MAIN", "ItemsInMem", "99999999999", &MainSettings::itemsInMem, 5000},
        {"MAIN", "ItemsInMem", "$400", &MainSettings::itemsInMem, 1024},
    };
    // Each row is parsed as a file of its own, so the other settings keep their defaults. "$400"
    // shows that a dollar sign marks hexadecimal: 4 * 256 = 1024.
    for (const auto& c : cases) {
        std::string text = std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n";
        EXPECT_EQ(Parse(text).*(c.field), c.expected) << c.key << "=" << c.value;
    }
}

TEST(MainSettings, KeysAndSectionsInAnyCaseAndBooleans) {
    MainSettings s =
        Parse("[main]\nMTBYPHYSICAL = 0\noptimizesearchlist=7\n[Opt]\nuseArchiveOpt=1\n");
    EXPECT_FALSE(s.mtByPhysical);
    // A number other than 0 and 1 also counts as true, here 7.
    EXPECT_TRUE(s.optimizeSearchList);
    EXPECT_TRUE(s.useArchiveOpt);
}

TEST(MainSettings, BrokenAndBinaryFilesGiveWhatCanBeRead) {
    // The length is passed because the text starts with a zero byte, at which a plain literal
    // would end. "[MAIN" without its bracket opens no section; the complete [MAIN] added below
    // does.
    std::string garbage("\x00\xff\x01[MAIN\nmaxThreads\n=\n\x80\x81=\x90\n", 20);
    garbage += std::string(100000, 'x') + "\n[MAIN]\nmaxThreads=3\n";
    garbage += std::string("tempPath=/a\0b\n", 14);
    MainSettings s = Parse(garbage);
    EXPECT_EQ(s.maxThreads, 3);
    EXPECT_EQ(s.tempPath, ""); // a zero byte would name another path
    // A number of 1048576 digits gives the default, like other values that do not fit.
    EXPECT_EQ(Parse(std::string("[MAIN]\nmaxThreads=") + std::string(1 << 20, '9')).maxThreads, 5);
}

TEST(MainSettings, FoldersFromTheTuningFile) {
    test::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "config");
    std::string program = dir.Folder("prog");
    // ReadMainSettings sets the process-wide work folder, so the present one is kept here and put
    // back at the end for later tests.
    std::string saved = WorkFolder();

    // No file: the data folder below the configuration folder, made on the way.
    MainSettings s = ReadMainSettings(program);
    EXPECT_EQ(s.dataFolder, dir.Path() + "config/skr_data/");
    struct stat st;
    EXPECT_EQ(stat(s.dataFolder.c_str(), &st), 0);
    // Reading also installs the result as the current settings.
    EXPECT_EQ(Settings().dataFolder, s.dataFolder);

    // A missing "dataPath" falls back; an existing one is kept (relative to the program).
    dir.File("prog/skr.ini", "[MAIN]\ndataPath=/no/such/folder\ntempPath=/no/such/tmp\n");
    s = ReadMainSettings(program);
    EXPECT_EQ(s.dataPath, "");
    EXPECT_EQ(s.dataFolder, dir.Path() + "config/skr_data/");
    EXPECT_EQ(s.tempPath, "");
    EXPECT_EQ(s.workFolder, DefaultWorkFolder());

    // Now both folders exist. "data" is taken relative to the program folder and gets its trailing
    // slash, and tempPath becomes the work folder in place of the default.
    dir.Folder("prog/data");
    std::string tmp = dir.Folder("tmp");
    dir.File("prog/skr.ini", "[MAIN]\ndataPath=data\ntempPath=" + tmp + "\n");
    s = ReadMainSettings(program);
    EXPECT_EQ(s.dataFolder, program + "data/");
    EXPECT_EQ(s.workFolder, tmp);
    EXPECT_EQ(WorkFolder(), tmp);
    SetWorkFolder(saved);
}

TEST(MainSettings, DataFolderFallsBackWhenItCannotBeMade) {
    test::TempDir dir;
    // The configuration "folder" is a file, so nothing can be made below it.
    std::string file = dir.File("config");
    ScopedEnv config("XDG_CONFIG_HOME", file);
    // The fallback is the configuration path itself, without skr_data/, and not the folder passed
    // as second argument.
    EXPECT_EQ(ResolveDataFolder("", dir.Path()), file + "/");
}

TEST(MainSettings, TheEngineGetsItsShare) {
    MainSettings s = Parse("[MAIN]\nmaxThreads=7\nmaxFolderThreads=2\nMTByPhysical=0\n"
                           "ItemsInMem=123\nsortWarningSize=9\noptimizeSearchList=0\n");
    // SetSettings also copies the engine's values into Tuning, so both views must agree after one
    // call.
    SetSettings(s);
    EXPECT_EQ(Settings().maxThreads, 7);
    EXPECT_EQ(Tuning().MaxThreads, 7);
    EXPECT_EQ(Tuning().MaxFolderThreads, 2);
    EXPECT_FALSE(Tuning().MTByPhysical);
    EXPECT_EQ(Tuning().ItemsInMem, 123);
    EXPECT_EQ(Tuning().SortWarningSize, 9);
    EXPECT_FALSE(Tuning().OptimizeSearchList);
    // Puts the defaults back for later tests in this process and shows that a second call replaces
    // the earlier values.
    SetSettings(MainSettings());
    EXPECT_EQ(Tuning().ItemsInMem, 5000);
}

} // namespace
} // namespace skr

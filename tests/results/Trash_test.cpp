#include "tests/results/ResultListFixture.h"

#include "results/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

// Points the home trash into the test's tree for the time of a test.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) saved = old, hadOld = true;
        setenv("XDG_DATA_HOME", (dir.Path() + "data").c_str(), 1);
    }
    void TearDown() override {
        if (hadOld)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    test::TempDir dir;
    std::string saved;
    bool hadOld = false;
};

TEST_F(TrashTest, HomeTrashKeepsFileAndInfo) {
    std::string f = dir.File("docs/my file%.txt", "content");
    FreedesktopTrash trash;
    ASSERT_TRUE(trash.MoveToTrash(f));
    std::string home = dir.Path() + "data/Trash/";
    EXPECT_EQ(HomeTrashFolder(), home);
    EXPECT_EQ(trash.LastTrash(), home);
    EXPECT_FALSE(Exists(f));
    EXPECT_EQ(ReadAll(home + "files/my file%.txt"), "content");
    std::string info = ReadAll(home + "info/my file%.txt.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + TrashInfoPathText(f) + "\nDeletionDate=", 0), 0u)
        << info;
    EXPECT_NE(TrashInfoPathText(f).find("my%20file%25.txt"), std::string::npos);
    EXPECT_EQ(info.size(),
              std::string("[Trash Info]\nPath=\nDeletionDate=2024-01-01T00:00:00\n").size() +
                  TrashInfoPathText(f).size());

    // A second entry of the same name gets a name of its own; a folder goes whole.
    std::string g = dir.File("other/my file%.txt", "second");
    dir.File("tree/sub/x", "x");
    ASSERT_TRUE(trash.MoveToTrash(g));
    ASSERT_TRUE(trash.MoveToTrash(dir.Path() + "tree/"));
    EXPECT_EQ(ReadAll(home + "files/my file%.txt"), "content");
    EXPECT_EQ(ReadAll(home + "files/my file%.txt.2"), "second");
    EXPECT_TRUE(Exists(home + "info/my file%.txt.2.trashinfo"));
    EXPECT_EQ(ReadAll(home + "files/tree/sub/x"), "x");
    EXPECT_FALSE(trash.MoveToTrash(dir.Path() + "none"));
    EXPECT_FALSE(trash.MoveToTrash("relative/path"));

    // A file below folders longer than PATH_MAX goes too, with its whole path in the info.
    const std::string deep = test::DeepFolder(dir.Path() + "deep/", PATH_MAX + 50) + "far.txt";
    test::WriteAt(deep, "far");
    ASSERT_TRUE(trash.MoveToTrash(deep));
    EXPECT_EQ(test::ReadAt(deep), "(missing)");
    EXPECT_EQ(ReadAll(home + "files/far.txt"), "far");
    EXPECT_NE(ReadAll(home + "info/far.txt.trashinfo").find(TrashInfoPathText(deep)),
              std::string::npos);
}

TEST_F(TrashTest, OtherVolumeUsesItsOwnTrash) {
    SmallVolume vol("1m");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    std::string uid = std::to_string(geteuid());
    WriteAll(vol.Path() + "a.txt", "A");
    mkdir((vol.Path() + "d").c_str(), 0755);
    WriteAll(vol.Path() + "d/b.txt", "B");
    FreedesktopTrash trash;
    ASSERT_TRUE(trash.MoveToTrash(vol.Path() + "a.txt"));
    std::string own = vol.Path() + ".Trash-" + uid + "/";
    EXPECT_EQ(trash.LastTrash(), own);
    EXPECT_EQ(ReadAll(own + "files/a.txt"), "A");
    // Paths in a volume's trash are relative to the volume's top folder.
    EXPECT_NE(ReadAll(own + "info/a.txt.trashinfo").find("\nPath=a.txt\n"), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A shared ".Trash" with the sticky bit gets a folder per user; without it, it is not used.
    mkdir((vol.Path() + ".Trash").c_str(), 01777);
    chmod((vol.Path() + ".Trash").c_str(), 01777);
    ASSERT_TRUE(trash.MoveToTrash(vol.Path() + "d/b.txt"));
    EXPECT_EQ(trash.LastTrash(), vol.Path() + ".Trash/" + uid + "/");
    EXPECT_NE(ReadAll(vol.Path() + ".Trash/" + uid + "/info/b.txt.trashinfo").find("Path=d/b.txt"),
              std::string::npos);
    EXPECT_FALSE(Exists(dir.Path() + "data/Trash/files/a.txt")); // never copied across volumes

    // Where no trash of its own volume can be made, the entry stays.
    WriteAll(vol.Path() + "c.txt", "C");
    ASSERT_TRUE(vol.MakeReadOnly());
    EXPECT_FALSE(trash.MoveToTrash(vol.Path() + "c.txt"));
    EXPECT_EQ(ReadAll(vol.Path() + "c.txt"), "C");
}

} // namespace
} // namespace skr::rtest

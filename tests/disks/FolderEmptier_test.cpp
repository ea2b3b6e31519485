// Emptying folders with and without the date limit, what emptying never touches, folder sizes
// and the deletion of whole trees.
#include "disks/FolderEmptier.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace skr {
namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

class Emptying : public ::testing::Test {
protected:
    void SetUp() override {
        now = time(nullptr);
        temp = dir.Folder("temp");
        SetWorkFolder(dir.Folder("work"));
    }
    void TearDown() override { SetWorkFolder(DefaultWorkFolder()); }
    // A file of `size` bytes modified `ageHours` ago.
    std::string Aged(const std::string& rel, size_t size, int ageHours) {
        std::string p = dir.File("temp/" + rel, std::string(size, 'x'));
        test::SetMTime(p, now - ageHours * 3600);
        return p;
    }
    double OneDayAgo() const { return FileTimeToDateTime(now - 86400, 0); }

    test::TempDir dir;
    std::string temp;
    time_t now;
};

TEST_F(Emptying, DateLimitKeepsRecentFilesAndTheirFolders) {
    Aged("a/b/f.tmp", 100, 48);
    Aged("c/keep.txt", 7, 2);
    Aged("c/old.txt", 20, 30);
    Aged("old_top.txt", 3, 25);
    Aged("new.txt", 5, 1);
    dir.Folder("temp/empty/deeper");
    EmptyResult r = EmptyFolder(temp, true, OneDayAgo());
    EXPECT_EQ(r.Count, 3);
    EXPECT_EQ(r.Size, 123);
    EXPECT_FALSE(Exists(temp + "a")); // a/b emptied, both removed
    EXPECT_FALSE(Exists(temp + "empty"));
    EXPECT_TRUE(Exists(temp + "c/keep.txt"));
    EXPECT_FALSE(Exists(temp + "c/old.txt"));
    EXPECT_TRUE(Exists(temp + "new.txt"));
    EXPECT_FALSE(Exists(temp + "old_top.txt"));
    EXPECT_TRUE(Exists(temp));
}

TEST_F(Emptying, WithoutLimitEverythingGoesButTheStartingFolder) {
    Aged("x/y/z.bin", 10, 0);
    std::string ro = Aged("readonly.txt", 4, 0);
    chmod(ro.c_str(), 0444);
    Aged(".hidden/h", 1, 0);
    FolderEmptier d(temp, 0, false);
    EXPECT_TRUE(d.DeleteAll());
    EXPECT_EQ(d.DeletedCount, 3);
    EXPECT_EQ(d.DeletedSize, 15);
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(Emptying, NeverTheWorkFolderNorFilesThisProgramHoldsOpen) {
    // The work folder inside the folder being emptied: its old files go, it stays, and a file
    // the program holds open (a record list's spill file) stays as well.
    std::string work = dir.Folder("temp/SKRTmp-test");
    SetWorkFolder(work);
    Aged("SKRTmp-test/SKRold", 9, 72);
    int fd = -1;
    std::string spill = NewTempFileName(&fd);
    ASSERT_GE(fd, 0);
    test::SetMTime(spill, now - 72 * 3600);
    EmptyResult r = EmptyFolder(temp, true, OneDayAgo());
    EXPECT_EQ(r.Count, 1);
    EXPECT_TRUE(Exists(work));
    EXPECT_TRUE(Exists(spill));
    EXPECT_FALSE(Exists(work + "SKRold"));
    close(fd);
    // Without the open file the work folder is emptied, and still kept.
    EmptyFolder(temp, false, 0);
    EXPECT_FALSE(Exists(spill));
    EXPECT_TRUE(Exists(work));
}

TEST_F(Emptying, LinksAreDeletedAsLinksAndSpecialFilesStay) {
    std::string outside = dir.Folder("outside");
    dir.File("outside/precious.txt", "keep me");
    ASSERT_EQ(symlink(outside.c_str(), (temp + "to_folder").c_str()), 0);
    ASSERT_EQ(symlink((outside + "precious.txt").c_str(), (temp + "to_file").c_str()), 0);
    dir.Folder("temp/sub");
    ASSERT_EQ(mkfifo((temp + "sub/fifo").c_str(), 0600), 0);
    EmptyResult r = EmptyFolder(temp, false, 0);
    EXPECT_EQ(r.Count, 2);
    EXPECT_FALSE(Exists(temp + "to_folder"));
    EXPECT_FALSE(Exists(temp + "to_file"));
    EXPECT_TRUE(Exists(outside + "precious.txt"));
    EXPECT_TRUE(Exists(temp + "sub/fifo")); // a FIFO belongs to a running program
    EXPECT_TRUE(Exists(temp + "sub"));
}

TEST_F(Emptying, RefusesRootRelativeAndMissingFolders) {
    for (const char* f : {"/", "//", "", "relative/temp", "/no/such/folder/"}) {
        FolderEmptier d(f, 0, false);
        EXPECT_FALSE(d.DeleteAll()) << f;
        EXPECT_EQ(d.DeletedCount, 0);
    }
}

// A tmpfs mounted inside the tree: emptying, sizes and tree deletion stay out of it.
class OtherFileSystem : public Emptying {
protected:
    void SetUp() override {
        Emptying::SetUp();
        mnt = dir.Folder("temp/mnt");
        if (mount("none", mnt.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        mounted = true;
        dir.File("temp/mnt/other.txt", "other file system");
        Aged("mine.txt", 10, 0);
    }
    void TearDown() override {
        if (mounted) umount(mnt.c_str());
        Emptying::TearDown();
    }
    std::string mnt;
    bool mounted = false;
};

TEST_F(OtherFileSystem, IsNeverEntered) {
    EXPECT_EQ(FolderSize(temp, true), 10);
    EXPECT_EQ(EmptyFolder(temp, false, 0).Count, 1);
    EXPECT_TRUE(Exists(mnt + "other.txt"));
    std::string tree = temp;
    EXPECT_FALSE(DeleteFolderTree(tree)); // the mount stays, so the tree cannot go
    EXPECT_TRUE(Exists(mnt + "other.txt"));
}

TEST_F(Emptying, FolderSizeCountsFilesNotFoldersNorLinkTargets) {
    Aged("a.txt", 100, 0);
    Aged("sub/b.txt", 20, 0);
    Aged("sub/deeper/c.txt", 3, 0);
    Aged(".cache/d.bin", 4000, 0); // folders whose name starts with "." count as well
    std::string big = dir.File("outside/big", std::string(50000, 'b'));
    std::string target = big;
    ASSERT_EQ(symlink(target.c_str(), (temp + "link").c_str()), 0);
    int64_t linkSize = static_cast<int64_t>(target.size());
    EXPECT_EQ(FolderSize(temp, false), 100 + linkSize);
    EXPECT_EQ(FolderSize(temp, true), 100 + 20 + 3 + 4000 + linkSize);
    EXPECT_EQ(FolderSize(temp.substr(0, temp.size() - 1), true), 100 + 20 + 3 + 4000 + linkSize);
    EXPECT_EQ(FolderSize(dir.Path() + "missing", true), 0);
    // A count that is told to stop ends before it reads anything more.
    std::atomic<bool> stop{true};
    EXPECT_EQ(FolderSize(temp, true, &stop), 0);
}

TEST_F(Emptying, DeleteFolderTreeRemovesAllButNeverFollowsOrTakesTheWorkFolder) {
    std::string arch = dir.Folder("work/arch");
    dir.File("work/arch/x/y/entry.txt", "extracted");
    std::string outside = dir.Folder("outside");
    dir.File("outside/precious.txt", "keep me");
    ASSERT_EQ(symlink(outside.c_str(), (arch + "x/escape").c_str()), 0);
    chmod((arch + "x/y").c_str(), 0500);
    EXPECT_TRUE(DeleteFolderTree(arch));
    EXPECT_FALSE(Exists(arch));
    EXPECT_TRUE(Exists(outside + "precious.txt"));
    EXPECT_FALSE(DeleteFolderTree(arch)); // already gone

    std::string work = WorkFolder();
    dir.File("work/SKRspill", "live");
    EXPECT_FALSE(DeleteFolderTree(work));
    EXPECT_FALSE(DeleteFolderTree(dir.Path()));
    EXPECT_TRUE(Exists(work + "SKRspill"));
    EXPECT_FALSE(DeleteFolderTree("/"));
    EXPECT_FALSE(DeleteFolderTree("relative"));

    // A link to a folder is removed as the link.
    std::string link = dir.Path() + "link";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_TRUE(DeleteFolderTree(link + "/"));
    EXPECT_FALSE(Exists(link));
    EXPECT_TRUE(Exists(outside + "precious.txt"));
}

} // namespace
} // namespace skr

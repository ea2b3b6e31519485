/*
 * Runs the file helpers against real files in a temporary folder, asks the running system for free
 * space and drives, and feeds the mount table parser a made-up table so that its results don't
 * depend on the machine. The work folder test steers the code through TMPDIR, which belongs to the
 * whole process, so its steps build on each other and it ends by putting the variable and the work
 * folder back.
 */
#include "base/FileSystem.h"
#include "base/MountTable.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

TEST(FileSystem, ForceDeleteFile) {
    EXPECT_FALSE(ForceDeleteFile("/"));
    EXPECT_FALSE(ForceDeleteFile(""));
    TempDir t;
    std::string f = t.File("ro.txt", "x");
    // The file's own mode must not stop the deletion: on POSIX, removing a name needs write
    // permission on its folder.
    chmod(f.c_str(), 0444);
    EXPECT_TRUE(ForceDeleteFile(f));
    EXPECT_NE(access(f.c_str(), F_OK), 0);
    // A file that is already gone counts as failure, so true means that something was removed.
    EXPECT_FALSE(ForceDeleteFile(f));
}

TEST(FileSystem, WorkFolderIsPrivateAndFallsBack) {
    TempDir t;
    std::string old = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", t.Path().c_str(), 1);
    std::string w = DefaultWorkFolder();
    EXPECT_EQ(w, t.Path() + "SKRTmp-" + std::to_string(getuid()) + "/");
    struct stat st;
    ASSERT_EQ(lstat(w.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A name planted as a link to elsewhere is not used.
    rmdir(w.c_str());
    std::string other = t.Folder("elsewhere");
    // The trailing "/" is cut off because the link must take the very name that the work folder
    // had; the rmdir above freed it.
    symlink(other.c_str(), w.substr(0, w.size() - 1).c_str());
    std::string w2 = DefaultWorkFolder();
    EXPECT_NE(w2, w);
    EXPECT_EQ(w2.rfind(t.Path() + "SKRTmp-", 0), 0u);

    // A $TMPDIR that names no folder is not made: the standard folder is used.
    setenv("TMPDIR", (t.Path() + "missing/deeper").c_str(), 1);
    EXPECT_EQ(DefaultWorkFolder(), "/var/tmp/SKRTmp-" + std::to_string(getuid()) + "/");
    EXPECT_NE(access((t.Path() + "missing").c_str(), F_OK), 0);
    setenv("TMPDIR", t.Path().c_str(), 1);

    // An unwritable tempPath setting falls back to the default.
    std::string locked = t.Folder("locked");
    chmod(locked.c_str(), 0500);
    // Root passes permission checks whatever the mode says, so the 0500 folder proves something
    // only for other users.
    if (geteuid() != 0) {
        EXPECT_FALSE(IsFolderWritable(locked));
        EXPECT_NE(ChooseWorkFolder(locked), locked);
    }
    EXPECT_TRUE(IsFolderWritable(t.Path()));
    EXPECT_EQ(ChooseWorkFolder(t.Path()), t.Path());
    std::string tmp = NewTempFileName();
    EXPECT_EQ(tmp.rfind(t.Path() + "SKR", 0), 0u);
    // Size 0, not -1, shows that asking for a name also creates the empty file.
    EXPECT_EQ(FileSizeOf(tmp), 0);
    ForceDeleteFile(tmp);
    EXPECT_EQ(FileSizeOf(tmp), -1);
    if (old.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", old.c_str(), 1);
    // Must follow the reset of TMPDIR, which DefaultWorkFolder reads; otherwise later tests would
    // work inside this test's folder.
    SetWorkFolder(DefaultWorkFolder());
}

TEST(FileSystem, SpaceAndDrive) {
    EXPECT_GT(FreeSpaceOfPath("/"), 0);
    EXPECT_EQ(FreeSpaceOfPath("relative/path"), -1);
    EXPECT_EQ(DriveOfPath("/proc/self/"), "/proc/");
    EXPECT_EQ(DriveOfPath("/"), "/");
    EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(MountTable, ParsesEscapesAndKnowsPseudoSystems) {
    TempDir t;
    // The file holds the four characters \040, the octal code of a space (4 * 8 = 32), because
    // spaces separate the fields.
    std::string f = t.File("mountinfo", "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
                                        "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                        "40 30 8:2 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n");
    auto m = ReadMountTable(f);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].MountPoint, "/media/my disk/");
    EXPECT_EQ(m[2].FsType, "vfat");
    EXPECT_EQ(m[2].Major, 8u);
    // "/" also contains this path; the deepest mount point has to win.
    EXPECT_EQ(MountPointOf("/media/my disk/x/y", m), "/media/my disk/");
    EXPECT_EQ(MountPointOf("/home/u", m), "/");
    auto pseudo = PseudoMountPoints(m);
    ASSERT_EQ(pseudo.size(), 1u);
    EXPECT_EQ(pseudo[0], "/proc/");
}

// Rotational disks and network file systems, told from a mount table and a /sys tree of the
// test's own that describe the device of a real folder of the test.
#include "base/SeekBoundCheck.h"

#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace skr {
namespace {

// A folder, and a mount table and /sys tree that the test writes for its device.
struct FakeSystem {
    FakeSystem() {
        data = dir.Folder("data");
        struct stat st;
        EXPECT_EQ(stat(data.c_str(), &st), 0);
        majMin = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        src.SysRoot = dir.Folder("sys");
        src.MountInfo = dir.File("mountinfo");
        dir.Folder("sys/dev/block");
    }
    // The folder's device as a disk of its own, or as partition 1 of a disk, with the disk's
    // rotational flag.
    void Device(bool partition, const char* rotational) {
        const std::string disk = "sys/devices/virtual/block/vdz";
        dir.File(disk + "/queue/rotational", rotational);
        const std::string target = dir.Folder(partition ? disk + "/vdz1" : disk);
        EXPECT_EQ(symlink(target.c_str(), (dir.Path() + "sys/dev/block/" + majMin).c_str()), 0);
    }
    void Mount(const std::string& numbers, const std::string& point, const std::string& type,
               const std::string& source) {
        std::ofstream(src.MountInfo, std::ios::app)
            << "30 1 " << numbers << " / " << point << " rw - " << type << " " << source << " rw\n";
    }
    bool SeekBound() { return SeekBoundCheck(src).IsSeekBound(data); }

    test::TempDir dir;
    std::string data, majMin;
    StorageSources src;
};

TEST(SeekBoundCheck, RotationalFlagOfTheDiskOrOfThePartitionsDisk) {
    struct Case {
        bool partition;
        const char* rotational;
        bool seekBound;
    } cases[] = {
        {false, "1\n", true}, {false, "0\n", false}, {true, "1\n", true}, {true, "0\n", false}};
    for (const Case& c : cases) {
        FakeSystem sys;
        if (sys.majMin.rfind("0:", 0) == 0)
            GTEST_SKIP() << "the temporary folder is on a file system without a block device";
        sys.Mount(sys.majMin, "/", "ext4", "/dev/vdz");
        sys.Device(c.partition, c.rotational);
        EXPECT_EQ(sys.SeekBound(), c.seekBound) << c.partition << " " << c.rotational;
    }
}

TEST(SeekBoundCheck, NetworkFileSystemsByTypeWhateverTheDevice) {
    {
        // The mount with the folder's device numbers, wherever it says it is mounted.
        FakeSystem sys;
        sys.Device(false, "0\n");
        sys.Mount("0:1", "/", "ext4", "/dev/vdz");
        sys.Mount(sys.majMin, "/elsewhere", "nfs4", "server:/export");
        EXPECT_TRUE(sys.SeekBound());
    }
    {
        // No mount with its numbers: the one whose point holds the folder.
        FakeSystem sys;
        sys.Mount("0:1", "/", "ext4", "/dev/vdz");
        sys.Mount("0:2", sys.data, "cifs", "//server/share");
        EXPECT_TRUE(sys.SeekBound());
    }
    {
        FakeSystem sys;
        sys.Mount("0:2", sys.data, "tmpfs", "tmpfs");
        EXPECT_FALSE(sys.SeekBound());
    }
}

// The read counts come from the disk's statistics, a partition's from its disk's, each disk
// once however many folders lie on it; where one lies on a network file system or its disk
// has no statistics there are none. A folder that cannot be looked at adds nothing.
TEST(SeekBoundCheck, ReadsOfTheSeekBoundFoldersDisks) {
    FakeSystem sys;
    if (sys.majMin.rfind("0:", 0) == 0)
        GTEST_SKIP() << "the temporary folder is on a file system without a block device";
    sys.Mount(sys.majMin, "/", "ext4", "/dev/vdz");
    sys.Device(true, "1\n");
    SeekBoundCheck check(sys.src);
    EXPECT_FALSE(check.SeekBoundReads({sys.data}).has_value()); // no statistics yet
    sys.dir.File("sys/devices/virtual/block/vdz/stat",
                 "  120  3 960 40 7 0 56 9  2 50 49 0 0 0 0 0 0\n");
    sys.dir.File("sys/devices/virtual/block/vdz/vdz1/stat",
                 "  5  0 40 1 0 0 0 0  0 1 1 0 0 0 0 0 0\n");
    auto reads = check.SeekBoundReads({sys.data, sys.data + "/..", sys.dir.Path() + "gone"});
    ASSERT_TRUE(reads.has_value());
    EXPECT_EQ(reads->Completed, 120u);
    EXPECT_EQ(reads->InFlight, 2u);
    sys.dir.File("sys/devices/virtual/block/vdz/inflight", "       0        2\n");
    EXPECT_EQ(check.SeekBoundReads({sys.data})->InFlight, 0u); // only writes in flight
    EXPECT_EQ(check.SeekBoundReads({sys.dir.Path() + "gone"})->Completed, 0u);
    FakeSystem net;
    net.Mount(net.majMin, "/", "nfs4", "server:/export");
    EXPECT_FALSE(SeekBoundCheck(net.src).SeekBoundReads({net.data}).has_value());
}

TEST(SeekBoundCheck, NothingKnownMeansNoGap) {
    // No sysfs entry for the device, an empty mount table, a folder that is gone.
    FakeSystem sys;
    EXPECT_FALSE(sys.SeekBound());
    EXPECT_FALSE(SeekBoundCheck(sys.src).IsSeekBound(sys.dir.Path() + "gone/"));
}

} // namespace
} // namespace skr

// The drive list from a mount table, with labels, serials and types read from a /dev and /sys
// tree of the test's own; and the list of the machine itself.
#include "disks/DriveList.h"

#include "base/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace skr {
namespace {

// The target is stored as given: a relative one resolves from the link's own folder, so
// "../../sda1" in dev/disk/by-label means dev/sda1. A failed ASSERT leaves only this helper; the
// caller goes on.
void Link(const std::string& target, const std::string& at) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

// Fixture that stands in for the system: a small dev and sys tree, mount point folders and a mount
// table, all in one temp folder. SetUp builds the trees and points src at them; a test then calls
// WriteMountInfo, which sets the last source, before it refreshes a list from src.
class DriveListTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.Path();
        src.DevRoot = dir.Folder("dev");
        src.SysRoot = dir.Folder("sys");
        for (const char* dev : {"sda1", "sdb1", "sr0", "sr1"}) dir.File(std::string("dev/") + dev);
        dir.Folder("dev/disk/by-label");
        dir.Folder("dev/disk/by-uuid");
        // The doubled backslash puts the four characters \x20 into the link's name, the way udev
        // escapes a space. The label is expected back as "System Disk".
        Link("../../sda1", root + "dev/disk/by-label/System\\x20Disk");
        Link("../../sdb1", root + "dev/disk/by-label/STICK");
        Link("../../sda1", root + "dev/disk/by-uuid/0f3c9d1e-77aa-4b1c-9d2e-0123456789ab");
        Link("../../sdb1", root + "dev/disk/by-uuid/1A2B-3C4D");
        // The removable flag belongs to the whole disk, while the partition is a folder below it.
        // For sda1 and sdb1 it is therefore found one level above the folder that the
        // sys/dev/block link leads to.
        dir.File("sys/devices/pci/sda/removable", "0\n");
        dir.Folder("sys/devices/pci/sda/sda1");
        dir.File("sys/devices/usb/sdb/removable", "1\n");
        dir.Folder("sys/devices/usb/sdb/sdb1");
        // sr0 is marked removable as the stick is, yet it must be listed as optical. sr1 has no
        // removable file at all, only a device type.
        dir.File("sys/devices/ata/sr0/removable", "1\n");
        dir.File("sys/devices/ata/sr1/device/type", "5\n");
        dir.Folder("sys/dev/block");
        // The link names are the major:minor pairs that stand in the mount table: a line with
        // "8:17" leads to sdb1 and so to the flag of sdb.
        Link("../../devices/pci/sda/sda1", root + "sys/dev/block/8:1");
        Link("../../devices/usb/sdb/sdb1", root + "sys/dev/block/8:17");
        Link("../../devices/ata/sr0", root + "sys/dev/block/11:0");
        Link("../../devices/ata/sr1", root + "sys/dev/block/11:1");
        // Plain folders, nothing is mounted on them: their sizes come from the filesystem that
        // holds the temp folder, which is why even the "network" volume has a capacity. Nothing is
        // made under "gone", so the volumes placed there cannot be read.
        for (const char* m : {"fixed", "stick", "ram", "net", "cd", "proc", "over"})
            dir.Folder(std::string("mnt/") + m);
        // A file as mount point, for the table line that binds one file over another.
        dir.File("mnt/hosts", "127.0.0.1 localhost\n");
    }
    // Each line gets a mount id counting up from 20 and the parent id 1 in front, so callers begin
    // with the major:minor field. The stream closes on return, and the table is complete before it
    // is read.
    void WriteMountInfo(const std::vector<std::string>& lines) {
        src.MountInfo = root + "mountinfo";
        std::ofstream out(src.MountInfo);
        int id = 20;
        for (const std::string& l : lines) out << id++ << " 1 " << l << "\n";
    }
    std::string Mnt(const std::string& m) { return root + "mnt/" + m; }

    test::TempDir dir;
    std::string root;
    DriveSources src;
};

TEST_F(DriveListTest, VolumesWithTheirTypesLabelsAndSerials) {
    WriteMountInfo({
        "8:1 / " + Mnt("fixed") + " rw,relatime shared:1 - ext4 /dev/sda1 rw",
        "0:40 / " + Mnt("proc") + " rw - proc proc rw",
        "8:17 / " + Mnt("stick") + " rw - vfat /dev/sdb1 rw",
        "8:1 /etc/hosts " + Mnt("hosts") + " rw - ext4 /dev/sda1 rw",
        "0:41 / " + Mnt("ram") + " rw - tmpfs tmpfs rw",
        "0:42 / " + Mnt("net") + " rw - nfs4 server:/export rw",
        "11:0 / " + Mnt("cd") + " ro - iso9660 /dev/sr0 ro",
        "0:43 / " + Mnt("over") + " rw - tmpfs tmpfs rw",
        "8:1 /data " + Mnt("over") + " rw - ext4 /dev/sda1 rw",
        "11:1 / " + root + "gone/dvd ro - udf /dev/sr1 ro",
        "8:1 / " + root + "gone/disk rw - ext4 /dev/sda1 rw",
    });
    DriveList list;
    // Eleven lines go in and three drop out: proc, the bound hosts file and the earlier mount on
    // "over". That leaves the eight volumes expected below, in the order of the table.
    RefreshDriveList(list, src);
    // proc and the file bound over a file are left out; of the two mounts on "over" the later.
    ASSERT_EQ(list.Count(), 8);
    struct Want {
        std::string Name;
        uint8_t Type;
        std::string TypeText, FsName;
        uint8_t Fs;
        std::string Label, Serial;
        bool Ok;
    } want[] = {
        {Mnt("fixed") + "/", kDriveFixed, "fixed", "ext4", kFsOther, "System Disk", "0f3c:9d1e",
         true},
        {Mnt("stick") + "/", kDriveRemovable, "removable", "vfat", kFsFat, "STICK", "1a2b:3c4d",
         true},
        {Mnt("ram") + "/", kDriveRam, "RAM", "tmpfs", kFsOther, "", "", true},
        {Mnt("net") + "/", kDriveNetwork, "network", "nfs4", kFsOther, "", "", true},
        {Mnt("cd") + "/", kDriveOptical, "DVD/CD-ROM", "iso9660", kFsOther, "", "", true},
        {Mnt("over") + "/", kDriveFixed, "fixed", "ext4", kFsOther, "System Disk", "0f3c:9d1e",
         true},
        // Volumes that cannot be read: an optical drive keeps its type, others have none.
        {root + "gone/dvd/", kDriveOptical, "DVD/CD-ROM", "unknown", kFsOther, "", "", false},
        {root + "gone/disk/", kDriveUnknown, "", "unknown", kFsOther, "", "", false},
    };
    // Both lists are paired by position, so this also checks the order, and that Number is the
    // index in the list.
    for (int i = 0; i < list.Count(); ++i) {
        const Drive& d = list[i];
        const Want& w = want[i];
        SCOPED_TRACE(w.Name);
        EXPECT_EQ(d.Name, w.Name);
        EXPECT_EQ(d.Number, i);
        EXPECT_EQ(d.DriveType, w.Type);
        EXPECT_EQ(d.TypeText, w.TypeText);
        EXPECT_EQ(d.FileSystemName, w.FsName);
        EXPECT_EQ(d.FileSystem, w.Fs);
        EXPECT_EQ(d.VolumeLabel, w.Label);
        EXPECT_EQ(d.Serial, w.Serial);
        EXPECT_EQ(d.VolumeInfoOK, w.Ok);
        EXPECT_EQ(d.Ready, w.Ok);
        // An unreadable volume keeps its Name but has an empty Root.
        EXPECT_EQ(d.Root, w.Ok ? w.Name : "");
        // Without a label the mount point is shown instead, as for the tmpfs volume.
        EXPECT_EQ(d.DisplayName, w.Label.empty() ? w.Name : w.Label);
        if (w.Ok) {
            EXPECT_GT(d.TotalBytes, 0);
            EXPECT_LE(d.FreeBytes, d.TotalBytes);
        } else {
            EXPECT_EQ(d.TotalBytes, 0);
            EXPECT_EQ(d.FreeBytes, 0);
        }
    }
    // A mount point is found with or without its final slash, though the stored Name has one.
    EXPECT_EQ(list.Find(Mnt("net")), &list[3]);
    EXPECT_EQ(list.Find(Mnt("net") + "/"), &list[3]);
    EXPECT_EQ(list.Find(Mnt("NET")), nullptr); // mount points compare exactly
    // The path below the stick does not exist; its drive follows from the mount points alone.
    EXPECT_EQ(list.DriveOf(Mnt("stick") + "/a/b.txt"), &list[1]);
    EXPECT_EQ(list.DriveOf("relative/path"), nullptr);
}

TEST(DriveList, FileSystemCodesAndSerials) {
    struct {
        const char* Name;
        uint8_t Code;
    } fs[] = {{"vfat", kFsFat},   {"exfat", kFsFat}, {"FAT32", kFsFat}, {"msdos", kFsOther},
              {"ntfs3", kFsNtfs}, {"NTFS", kFsNtfs}, {"udf", kFsUdf},   {"ext4", kFsOther}};
    // Case does not matter: "NTFS" and "ntfs3" give the same code, as do "vfat" and "FAT32".
    for (const auto& c : fs) EXPECT_EQ(FileSystemCode(c.Name), c.Code) << c.Name;
    struct {
        const char* Uuid;
        const char* Serial;
    } ser[] = {{"1A2B-3C4D", "1a2b:3c4d"},
               {"0f3c9d1e-77aa-4b1c-9d2e-0123456789ab", "0f3c:9d1e"},
               {"0123456789ABCDEF", "0123:4567"},
               {"12-34", ""},
               {"zz12-3456", ""},
               {"", ""}};
    // The serial is the first eight hex digits in lower case, split by a colon: "0123456789ABCDEF"
    // gives "0123:4567". Too few digits, as in "12-34", or a character that is not hex, as in
    // "zz12-3456", gives an empty serial.
    for (const auto& c : ser) EXPECT_EQ(SerialFromUuid(c.Uuid), c.Serial) << c.Uuid;
}

// Runs against the real mounts, so it checks only what holds on any machine: no pseudo
// filesystems, names ending in a slash, and a ready volume under the temp folder.
TEST(DriveList, TheMachinesOwnVolumes) {
    test::TempDir dir;
    DriveList& list = GlobalDriveList();
    RefreshDriveList(list);
    ASSERT_GT(list.Count(), 0);
    for (const Drive& d : list.All()) {
        EXPECT_FALSE(IsPseudoFileSystem(d.FileSystemName)) << d.Name;
        EXPECT_EQ(d.Name.back(), '/');
    }
    const Drive* mine = list.Find(DriveOfPath(dir.Path()));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->Ready);
    EXPECT_GT(mine->TotalBytes, 0);
    EXPECT_EQ(DriveNumber(dir.Path()), mine->Number);
    EXPECT_EQ(DriveNumber("relative"), -1);
    EXPECT_TRUE(DriveReady(dir.Path()));
    EXPECT_FALSE(DriveReady("relative"));
    EXPECT_FALSE(DriveReady(""));
    int64_t avail, total, free;
    ASSERT_TRUE(DriveSpace(dir.Path(), avail, total, free));
    EXPECT_GT(total, 0);
    // Blocks reserved for root count as free but not as available, so the two may differ.
    EXPECT_LE(avail, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(DriveSpace(dir.Path() + "missing/", avail, total, free));
    // The successful call before left total above zero, so a sum of 0 shows that the failing call
    // cleared the values.
    EXPECT_EQ(avail + total + free, 0);
}

TEST(DriveList, FreeSpaceWarning) {
    // 64 bits are needed: 100 * gb is 100,000,000,000, beyond a 32-bit integer. The first case
    // multiplies before it divides, 99 * gb / 10 = 9,900,000,000, just under a tenth of the total.
    const int64_t gb = 1000000000;
    struct Case {
        uint8_t type;
        int64_t total, free;
        bool low;
    } cases[] = {
        {kDriveFixed, 100 * gb, 99 * gb / 10, true}, // 9.9 GB of 100 GB
        {kDriveFixed, 100 * gb, 10 * gb, false},     // exactly a tenth
        {kDriveOptical, 100 * gb, 0, false},         // a full disc is no warning
        {kDriveRam, 0, 0, false},                    // nothing to measure
    };
    for (const auto& c : cases) {
        Drive d;
        d.DriveType = c.type;
        d.TotalBytes = c.total;
        d.FreeBytes = c.free;
        EXPECT_EQ(LowOnFreeSpace(d), c.low) << c.total << " " << c.free;
    }
}

} // namespace
} // namespace skr

// The drive list: one entry per mounted volume (pseudo file systems left out), in the order of
// the mount table, with its type, file system, label, serial number, size and free space.
#pragma once

#include "base/MountTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace skr {

enum : uint8_t {
    kDriveUnknown = 0,
    kDriveRemovable = 1,
    kDriveFixed = 2,
    kDriveNetwork = 3,
    kDriveRam = 4,
    kDriveOptical = 5
};
enum : uint8_t { kFsOther = 0, kFsFat = 1, kFsNtfs = 2, kFsCsfs = 3, kFsUdf = 4 };

struct Drive {
    std::string Name;    // the mount point, with trailing "/"
    int32_t Number = -1; // position in the drive list
    std::string Root;    // the mount point; empty when the volume cannot be read
    uint8_t DriveType = kDriveUnknown;
    std::string TypeText; // "unknown", "removable", "fixed", "network", "RAM", "DVD/CD-ROM"
    bool ReadOnly = false;
    bool VolumeInfoOK = false;
    bool Ready = false;
    uint8_t FileSystem = kFsOther;
    std::string FileSystemName; // "unknown" when the volume cannot be read
    std::string VolumeLabel;
    std::string Serial; // "%.4x:%.4x" from the first eight hex digits of the UUID
    int64_t TotalBytes = 0;
    int64_t FreeBytes = 0;
    std::string DisplayName; // the label, else the mount point
    std::string Device;      // the mounted device or share
};

// Where the volume data are read from; tests point these at a tree of their own.
struct DriveSources {
    std::string MountInfo = "/proc/self/mountinfo";
    std::string DevRoot = "/dev/"; // holds disk/by-label/ and disk/by-uuid/
    std::string SysRoot = "/sys/"; // holds dev/block/MAJOR:MINOR
};

class DriveList {
public:
    int Count() const { return static_cast<int>(drives_.size()); }
    const Drive& operator[](int i) const { return drives_.at(static_cast<size_t>(i)); }
    const std::vector<Drive>& All() const { return drives_; }
    // The drive of a mount point (with or without trailing "/"), compared exactly; or null.
    const Drive* Find(const std::string& mountPoint) const;
    // The drive holding a path (its longest mount point in the list); or null.
    const Drive* DriveOf(const std::string& path) const;
    void Clear();
    void Add(Drive d);

private:
    std::vector<Drive> drives_;
    std::unordered_map<std::string, size_t> index_;
};

// The one drive list of the program; filled at start-up and on refresh, on the user-interface
// thread, and read by searches while they prepare their folder lists.
DriveList& GlobalDriveList();

// The free-space warning of the disks overview: a drive that is not optical with less than a
// tenth of its capacity free.
bool LowOnFreeSpace(const Drive& d);

// Rebuilds the list from the mounted volumes.
void RefreshDriveList(DriveList& list, const DriveSources& src = DriveSources());

// The mounts that are drives: no pseudo file systems, only folders, and of several mounts on
// one point only the visible (last) one; in mount table order.
std::vector<MountEntry> VolumeMounts(const std::vector<MountEntry>& mounts);

// Fills the volume fields of a drive from its mount.
void ReadVolumeInfo(const MountEntry& mount, Drive& drive,
                    const DriveSources& src = DriveSources());

// The drive type of a mount and its text.
uint8_t DriveTypeOf(const MountEntry& mount, const DriveSources& src = DriveSources());
std::string DriveTypeText(uint8_t type);
// The file system code of a file system name: contains "fat" 1, "ntfs" 2, "csfs" 3, "udf" 4.
uint8_t FileSystemCode(const std::string& name);
// "%.4x:%.4x" of the first eight hex digits of a UUID; empty when it has fewer.
std::string SerialFromUuid(const std::string& uuid);

// Position in the global drive list of the drive holding the path; -1 for none.
int32_t DriveNumber(const std::string& path);
// Whether the volume holding the path answers a size query (within a few seconds, so that a
// dead network mount does not hang the caller).
bool DriveReady(const std::string& path);
// Space available to the user, total and free bytes of the volume holding the path; all 0 and
// false on failure.
bool DriveSpace(const std::string& path, int64_t& available, int64_t& total, int64_t& free);

} // namespace skr

// Whether a folder lies where reading it waits on seeks or on a network: a rotational disk
// (its queue's "rotational" flag in sysfs) or a network file system (by its type in the mount
// table). Parallel walks of such folders compete for the disk's heads or the link, so the
// parallel search starts their workers apart; everywhere else they start at once. For a
// rotational disk it also reads the disk's read counts, which tell whether the disk is reading
// at all (a walk served from the page cache does not move its heads).
#pragma once

#include "base/MountTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace skr {

// Where the mount table and the block devices' data are read from; tests point these at a
// tree of their own.
struct StorageSources {
    std::string MountInfo = "/proc/self/mountinfo";
    std::string SysRoot = "/sys/"; // holds dev/block/MAJOR:MINOR
};

// A disk's reads: completed so far, and issued but not completed yet.
struct DeviceReads {
    uint64_t Completed = 0;
    uint64_t InFlight = 0;
};

class SeekBoundCheck {
public:
    explicit SeekBoundCheck(StorageSources sources = StorageSources());

    // True when the folder is on a rotational device or a network file system; false when it
    // is on anything else or cannot be looked at. Each device is looked up once.
    bool IsSeekBound(const std::string& folder);

    // The reads of the rotational disks that hold the seek-bound ones among the folders,
    // summed over the disks (each counted once), read afresh at each call. None when one of
    // them lies on a network file system or its disk's statistics cannot be read: there
    // nothing tells whether the storage is busy.
    std::optional<DeviceReads> SeekBoundReads(const std::vector<std::string>& folders);

private:
    struct Device {
        bool SeekBound = false;
        std::string Disk; // the disk's sysfs folder, for a rotational one
    };
    const Device& DeviceOf(const std::string& folder);
    Device LookUp(dev_t dev, const std::string& folder) const;
    const MountEntry* MountOf(dev_t dev, const std::string& folder) const;
    std::string RotationalDisk(dev_t dev) const;

    StorageSources sources_;
    std::vector<MountEntry> mounts_;
    std::map<dev_t, Device> known_;
};

} // namespace skr

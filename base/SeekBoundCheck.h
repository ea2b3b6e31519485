// Whether a folder lies where reading it waits on seeks or on a network: a rotational disk
// (its queue's "rotational" flag in sysfs) or a network file system (by its type in the mount
// table). Parallel walks of such folders compete for the disk's heads or the link, so the
// parallel search starts their workers apart; everywhere else they start at once.
#pragma once

#include "base/MountTable.h"

#include <map>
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

class SeekBoundCheck {
public:
    explicit SeekBoundCheck(StorageSources sources = StorageSources());

    // True when the folder is on a rotational device or a network file system; false when it
    // is on anything else or cannot be looked at. Each device is looked up once.
    bool IsSeekBound(const std::string& folder);

private:
    bool DeviceIsSeekBound(dev_t dev, const std::string& folder);
    const MountEntry* MountOf(dev_t dev, const std::string& folder) const;
    bool IsRotational(dev_t dev) const;

    StorageSources sources_;
    std::vector<MountEntry> mounts_;
    std::map<dev_t, bool> known_;
};

} // namespace skr

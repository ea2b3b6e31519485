#include "base/SeekBoundCheck.h"

#include "base/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace skr {

namespace {

std::string FirstWord(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

} // namespace

SeekBoundCheck::SeekBoundCheck(StorageSources sources)
    : sources_(std::move(sources)), mounts_(ReadMountTable(sources_.MountInfo)) {}

bool SeekBoundCheck::IsSeekBound(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return false;
    auto known = known_.find(st.st_dev);
    if (known != known_.end()) return known->second;
    const bool seekBound = DeviceIsSeekBound(st.st_dev, folder);
    known_.emplace(st.st_dev, seekBound);
    return seekBound;
}

const MountEntry* SeekBoundCheck::MountOf(dev_t dev, const std::string& folder) const {
    // The mount with the folder's device numbers (of several, the last one is the visible
    // one); else the mount whose point holds the folder's path.
    const MountEntry* found = nullptr;
    for (const auto& m : mounts_)
        if (m.Major == major(dev) && m.Minor == minor(dev)) found = &m;
    if (found) return found;
    char real[PATH_MAX];
    const std::string path = realpath(folder.c_str(), real) ? std::string(real) : folder;
    const std::string point = MountPointOf(path, mounts_);
    for (const auto& m : mounts_)
        if (m.MountPoint == point) found = &m;
    return found;
}

bool SeekBoundCheck::DeviceIsSeekBound(dev_t dev, const std::string& folder) {
    const MountEntry* mount = MountOf(dev, folder);
    if (mount && IsNetworkFileSystem(mount->FsType)) return true;
    // File systems such as btrfs give their files a device number of their own: the disk
    // is the one the mount names.
    if (major(dev) == 0 && mount && mount->Source.rfind("/dev/", 0) == 0) {
        struct stat st;
        if (stat(mount->Source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
        dev = st.st_rdev;
    }
    return major(dev) != 0 && IsRotational(dev);
}

bool SeekBoundCheck::IsRotational(dev_t dev) const {
    char real[PATH_MAX];
    const std::string link = WithTrailingSlash(sources_.SysRoot) + "dev/block/" +
                             std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    if (!realpath(link.c_str(), real)) return false;
    const std::string device = real;
    // A partition has no queue of its own: its disk's is one folder up.
    std::string flag = FirstWord(device + "/queue/rotational");
    if (flag.empty()) flag = FirstWord(device + "/../queue/rotational");
    return flag == "1";
}

} // namespace skr

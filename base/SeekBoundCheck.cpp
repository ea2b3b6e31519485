#include "base/SeekBoundCheck.h"

#include "base/FileSystem.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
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

// The numbers of a one-line statistics file, as many as it has.
std::vector<uint64_t> Numbers(const std::string& path) {
    std::ifstream in(path);
    std::vector<uint64_t> values;
    uint64_t v;
    while (in >> v) values.push_back(v);
    return values;
}

// A disk's reads from its "stat" (the first field counts completed reads, the ninth the
// requests in flight, writes among them) and, where the kernel has it, "inflight" (reads and
// writes in flight apart), which leaves out the writes.
std::optional<DeviceReads> ReadsOfDisk(const std::string& disk) {
    const std::vector<uint64_t> stat = Numbers(disk + "/stat");
    if (stat.size() < 9) return std::nullopt;
    DeviceReads reads{stat[0], stat[8]};
    const std::vector<uint64_t> inflight = Numbers(disk + "/inflight");
    if (inflight.size() >= 2) reads.InFlight = inflight[0];
    return reads;
}

} // namespace

SeekBoundCheck::SeekBoundCheck(StorageSources sources)
    : sources_(std::move(sources)), mounts_(ReadMountTable(sources_.MountInfo)) {}

bool SeekBoundCheck::IsSeekBound(const std::string& folder) {
    return DeviceOf(folder).SeekBound;
}

std::optional<DeviceReads> SeekBoundCheck::SeekBoundReads(const std::vector<std::string>& folders) {
    DeviceReads sum;
    std::set<std::string> disks;
    for (const auto& folder : folders) {
        const Device& device = DeviceOf(folder);
        if (!device.SeekBound) continue;
        if (device.Disk.empty()) return std::nullopt; // a network file system
        if (!disks.insert(device.Disk).second) continue;
        const std::optional<DeviceReads> reads = ReadsOfDisk(device.Disk);
        if (!reads) return std::nullopt;
        sum.Completed += reads->Completed;
        sum.InFlight += reads->InFlight;
    }
    return sum;
}

const SeekBoundCheck::Device& SeekBoundCheck::DeviceOf(const std::string& folder) {
    static const Device kUnknown;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return kUnknown;
    auto known = known_.find(st.st_dev);
    if (known == known_.end()) known = known_.emplace(st.st_dev, LookUp(st.st_dev, folder)).first;
    return known->second;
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

SeekBoundCheck::Device SeekBoundCheck::LookUp(dev_t dev, const std::string& folder) const {
    const MountEntry* mount = MountOf(dev, folder);
    if (mount && IsNetworkFileSystem(mount->FsType)) return {true, ""};
    // File systems such as btrfs give their files a device number of their own: the disk
    // is the one the mount names.
    if (major(dev) == 0 && mount && mount->Source.rfind("/dev/", 0) == 0) {
        struct stat st;
        if (stat(mount->Source.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return {};
        dev = st.st_rdev;
    }
    if (major(dev) == 0) return {};
    std::string disk = RotationalDisk(dev);
    return {!disk.empty(), std::move(disk)};
}

std::string SeekBoundCheck::RotationalDisk(dev_t dev) const {
    char real[PATH_MAX];
    const std::string link = WithTrailingSlash(sources_.SysRoot) + "dev/block/" +
                             std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    if (!realpath(link.c_str(), real)) return "";
    // A partition has no queue of its own: its disk's is one folder up. The disk's statistics
    // are read too, since every partition's reads move the same heads.
    std::string disk = real;
    std::string flag = FirstWord(disk + "/queue/rotational");
    if (flag.empty()) {
        disk = disk.substr(0, disk.rfind('/'));
        flag = FirstWord(disk + "/queue/rotational");
    }
    return flag == "1" ? disk : "";
}

} // namespace skr

/*
 * Builds the list of mounted volumes with their type, label, serial and space. RefreshDriveList
 * reads the mount table, VolumeMounts drops what is no drive, and ReadVolumeInfo fills each Drive
 * from statvfs, the /dev/disk links and sysfs. DriveSources gives the roots of these lookups. The
 * shared list from GlobalDriveList answers DriveNumber from what was stored, whereas DriveReady
 * and DriveSpace ask the system at each call.
 */
#include "disks/DriveList.h"

#include "base/FileSystem.h"
#include "base/NumberTexts.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace skr {

namespace {

// The limit holds for each query, not for a whole refresh: a volume that does not answer costs
// about 6 seconds there, once in ReadVolumeInfo and once in DriveSpace.
constexpr auto kQueryTimeout = std::chrono::seconds(3);

// statvfs on a helper thread, given up after a timeout: a volume that does not answer (a
// network share whose server is gone) must not hang the program. A hung query's thread is left
// to finish on its own.
bool StatVfs(const std::string& path, struct statvfs& out) {
    struct Result {
        std::promise<bool> Done;
        struct statvfs Sv;
    };
    // Shared by the caller and the thread, so an answer that comes after the timeout is still
    // written to live memory; out must not be handed to the thread for that reason.
    auto r = std::make_shared<Result>();
    std::future<bool> f = r->Done.get_future();
    try {
        std::thread([r, path] { r->Done.set_value(statvfs(path.c_str(), &r->Sv) == 0); }).detach();
    } catch (const std::system_error&) {
        // With no thread to be had, the query runs here without a time limit.
        return statvfs(path.c_str(), &out) == 0;
    }
    // get is reached only when the answer is there, so it cannot block. On a timeout or a failed
    // statvfs, out is left untouched.
    if (f.wait_for(kQueryTimeout) != std::future_status::ready || !f.get()) return false;
    out = r->Sv;
    return true;
}

// Resolves all links, so that two names of one device compare equal; empty when the path does not
// exist.
std::string RealPath(const std::string& p) {
    char buf[PATH_MAX];
    if (!realpath(p.c_str(), buf)) return std::string();
    return buf;
}

// A file that is missing or cannot be read gives an empty string, which the callers take as no
// answer.
std::string ReadFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// udev escapes blanks and other bytes of labels as \xHH.
std::string UnescapeUdev(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // The length is tested first, so the three characters after the backslash exist.
        // "My\x20Disk" becomes "My Disk"; an incomplete sequence is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            r += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's own step this passes the four characters of the escape.
            i += 3;
        } else {
            r += s[i];
        }
    }
    return r;
}

// The device of a mount as a path below DevRoot, or empty when it is no device.
std::string DevicePath(const MountEntry& m, const DriveSources& src) {
    // Only sources below /dev/ count. The 5 is the length of that prefix: with a DevRoot of
    // /tmp/dev, /dev/sda1 becomes /tmp/dev/sda1.
    if (m.Source.rfind("/dev/", 0) != 0) return std::string();
    return WithTrailingSlash(src.DevRoot) + m.Source.substr(5);
}

// The block device number of a mount: of its device file when that is one, else the numbers
// of the mount table (0 for file systems without a device).
dev_t BlockDevice(const MountEntry& m, const DriveSources& src) {
    std::string dev = DevicePath(m, src);
    struct stat st;
    if (!dev.empty() && stat(dev.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) return st.st_rdev;
    if (m.Major != 0) return makedev(m.Major, m.Minor);
    return 0;
}

// The link in a /dev/disk/by-* folder that names the mount's device; its name, or empty.
std::string DiskLinkName(const MountEntry& m, const DriveSources& src, const char* folder) {
    std::string dir = WithTrailingSlash(src.DevRoot) + "disk/" + folder + "/";
    std::string devReal = DevicePath(m, src);
    if (!devReal.empty()) devReal = RealPath(devReal);
    dev_t devNo = BlockDevice(m, src);
    DIR* d = opendir(dir.c_str());
    if (!d) return std::string();
    std::string found;
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string target = RealPath(dir + name);
        if (target.empty()) continue;
        struct stat st;
        // The resolved paths are compared first; the device numbers then catch a device that is
        // reached through another node.
        bool same = !devReal.empty() && target == devReal;
        if (!same && devNo != 0 && stat(target.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
            same = st.st_rdev == devNo;
        if (same) {
            found = name;
            break;
        }
    }
    closedir(d);
    return found;
}

// The sysfs folder of a block device; empty when there is none.
std::string SysBlockFolder(dev_t dev, const DriveSources& src) {
    if (dev == 0) return std::string();
    // Device 8:1 is looked up as dev/block/8:1 below SysRoot. That entry is a link, and resolving
    // it gives the device's own folder, on which the name and parent lookups below depend.
    return RealPath(WithTrailingSlash(src.SysRoot) + "dev/block/" + std::to_string(major(dev)) +
                    ":" + std::to_string(minor(dev)));
}

bool IsOpticalDevice(const std::string& sysFolder) {
    if (sysFolder.empty()) return false;
    // The last part of the path is the kernel's device name, such as sr0.
    std::string base = sysFolder.substr(sysFolder.rfind('/') + 1);
    if (base.rfind("sr", 0) == 0) return true;
    return ReadFirstLine(sysFolder + "/device/type") == "5"; // SCSI type of CD/DVD drives
}

bool IsRemovableDevice(const std::string& sysFolder) {
    if (sysFolder.empty()) return false;
    std::string v = ReadFirstLine(sysFolder + "/removable");
    if (v.empty()) v = ReadFirstLine(sysFolder + "/../removable"); // a partition: its disk
    return v == "1";
}

bool HasDeviceFs(const std::string& t) {
    static const std::set<std::string> local = {
        "ext2", "ext3",     "ext4",    "xfs",     "btrfs",    "vfat",     "msdos", "exfat",
        "ntfs", "ntfs3",    "fuseblk", "f2fs",    "jfs",      "reiserfs", "hfs",   "hfsplus",
        "zfs",  "bcachefs", "udf",     "iso9660", "squashfs", "erofs",    "nilfs2"};
    return local.count(t) != 0;
}

} // namespace

// Finds a drive by its exact mount point, with or without the final slash. The pointer refers into
// the list and ends with the next Clear.
const Drive* DriveList::Find(const std::string& mountPoint) const {
    auto it = index_.find(WithTrailingSlash(mountPoint));
    return it == index_.end() ? nullptr : &drives_[it->second];
}

const Drive* DriveList::DriveOf(const std::string& path) const {
    if (path.empty() || path[0] != '/') return nullptr;
    // The final slash keeps /home2 from matching a drive named /home/. Of several matches the
    // longest name wins: /home/docs belongs to /home/ rather than to /.
    std::string p = WithTrailingSlash(path);
    const Drive* best = nullptr;
    for (const Drive& d : drives_)
        if (p.compare(0, d.Name.size(), d.Name) == 0 &&
            (!best || d.Name.size() > best->Name.size()))
            best = &d;
    return best;
}

void DriveList::Clear() {
    drives_.clear();
    index_.clear();
}

void DriveList::Add(Drive d) {
    // The index must be recorded before push_back, while the size is still the new drive's
    // position and d.Name has not been moved away.
    index_.emplace(d.Name, drives_.size());
    drives_.push_back(std::move(d));
}

DriveList& GlobalDriveList() {
    static DriveList list;
    return list;
}

std::vector<MountEntry> VolumeMounts(const std::vector<MountEntry>& mounts) {
    std::vector<MountEntry> out;
    for (size_t i = 0; i < mounts.size(); ++i) {
        const MountEntry& m = mounts[i];
        if (IsPseudoFileSystem(m.FsType)) continue;
        bool hidden = false; // a later mount on the same point covers this one
        for (size_t k = i + 1; k < mounts.size() && !hidden; ++k)
            hidden = mounts[k].MountPoint == m.MountPoint;
        if (hidden) continue;
        // A file bound over a file (such as a container's /etc/hosts) is no drive, but a
        // folder that cannot be reached right now still is one. Network mounts are not asked:
        // one whose server is gone would not answer.
        std::string point = m.MountPoint;
        // With the slash left on, stat would fail for a file bound over a file, and it would be
        // kept as an unreachable folder. The root "/" stays as it is.
        if (point.size() > 1) point.pop_back();
        struct stat st;
        if (!IsNetworkFileSystem(m.FsType) && stat(point.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            continue;
        out.push_back(m);
    }
    return out;
}

std::string DriveTypeText(uint8_t type) {
    switch (type) {
    case kDriveRemovable:
        return "removable";
    case kDriveFixed:
        return "fixed";
    case kDriveNetwork:
        return "network";
    case kDriveRam:
        return "RAM";
    case kDriveOptical:
        return "DVD/CD-ROM";
    default:
        return "unknown";
    }
}

// The order of the tests matters. Network types are settled before any device lookup, and optical
// comes before removable because CD drives usually report removable media as well.
uint8_t DriveTypeOf(const MountEntry& m, const DriveSources& src) {
    const std::string& t = m.FsType;
    if (IsNetworkFileSystem(t)) return kDriveNetwork;
    if (t == "tmpfs" || t == "ramfs") return kDriveRam;
    std::string sys = SysBlockFolder(BlockDevice(m, src), src);
    if (t == "iso9660" || IsOpticalDevice(sys)) return kDriveOptical;
    if (IsRemovableDevice(sys)) return kDriveRemovable;
    // A known disk file system mounted from a /dev/ source counts as fixed even when sysfs has no
    // folder for its device.
    if (!sys.empty() || (HasDeviceFs(t) && !DevicePath(m, src).empty())) return kDriveFixed;
    return kDriveUnknown;
}

// Looks for parts of the name in any case, so "vfat" and "exfat" both give kFsFat and "ntfs3"
// gives kFsNtfs. A later match replaces an earlier one; a name such as "ext4" stays kFsOther.
uint8_t FileSystemCode(const std::string& name) {
    std::string l;
    for (char c : name) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint8_t code = kFsOther;
    if (l.find("fat") != std::string::npos) code = kFsFat;
    if (l.find("ntfs") != std::string::npos) code = kFsNtfs;
    if (l.find("csfs") != std::string::npos) code = kFsCsfs;
    if (l.find("udf") != std::string::npos) code = kFsUdf;
    return code;
}

// Takes the first eight hex digits and skips hyphens: "1A2B-3C4D" becomes "1a2b:3c4d". A longer
// UUID is cut there without looking at the rest; another character before that point, or too few
// digits, gives an empty string.
std::string SerialFromUuid(const std::string& uuid) {
    std::string hex;
    for (char c : uuid) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c != '-')
            return std::string();
        if (hex.size() == 8) break;
    }
    if (hex.size() < 8) return std::string();
    return hex.substr(0, 4) + ":" + hex.substr(4, 4);
}

void ReadVolumeInfo(const MountEntry& m, Drive& d, const DriveSources& src) {
    d.Name = m.MountPoint;
    d.Device = m.Source;
    struct statvfs sv;
    // Found before the volume is queried, because the failure branch needs it too: an optical
    // drive keeps its type when it does not answer.
    uint8_t type = DriveTypeOf(m, src);
    if (StatVfs(m.MountPoint, sv)) {
        d.VolumeInfoOK = true;
        d.Root = m.MountPoint;
        d.VolumeLabel = TrimBlanks(UnescapeUdev(DiskLinkName(m, src, "by-label")));
        d.Serial = SerialFromUuid(DiskLinkName(m, src, "by-uuid"));
        d.FileSystemName = m.FsType;
        d.FileSystem = FileSystemCode(m.FsType);
        d.DriveType = type;
        d.TypeText = DriveTypeText(type);
        d.ReadOnly = (sv.f_flag & ST_RDONLY) != 0;
    } else {
        d.VolumeInfoOK = false;
        d.Root.clear();
        d.VolumeLabel.clear();
        d.Serial.clear();
        d.FileSystem = kFsOther;
        d.FileSystemName = "unknown";
        // For other drives DriveType and TypeText keep the values d came with.
        if (type == kDriveOptical) {
            d.DriveType = kDriveOptical;
            d.TypeText = DriveTypeText(kDriveOptical);
        }
    }
}

void RefreshDriveList(DriveList& list, const DriveSources& src) {
    // Empties the list first, so pointers from Find and DriveOf must not be kept across a refresh.
    list.Clear();
    std::vector<MountEntry> mounts = VolumeMounts(ReadMountTable(src.MountInfo));
    for (size_t i = 0; i < mounts.size(); ++i) {
        Drive d;
        ReadVolumeInfo(mounts[i], d, src);
        d.DisplayName = d.VolumeLabel.empty() ? d.Name : d.VolumeLabel;
        struct statvfs sv;
        // A volume that has just failed is not asked again here.
        d.Ready = d.VolumeInfoOK && StatVfs(d.Name, sv);
        int64_t available = 0;
        // The result can be ignored: on failure the sizes are set to 0.
        DriveSpace(d.Name, available, d.TotalBytes, d.FreeBytes);
        // The number is the position among the kept mounts, so it can change with the next
        // refresh.
        d.Number = static_cast<int32_t>(i);
        list.Add(std::move(d));
    }
}

// Gives -1 for a relative or empty path and when no listed drive holds it.
int32_t DriveNumber(const std::string& path) {
    const Drive* d = GlobalDriveList().DriveOf(path);
    return d ? d->Number : -1;
}

bool DriveReady(const std::string& path) {
    if (path.empty() || path[0] != '/') return false;
    struct statvfs sv;
    return StatVfs(DriveOfPath(path), sv);
}

bool DriveSpace(const std::string& path, int64_t& available, int64_t& total, int64_t& free) {
    available = total = free = 0;
    struct statvfs sv;
    if (path.empty() || path[0] != '/' || !StatVfs(path, sv)) return false;
    // statvfs counts blocks in units of f_frsize; f_bsize stands in when that is 0. With 4096
    // bytes and 2,621,440 blocks the total is 10,737,418,240 bytes.
    int64_t unit = static_cast<int64_t>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
    // f_bavail is what ordinary users may fill; f_bfree below also counts blocks reserved for
    // root, so free can be larger than available.
    available = static_cast<int64_t>(sv.f_bavail) * unit;
    total = static_cast<int64_t>(sv.f_blocks) * unit;
    free = static_cast<int64_t>(sv.f_bfree) * unit;
    return true;
}

// Low means less than a tenth free: below 50 GB on a 500 GB drive, with exactly 50 GB not yet low.
// A drive whose sizes are unknown (0) is not low, and optical discs are left out.
bool LowOnFreeSpace(const Drive& d) {
    return d.DriveType != kDriveOptical &&
           static_cast<double>(d.TotalBytes) / 100.0 * 10.0 > static_cast<double>(d.FreeBytes);
}

} // namespace skr

// The mounted volumes of this system, read from /proc/self/mountinfo.
#pragma once

#include <string>
#include <vector>

namespace skr {

struct MountEntry {
    std::string MountPoint; // with trailing "/"
    std::string FsType;
    std::string Source; // device or remote share
    unsigned Major = 0, Minor = 0;
};

// Every mount of the process, in the order the kernel lists them.
std::vector<MountEntry> ReadMountTable(const std::string& mountinfoPath = "/proc/self/mountinfo");

// File systems that hold no user files (proc, sysfs, cgroup, ...): never walked, never listed.
bool IsPseudoFileSystem(const std::string& fsType);

// File systems whose files lie on another machine (nfs, cifs, sshfs, ...).
bool IsNetworkFileSystem(const std::string& fsType);

// The mount point holding `path` (longest matching mount point), "/" when none matches.
std::string MountPointOf(const std::string& path, const std::vector<MountEntry>& mounts);

// Mount points of pseudo file systems, each with trailing "/", for the walker to skip.
std::vector<std::string> PseudoMountPoints(const std::vector<MountEntry>& mounts);

} // namespace skr

/*
 * Reads the kernel's mount list into entries and answers questions about them. Each line is split
 * at blanks first and its names are unescaped afterwards; the mount points then get a trailing
 * "/", on which the prefix comparison in MountPointOf relies. The two type tests compare whole
 * names against fixed sets.
 */
#include "base/MountTable.h"

#include "base/FileSystem.h"
#include <fstream>
#include <set>
#include <sstream>

namespace skr {

namespace {
// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // Three characters must follow the backslash; a shorter or non-octal sequence is copied as
        // it stands. "\040" gives 4 * 8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size()) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 3; ++k) {
                char c = s[i + k];
                if (c < '0' || c > '7') ok = false;
                v = v * 8 + (c - '0');
            }
            if (ok) {
                r += static_cast<char>(v);
                i += 3;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

} // namespace

std::vector<MountEntry> ReadMountTable(const std::string& mountinfoPath) {
    std::vector<MountEntry> out;
    std::ifstream in(mountinfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string id, parent, majmin, root, mnt;
        if (!(ls >> id >> parent >> majmin >> root >> mnt)) continue;
        std::string tok;
        // A varying number of optional fields ends at a lone "-", and the type and source come
        // after it. Without a "-" this loop uses up the line, the next read fails and the line is
        // skipped.
        while (ls >> tok && tok != "-") {
        }
        MountEntry e;
        if (!(ls >> e.FsType)) continue;
        ls >> e.Source;
        // Unescaping has to wait until the line is split, or a blank in a folder name would end
        // the field early.
        e.MountPoint = WithTrailingSlash(Unescape(mnt));
        e.Source = Unescape(e.Source);
        auto colon = majmin.find(':');
        if (colon != std::string::npos) {
            // "8:1" gives major 8 and minor 1.
            e.Major = static_cast<unsigned>(std::stoul(majmin.substr(0, colon)));
            e.Minor = static_cast<unsigned>(std::stoul(majmin.substr(colon + 1)));
        }
        out.push_back(std::move(e));
    }
    return out;
}

bool IsPseudoFileSystem(const std::string& t) {
    static const std::set<std::string> pseudo = {
        "proc",     "sysfs",           "cgroup",     "cgroup2",   "devpts",
        "tracefs",  "debugfs",         "securityfs", "pstore",    "bpf",
        "configfs", "fusectl",         "mqueue",     "hugetlbfs", "binfmt_misc",
        "autofs",   "rpc_pipefs",      "nsfs",       "efivarfs",  "selinuxfs",
        "devtmpfs", "fuse.gvfsd-fuse", "fuse.portal"};
    return pseudo.count(t) != 0;
}

bool IsNetworkFileSystem(const std::string& t) {
    static const std::set<std::string> net = {
        "nfs",        "nfs4",        "cifs",        "smb3",     "smbfs",          "sshfs",
        "fuse.sshfs", "ceph",        "afs",         "9p",       "fuse.glusterfs", "glusterfs",
        "davfs",      "fuse.davfs2", "fuse.rclone", "fuse.s3fs"};
    return net.count(t) != 0;
}

// Both sides end with "/", so a mount at "/mnt/a/" holds "/mnt/a" itself but not "/mnt/ab". The
// longest match wins because mounts nest: a file below "/mnt/a/" also matches "/mnt/".
std::string MountPointOf(const std::string& path, const std::vector<MountEntry>& mounts) {
    std::string p = WithTrailingSlash(path);
    std::string best = "/";
    for (const auto& m : mounts)
        if (p.compare(0, m.MountPoint.size(), m.MountPoint) == 0 &&
            m.MountPoint.size() > best.size())
            best = m.MountPoint;
    return best;
}

std::vector<std::string> PseudoMountPoints(const std::vector<MountEntry>& mounts) {
    std::vector<std::string> r;
    for (const auto& m : mounts)
        if (IsPseudoFileSystem(m.FsType)) r.push_back(m.MountPoint);
    return r;
}

} // namespace skr

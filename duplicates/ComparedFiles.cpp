/*
 * Opens and identifies files by device and inode, refusing whatever is not a regular file. Both
 * functions look at the entry itself without following a link at the last step.
 */
#include "duplicates/ComparedFiles.h"

#include "base/FullIo.h"
#include "base/PathAt.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace skr {

size_t FileIdentityHash::operator()(const FileIdentity& id) const {
    size_t h = std::hash<uint64_t>()(static_cast<uint64_t>(id.Ino));
    h ^= std::hash<uint64_t>()(static_cast<uint64_t>(id.Dev)) + 0x9e3779b97f4a7c15ULL + (h << 6) +
         (h >> 2);
    // Entries of one archive share device and inode, so the entry name is what spreads them over
    // the buckets.
    if (!id.Entry.empty()) h ^= std::hash<std::string>()(id.Entry) + (h << 6) + (h >> 2);
    return h;
}

int OpenRegularFile(const std::string& path, struct stat& st) {
    struct stat lst;
    PathAt at(path);
    if (fstatat(at.Dir(), at.Name(), &lst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(lst.st_mode))
        return -1;
    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the file's place since the look
    // above.
    int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The entry may have been replaced between the look and the open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != lst.st_dev ||
        st.st_ino != lst.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IdentityOf(const std::string& path, FileIdentity& out) {
    struct stat st;
    if (path.empty()) return false;
    PathAt at(path);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.Dev = st.st_dev;
    out.Ino = st.st_ino;
    // A caller may reuse `out`, so an entry name left from an earlier archive must go.
    out.Entry.clear();
    return true;
}

} // namespace skr

#include "results/FileSharer.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/PathAt.h"
#include "base/PendingFile.h"
#include "base/UniqueFd.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace skr {

namespace {

constexpr size_t kCompareBlock = 1 << 20;
// Folders kept open during a run (each a descriptor).
constexpr size_t kOpenFolders = 256;
// The bytes one in-place sharing call asks the kernel to compare and share: a point to stop at
// between them, and within what file systems take in one call.
constexpr int64_t kDedupeBlock = 16 << 20;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Opens a regular file, `name` in the folder open as `folder`, without following a link and
// checks it against the search: size, time and, where known, device and inode.
ShareResult OpenAsFound(const SharedFile& f, int folder, const char* name, UniqueFd& out,
                        struct stat& st) {
    struct stat lst;
    if (fstatat(folder, name, &lst, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ShareResult::Missing : ShareResult::Failed;
    if (!S_ISREG(lst.st_mode)) return ShareResult::Changed;
    out.Reset(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!out.Valid())
        return errno == ENOENT                     ? ShareResult::Missing
               : errno == EACCES || errno == EPERM ? ShareResult::Unreadable
                                                   : ShareResult::Failed;
    if (fstat(out.Get(), &st) != 0) return ShareResult::Failed;
    if (!S_ISREG(st.st_mode) || st.st_dev != lst.st_dev || st.st_ino != lst.st_ino)
        return ShareResult::Changed;
    if (static_cast<int64_t>(st.st_size) != f.Size) return ShareResult::Changed;
    if (DateTimeToMs(FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)) !=
        DateTimeToMs(f.Modified))
        return ShareResult::Changed;
    if (f.HaveIdentity && (st.st_dev != f.Dev || st.st_ino != f.Ino)) return ShareResult::Changed;
    return ShareResult::Replaced;
}

// Whether an open file is still as it was when `before` was taken: a write or a change of its
// attributes moves its change time.
bool Unchanged(int fd, const struct stat& before) {
    struct stat now;
    return fstat(fd, &now) == 0 && now.st_size == before.st_size &&
           SameTime(now.st_mtim, before.st_mtim) && SameTime(now.st_ctim, before.st_ctim);
}

// Whether `name` in the folder open as `folder` still holds the open file, unchanged.
bool NameHolds(int folder, const char* name, int fd, const struct stat& before) {
    struct stat now;
    return fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == before.st_dev &&
           now.st_ino == before.st_ino && Unchanged(fd, before);
}

// The bytes of a file's own blocks, not shared with another file: what goes when its last
// name does. Where the file system cannot tell, every allocated block counts.
int64_t UnsharedBytes(int fd, const struct stat& st) {
    const int64_t allocated = static_cast<int64_t>(st.st_blocks) * 512;
    constexpr unsigned kExtents = 32;
    std::vector<uint8_t> buf(sizeof(struct fiemap) + kExtents * sizeof(struct fiemap_extent));
    auto* map = reinterpret_cast<struct fiemap*>(buf.data());
    int64_t unshared = 0;
    uint64_t start = 0;
    while (true) {
        std::memset(buf.data(), 0, buf.size());
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_extent_count = kExtents;
        if (ioctl(fd, FS_IOC_FIEMAP, map) != 0) return allocated;
        if (map->fm_mapped_extents == 0) break;
        bool last = false;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const struct fiemap_extent& e = map->fm_extents[i];
            if (!(e.fe_flags & FIEMAP_EXTENT_SHARED)) unshared += static_cast<int64_t>(e.fe_length);
            start = e.fe_logical + e.fe_length;
            if (e.fe_flags & FIEMAP_EXTENT_LAST) last = true;
        }
        if (last || map->fm_mapped_extents < kExtents) break;
    }
    return std::min(unshared, allocated);
}

// Clone errors: a file system that cannot clone these two files, or something else.
ShareResult CloneError(int e) {
    if (e == EXDEV) return ShareResult::OtherFileSystem;
    if (e == ENOSPC || e == EDQUOT || e == EIO) return ShareResult::Failed;
    return ShareResult::CloneRefused;
}

ShareResult LinkError(int e) {
    if (e == EMLINK) return ShareResult::TooManyLinks;
    if (e == EXDEV) return ShareResult::OtherFileSystem;
    if (e == EROFS || e == EACCES || e == EPERM) return ShareResult::ReadOnlyFolder;
    return ShareResult::Failed;
}

} // namespace

const char* ShareResultText(ShareResult r) {
    switch (r) {
    case ShareResult::Replaced:
        return "replaced";
    case ShareResult::AlreadyShared:
        return "already shares the kept file's data";
    case ShareResult::InArchive:
        return "inside an archive";
    case ShareResult::NotWhole:
        return "path too long for the list";
    case ShareResult::Missing:
        return "no longer there";
    case ShareResult::Changed:
        return "changed since the search";
    case ShareResult::Unreadable:
        return "cannot be read";
    case ShareResult::OtherFileSystem:
        return "on another file system than the kept file";
    case ShareResult::ReadOnlyTarget:
        return "read-only file";
    case ShareResult::ReadOnlyFolder:
        return "read-only folder";
    case ShareResult::CloneRefused:
        return "the file system cannot clone it";
    case ShareResult::TooManyLinks:
        return "the kept file has too many hard links";
    case ShareResult::OwnerNotKept:
        return "its owner cannot be kept";
    case ShareResult::Failed:
        return "input/output error";
    case ShareResult::Stopped:
        return "stopped";
    }
    return "";
}

bool IsShareError(ShareResult r) {
    return r != ShareResult::Replaced && r != ShareResult::AlreadyShared &&
           r != ShareResult::InArchive && r != ShareResult::Stopped;
}

bool TakeIdentity(SharedFile& file) {
    struct stat st;
    PathAt at(file.Path);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    file.Dev = st.st_dev;
    file.Ino = st.st_ino;
    file.HaveIdentity = true;
    return true;
}

FileSharer::FileSharer()
    : a_(std::make_unique<char[]>(kCompareBlock)), b_(std::make_unique<char[]>(kCompareBlock)) {}

FileSharer::~FileSharer() {
    CloseKept();
}

void FileSharer::CloseKept() {
    kept_.Reset();
    keptPath_.clear();
    keptRead_ = false;
}

ShareResult FileSharer::OpenKept(const SharedFile& kept) {
    // The kept file of the last target stays open: it is checked unchanged after each
    // comparison, and what is linked or cloned is this very file.
    if (kept_.Valid() && keptPath_ == kept.Path) return ShareResult::Replaced;
    CloseKept();
    PathAt at(kept.Path);
    if (ShareResult r = OpenAsFound(kept, at.Dir(), at.Name(), kept_, keptStat_);
        r != ShareResult::Replaced) {
        kept_.Reset();
        return r;
    }
    keptPath_ = kept.Path;
    return ShareResult::Replaced;
}

int FileSharer::FolderFd(const std::string& folder) {
    auto it = folders_.find(folder);
    if (it != folders_.end()) return it->second.Get();
    // A run over very many folders keeps only the latest ones open.
    if (folders_.size() >= kOpenFolders) folders_.clear();
    PathAt at(folder);
    UniqueFd fd(openat(at.Dir(), at.Name(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) return -1;
    return folders_.emplace(folder, std::move(fd)).first->second.Get();
}

bool FileSharer::FolderWritable(const std::string& folder, int fd) {
    auto it = writable_.find(folder);
    if (it != writable_.end()) return it->second;
    bool ok = false;
    struct statvfs vfs;
    struct stat st;
    if ((fstatvfs(fd, &vfs) != 0 || !(vfs.f_flag & ST_RDONLY)) && fstat(fd, &st) == 0 &&
        S_ISDIR(st.st_mode))
        // A folder its owner may not write is read-only also for a user (root) whom the
        // permissions do not hold back.
        ok = (st.st_mode & S_IWUSR) && faccessat(fd, ".", W_OK | X_OK, 0) == 0;
    return writable_[folder] = ok;
}

ShareResult FileSharer::CompareContent(int target, int64_t size, const WorkPump& pump) {
    const bool oneBlock = size <= static_cast<int64_t>(kCompareBlock);
    for (int64_t off = 0; off < size;) {
        if (pump && pump()) return ShareResult::Stopped;
        size_t n = static_cast<size_t>(std::min<int64_t>(kCompareBlock, size - off));
        bool kept = oneBlock && keptRead_;
        if (!kept) {
            keptRead_ = false;
            if (!ReadFullAt(kept_.Get(), a_.get(), n, off)) return ShareResult::Changed;
            keptRead_ = oneBlock;
        }
        // Shorter than its size, or unreadable now.
        if (!ReadFullAt(target, b_.get(), n, off)) return ShareResult::Changed;
        if (std::memcmp(a_.get(), b_.get(), n) != 0) return ShareResult::Changed;
        off += static_cast<int64_t>(n);
    }
    // A file that grew or changed while it was read is caught by its size and change time,
    // checked before it is replaced.
    return ShareResult::Replaced;
}

ShareResult FileSharer::ShareInPlace(int target, const struct stat& ts, int64_t size,
                                     const WorkPump& pump) {
    // The request and its one destination, as the kernel reads them: one after the other.
    alignas(struct file_dedupe_range) unsigned char
        buf[sizeof(struct file_dedupe_range) + sizeof(struct file_dedupe_range_info)];
    auto* range = reinterpret_cast<struct file_dedupe_range*>(buf);
    struct file_dedupe_range_info& info = range->info[0];
    for (int64_t off = 0; off < size;) {
        if (pump && pump()) return ShareResult::Stopped; // what is shared so far is equal data
        std::memset(buf, 0, sizeof buf);
        range->src_offset = static_cast<uint64_t>(off);
        range->src_length = static_cast<uint64_t>(std::min(kDedupeBlock, size - off));
        range->dest_count = 1;
        info.dest_fd = target;
        info.dest_offset = static_cast<uint64_t>(off);
        int e = 0;
        if (ioctl(kept_.Get(), FIDEDUPERANGE, range) != 0)
            e = errno;
        else if (info.status < 0)
            e = -info.status;
        else if (info.status == FILE_DEDUPE_RANGE_DIFFERS)
            return ShareResult::Changed;
        else if (info.bytes_deduped == 0)
            return ShareResult::Failed;
        if (e != 0) {
            if (e == ENOSPC || e == EDQUOT || e == EIO || e == ENOMEM) return ShareResult::Failed;
            if (e == EXDEV) return ShareResult::OtherFileSystem;
            // A file system without it says so for every file: ask it no more.
            if (e == EOPNOTSUPP || e == ENOTTY || e == EINVAL) noDedupe_.insert(ts.st_dev);
            // The new-file clone handles this file (and says why it cannot, if so).
            if (off == 0) return ShareResult::CloneRefused;
            return ShareResult::Failed;
        }
        off += static_cast<int64_t>(info.bytes_deduped);
    }
    return ShareResult::Replaced;
}

bool FileSharer::CopyExtendedAttributes(int from, int to) {
    ssize_t n = flistxattr(from, nullptr, 0);
    if (n <= 0) return n == 0 || errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(n));
    n = flistxattr(from, names.data(), names.size());
    if (n < 0) return false;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + n; name += std::strlen(name) + 1) {
        ssize_t v = fgetxattr(from, name, nullptr, 0);
        if (v < 0) return false;
        value.resize(static_cast<size_t>(v));
        v = fgetxattr(from, name, value.data(), value.size());
        if (v < 0) return false;
        if (fsetxattr(to, name, value.data(), static_cast<size_t>(v), 0) != 0 &&
            std::strncmp(name, "security.", 9) != 0) // the system's own labels are its business
            return false;
    }
    return true;
}

ShareOutcome FileSharer::Share(const SharedFile& kept, const SharedFile& target, ShareMethod method,
                               bool dryRun, const WorkPump& pump) {
    ShareOutcome out;
    auto result = [&out](ShareResult r) {
        out.Result = r;
        if (r != ShareResult::Replaced) out.Gained = 0;
        return out;
    };
    UniqueFd t;
    struct stat ts;
    if (ShareResult r = OpenKept(kept); r != ShareResult::Replaced) return result(r);
    // The target is reached through its folder, open once for all of its files: each step
    // looks up one name, not the whole path.
    const std::string folder = FolderOf(target.Path);
    const int dir = FolderFd(folder);
    if (dir < 0)
        return result(errno == ENOENT || errno == ENOTDIR ? ShareResult::Missing
                      : errno == EACCES                   ? ShareResult::Unreadable
                                                          : ShareResult::Failed);
    const char* name = target.Path.c_str() + target.Path.find_last_of('/') + 1;
    if (ShareResult r = OpenAsFound(target, dir, name, t, ts); r != ShareResult::Replaced)
        return result(r);
    const struct stat& ks = keptStat_;
    if (ks.st_dev != ts.st_dev) return result(ShareResult::OtherFileSystem);
    if (ks.st_ino == ts.st_ino) return result(ShareResult::AlreadyShared);
    if (!(ts.st_mode & S_IWUSR)) return result(ShareResult::ReadOnlyTarget);
    if (!FolderWritable(folder, dir)) return result(ShareResult::ReadOnlyFolder);

    // A clone made in place: the kernel compares the two files and shares the blocks of equal
    // ranges, so the target stays the very file it was, with its own owner, permissions, times
    // and attributes, and its name never holds anything but its content.
    if (method == ShareMethod::Clone && !dryRun && target.Size > 0 && !noDedupe_.count(ts.st_dev)) {
        const int64_t unshared = ts.st_nlink == 1 ? UnsharedBytes(t.Get(), ts) : 0;
        ShareResult r = ShareInPlace(t.Get(), ts, target.Size, pump);
        if (r != ShareResult::CloneRefused) {
            if (r == ShareResult::Replaced) {
                out.Gained = unshared;
                out.Dev = ts.st_dev;
                out.Ino = ts.st_ino;
            }
            return result(r);
        }
        // Otherwise the file system offers cloning but not sharing in place: a new file.
    }
    if (ShareResult r = CompareContent(t.Get(), target.Size, pump); r != ShareResult::Replaced)
        return result(r);
    if (!Unchanged(kept_.Get(), ks)) return result(ShareResult::Changed);
    if (dryRun && !Unchanged(t.Get(), ts)) return result(ShareResult::Changed);
    // A name that goes frees its data only when it was the file's last one.
    out.Gained = ts.st_nlink == 1 ? UnsharedBytes(t.Get(), ts) : 0;

    if (method == ShareMethod::HardLink) {
        if (dryRun) return result(ShareResult::Replaced);
        // The kept file's own inode (the one just compared) gets a new name beside the target,
        // which then takes the target's place in one step, if the target is still the file
        // that was compared.
        std::string temp = LinkUnderTempNameAt(kept_.Get(), dir);
        if (temp.empty()) return result(LinkError(errno));
        // Linking and renaming change the kept file's change time, nothing else of it.
        struct Restat {
            FileSharer& s;
            ~Restat() { fstat(s.kept_.Get(), &s.keptStat_); }
        } restat{*this};
        if (!NameHolds(dir, name, t.Get(), ts)) {
            unlinkat(dir, temp.c_str(), 0);
            return result(ShareResult::Changed);
        }
        if (renameat(dir, temp.c_str(), dir, name) != 0) {
            int e = errno;
            unlinkat(dir, temp.c_str(), 0);
            return result(LinkError(e));
        }
        out.Dev = ks.st_dev;
        out.Ino = ks.st_ino;
        return result(ShareResult::Replaced);
    }

    // A clone: a new unnamed file in the target's folder whose blocks are the kept file's,
    // with the target's owner, permissions and times; a dry run tries the clone too and
    // throws it away.
    PendingFile clone;
    if (!clone.Open(folder, 0600)) return result(LinkError(errno));
    if (ioctl(clone.Fd(), FICLONE, kept_.Get()) != 0) return result(CloneError(errno));
    if (dryRun) return result(ShareResult::Replaced);
    struct stat cs;
    if (fstat(clone.Fd(), &cs) != 0) return result(ShareResult::Failed);
    if ((cs.st_uid != ts.st_uid || cs.st_gid != ts.st_gid) &&
        fchown(clone.Fd(), ts.st_uid, ts.st_gid) != 0)
        return result(ShareResult::OwnerNotKept);
    // After the owner: changing it clears the set-user-ID and set-group-ID bits.
    if (fchmod(clone.Fd(), ts.st_mode & 07777) != 0) return result(ShareResult::Failed);
    if (!CopyExtendedAttributes(t.Get(), clone.Fd())) return result(ShareResult::Failed);
    struct timespec times[2] = {ts.st_atim, ts.st_mtim};
    if (futimens(clone.Fd(), times) != 0) return result(ShareResult::Failed);
    if (!NameHolds(dir, name, t.Get(), ts)) return result(ShareResult::Changed);
    if (!clone.Commit(target.Path, true)) return result(LinkError(errno));
    out.Dev = cs.st_dev;
    out.Ino = cs.st_ino;
    return result(ShareResult::Replaced);
}

} // namespace skr

#include "disks/FolderEmptier.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace skr {

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Entry {
    std::string Name;
    struct stat St;
};

// The entries of an open folder ("." and ".." left out), each with its own (link) status.
std::vector<Entry> ListFolder(int dirFd) {
    std::vector<Entry> out;
    int dup = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return out;
    DIR* d = fdopendir(dup);
    if (!d) {
        close(dup);
        return out;
    }
    while (struct dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        Entry en{name, {}};
        if (fstatat(dirFd, name.c_str(), &en.St, AT_SYMLINK_NOFOLLOW) == 0)
            out.push_back(std::move(en));
    }
    closedir(d);
    return out;
}

// Opens a subfolder without following a link, and only when it is still the folder that was
// listed (not swapped for another in the meantime) on the same file system.
int OpenSubfolder(int dirFd, const Entry& e, dev_t device) {
    if (!S_ISDIR(e.St.st_mode) || e.St.st_dev != device) return -1;
    int fd = openat(dirFd, e.Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_dev != e.St.st_dev || st.st_ino != e.St.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

// The files this process holds open, so that emptying never pulls a live file (a record list's
// spill file) from under it.
std::set<FileId> OpenFilesOfThisProcess() {
    std::set<FileId> ids;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return ids;
    int own = dirfd(d);
    while (struct dirent* e = readdir(d)) {
        char* end = nullptr;
        long fd = std::strtol(e->d_name, &end, 10);
        if (!end || *end != '\0' || fd == own) continue;
        struct stat st;
        if (fstat(static_cast<int>(fd), &st) == 0 && S_ISREG(st.st_mode))
            ids.insert({st.st_dev, st.st_ino});
    }
    closedir(d);
    return ids;
}

bool UnlinkEntry(int dirFd, const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        if (unlinkat(dirFd, name.c_str(), 0) == 0) return true;
        if (errno == ENOENT) return false;
    }
    return false;
}

std::string NoTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

bool IsUsableRoot(const std::string& folder) {
    return !folder.empty() && folder[0] == '/' && NoTrailingSlash(folder) != "/";
}

int64_t SizeBelow(int dirFd, dev_t device, bool recursive, const std::atomic<bool>* stop) {
    int64_t sum = 0;
    for (const Entry& e : ListFolder(dirFd)) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        if (!S_ISDIR(e.St.st_mode)) {
            sum += static_cast<int64_t>(e.St.st_size);
        } else if (recursive) {
            int fd = OpenSubfolder(dirFd, e, device);
            if (fd < 0) continue;
            sum += SizeBelow(fd, device, true, stop);
            close(fd);
        }
    }
    return sum;
}

// Removes everything below an open folder; true when it is empty afterwards.
bool RemoveBelow(int dirFd, dev_t device) {
    bool all = true;
    for (const Entry& e : ListFolder(dirFd)) {
        if (!S_ISDIR(e.St.st_mode)) {
            all = UnlinkEntry(dirFd, e.Name) && all;
            continue;
        }
        int fd = OpenSubfolder(dirFd, e, device);
        if (fd < 0) { // another file system mounted here, or gone
            all = false;
            continue;
        }
        bool empty = RemoveBelow(fd, device);
        close(fd);
        all = empty && unlinkat(dirFd, e.Name.c_str(), AT_REMOVEDIR) == 0 && all;
    }
    return all;
}

} // namespace

struct FolderEmptier::Walk {
    dev_t Device;
    std::set<FileId> Kept;      // folders never removed: the starting and the work folder
    std::set<FileId> OpenFiles; // files never deleted
    int64_t LimitMs;
};

FolderEmptier::FolderEmptier(const std::string& folder, double dateLimit, bool useDateLimit)
    : RootFolder(WithTrailingSlash(folder)), UseDateLimit(useDateLimit), DateLimit(dateLimit) {}

bool FolderEmptier::DeleteAll() {
    DeletedCount = 0;
    DeletedSize = 0;
    LastParent.clear();
    if (!IsUsableRoot(RootFolder)) return false;
    // The starting folder itself may be reached through a link: it is the folder the caller
    // named. Below it nothing is followed.
    int fd = open(RootFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    Walk w{st.st_dev, {{st.st_dev, st.st_ino}}, OpenFilesOfThisProcess(), DateTimeToMs(DateLimit)};
    struct stat ws;
    if (stat(WorkFolder().c_str(), &ws) == 0) w.Kept.insert({ws.st_dev, ws.st_ino});
    bool ok = CleanFolder(w, fd, RootFolder);
    close(fd);
    return ok;
}

bool FolderEmptier::CleanFolder(Walk& w, int dirFd, const std::string& folder) {
    if (!LastParent.empty() && WithTrailingSlash(folder) == WithTrailingSlash(LastParent))
        return false;
    std::vector<Entry> entries = ListFolder(dirFd);
    // Files first.
    for (const Entry& e : entries) {
        if (S_ISDIR(e.St.st_mode)) continue;
        if (!S_ISREG(e.St.st_mode) && !S_ISLNK(e.St.st_mode)) continue; // sockets, FIFOs, devices
        if (w.OpenFiles.count({e.St.st_dev, e.St.st_ino})) continue;
        if (UseDateLimit) {
            double modified = FileTimeToDateTime(e.St.st_mtim.tv_sec, e.St.st_mtim.tv_nsec);
            if (DateTimeToMs(modified) > w.LimitMs) continue;
        }
        if (UnlinkEntry(dirFd, e.Name)) {
            ++DeletedCount;
            DeletedSize += static_cast<int64_t>(e.St.st_size);
        }
    }
    // Then the subfolders, each removed when it was emptied.
    for (const Entry& e : entries) {
        int fd = OpenSubfolder(dirFd, e, w.Device);
        if (fd < 0) continue;
        LastParent = folder;
        bool cleaned = CleanFolder(w, fd, folder + e.Name + "/");
        close(fd);
        if (cleaned && !w.Kept.count({e.St.st_dev, e.St.st_ino}))
            unlinkat(dirFd, e.Name.c_str(), AT_REMOVEDIR); // stays when not empty
    }
    return true;
}

EmptyResult EmptyFolder(const std::string& folder, bool useDateLimit, double dateLimit) {
    FolderEmptier d(folder, dateLimit, useDateLimit);
    d.DeleteAll();
    return {d.DeletedCount, d.DeletedSize};
}

int64_t FolderSize(const std::string& folder, bool recursive, const std::atomic<bool>* stop) {
    if (folder.empty()) return 0;
    int fd = open(WithTrailingSlash(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    int64_t size = fstat(fd, &st) == 0 ? SizeBelow(fd, st.st_dev, recursive, stop) : 0;
    close(fd);
    return size;
}

bool DeleteFolderTree(const std::string& folder) {
    if (!IsUsableRoot(folder)) return false;
    std::string path = NoTrailingSlash(folder);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0; // a link or a file: itself
    // Never the work folder, nor a folder that holds it.
    char real[PATH_MAX], work[PATH_MAX];
    if (realpath(path.c_str(), real) && realpath(WorkFolder().c_str(), work)) {
        std::string r = WithTrailingSlash(real), wf = WithTrailingSlash(work);
        if (wf.compare(0, r.size(), r) == 0) return false;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat fst;
    bool empty = fstat(fd, &fst) == 0 && fst.st_ino == st.st_ino && RemoveBelow(fd, fst.st_dev);
    close(fd);
    return empty && rmdir(path.c_str()) == 0;
}

} // namespace skr

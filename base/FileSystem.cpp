#include "base/FileSystem.h"

#include "base/PathAt.h"

#include "base/MountTable.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace skr {

namespace {
std::mutex gWorkMutex;
std::string gWorkFolder;
// A fresh private work folder this process made (when "SKRTmp-<uid>" was refused), held open
// for the process's life so that another run's clean-up sees it in use; removed at the end.
std::string gOwnPrivateFolder;
int gOwnPrivateFd = -1;

std::string EnvFolder(const char* var, const std::string& fallback) {
    const char* v = std::getenv(var);
    if (v && *v) return WithTrailingSlash(v);
    return fallback;
}

std::string HomeFolder() {
    const char* h = std::getenv("HOME");
    if (h && *h) return WithTrailingSlash(h);
    struct passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir) return WithTrailingSlash(pw->pw_dir);
    return "/tmp/";
}

// A folder that is a real directory (not a link), owned by us and closed to others.
bool IsPrivateFolder(std::string f) {
    // Without the trailing "/", lstat looks at a link itself instead of what it points to.
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    struct stat st;
    if (lstat(f.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(f.c_str(), 0700) != 0) return false;
    return true;
}
} // namespace

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t s = path.find_last_of('/');
    if (s == std::string::npos) return ".";
    return s == 0 ? "/" : path.substr(0, s);
}

std::string SystemTempFolder() {
    return EnvFolder("TMPDIR", "/tmp/");
}
std::string CacheFolder() {
    return EnvFolder("XDG_CACHE_HOME", HomeFolder() + ".cache/");
}
std::string ConfigFolder() {
    return EnvFolder("XDG_CONFIG_HOME", HomeFolder() + ".config/");
}
std::string ProcFolder() {
    return "/proc/";
}
std::string SysFolder() {
    return "/sys/";
}

std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string p(buf, static_cast<size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

std::string ProgramFilesFolder(ProgramFiles kind) {
    return ProgramFilesFolder(kind, ProgramFolder());
}

std::string ProgramFilesFolder(ProgramFiles kind, const std::string& programFolder) {
    std::string exe = WithTrailingSlash(programFolder);
    constexpr std::string_view bin = "/bin/";
    if (exe.ends_with(bin)) {
        std::string prefix = exe.substr(0, exe.size() - bin.size() + 1);
        std::string folder =
            prefix + (kind == ProgramFiles::Libraries ? "lib/seekraft/" : "share/seekraft/");
        struct stat st;
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    }
    return exe;
}

std::string ProgramExclusionFolder(const std::string& programFolder) {
    std::string f = ProgramFilesFolder(ProgramFiles::Libraries, programFolder);
    return f.ends_with("/bin/") ? std::string() : f;
}

namespace {
// The folder in which the work folders are made: $TMPDIR, or /var/tmp/.
std::string WorkFolderBase() {
    std::string base = EnvFolder("TMPDIR", "/var/tmp/");
    // A $TMPDIR that names no folder is not made (a wrong value would make folders anywhere).
    struct stat st;
    if (stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) base = "/var/tmp/";
    return base;
}

std::string PrivateFolderPrefix() {
    return "SKRTmp-" + std::to_string(getuid()) + "-";
}
} // namespace

std::string DefaultWorkFolder() {
    std::string base = WorkFolderBase();
    std::string folder = base + "SKRTmp-" + std::to_string(getuid()) + "/";
    mkdir(folder.c_str(), 0700);
    if (IsPrivateFolder(folder)) return folder;
    // Someone else owns the name: take a fresh private folder instead (one per process, held
    // open while it lives, removed at its end or by a later run's clean-up).
    {
        std::lock_guard<std::mutex> lock(gWorkMutex);
        if (!gOwnPrivateFolder.empty()) return gOwnPrivateFolder;
    }
    std::string tmpl = base + PrivateFolderPrefix() + "XXXXXX";
    if (!mkdtemp(tmpl.data())) return base;
    std::lock_guard<std::mutex> lock(gWorkMutex);
    gOwnPrivateFolder = WithTrailingSlash(tmpl);
    gOwnPrivateFd = open(tmpl.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return gOwnPrivateFolder;
}

std::string WorkFolder() {
    std::lock_guard<std::mutex> lock(gWorkMutex);
    if (gWorkFolder.empty()) gWorkFolder = DefaultWorkFolder();
    return gWorkFolder;
}

void SetWorkFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gWorkMutex);
    gWorkFolder = WithTrailingSlash(folder);
}

std::string ChooseWorkFolder(const std::string& tempPathSetting) {
    std::string chosen;
    if (!tempPathSetting.empty() && IsFolderWritable(tempPathSetting))
        chosen = WithTrailingSlash(tempPathSetting);
    else
        chosen = DefaultWorkFolder();
    SetWorkFolder(chosen);
    return chosen;
}

bool IsFolderWritable(const std::string& folder) {
    std::string tmpl = WithTrailingSlash(folder) + "SKRXXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    close(fd);
    unlink(tmpl.c_str());
    return true;
}

std::string NewTempFileName(int* fd) {
    const std::string work = WorkFolder();
    std::string tmpl = work + "SKRXXXXXX";
    int f = mkstemp(tmpl.data());
    if (f < 0 && errno == ENOENT) {
        // The work folder went while the program ran (a cleaner of old temporary files, say):
        // it is made again, private, where its parent still is.
        std::string folder = work;
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        if (mkdir(folder.c_str(), 0700) == 0 || IsPrivateFolder(folder)) {
            tmpl = work + "SKRXXXXXX";
            f = mkstemp(tmpl.data());
        } else {
            errno = ENOENT;
        }
    }
    if (f < 0) return std::string();
    if (fd)
        *fd = f;
    else
        close(f);
    return tmpl;
}

namespace {
using FileId = std::pair<dev_t, ino_t>;

// Names the program gives its temporary files and folders: "SKR" and the six characters of
// mkstemp, alone or with a suffix ("SKRxxxxxx-report.txt", "SKRsortxxxxxx").
bool IsTempName(const char* n) {
    if (std::strncmp(n, "SKR", 3) != 0) return false;
    const char* tag = std::strncmp(n, "SKRsort", 7) == 0 ? n + 7 : n + 3;
    for (int i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(tag[i]))) return false;
    return tag[6] == 0 || tag[6] == '-';
}

// Every file and folder that a process of this user holds open now.
std::set<FileId> OpenFiles() {
    std::set<FileId> ids;
    DIR* proc = opendir("/proc");
    if (!proc) return ids;
    while (struct dirent* p = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(p->d_name[0]))) continue;
        std::string fdDir = std::string("/proc/") + p->d_name + "/fd";
        DIR* fds = opendir(fdDir.c_str());
        if (!fds) continue; // another user's process, or one that has just ended
        while (struct dirent* f = readdir(fds)) {
            if (f->d_name[0] == '.') continue;
            struct stat st;
            if (fstatat(dirfd(fds), f->d_name, &st, 0) == 0) ids.insert({st.st_dev, st.st_ino});
        }
        closedir(fds);
    }
    closedir(proc);
    return ids;
}

// A file written in the last seconds may belong to a run between two steps (a document just
// turned into text, not yet opened for the search): it is left for a later start.
bool RecentlyWritten(const struct stat& st) {
    return st.st_mtime > time(nullptr) - 5;
}

// Whether a folder (entered without following links) or anything in it is open or was written
// in the last seconds; fills the entries to remove, deepest first.
bool FolderInUse(int parent, const char* name, const std::set<FileId>& open, std::string rel,
                 std::vector<std::pair<std::string, bool>>& remove, bool own) {
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != getuid() ||
        (!own && (open.count({st.st_dev, st.st_ino}) || RecentlyWritten(st)))) {
        close(fd);
        return true;
    }
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return true;
    }
    bool used = false;
    while (struct dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        struct stat es;
        if (fstatat(dirfd(d), e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        std::string child = rel + "/" + e->d_name;
        if (S_ISDIR(es.st_mode)) {
            used = FolderInUse(dirfd(d), e->d_name, open, child, remove, own);
        } else {
            used = !own && (open.count({es.st_dev, es.st_ino}) != 0 || RecentlyWritten(es));
            if (!used) remove.push_back({child, false});
        }
        if (used) break;
    }
    closedir(d);
    if (!used) remove.push_back({rel, true});
    return used;
}
} // namespace

namespace {
// Removes the leftovers in one work folder (see RemoveLeftoverTempFiles); `open` is filled
// on first need. The empty "arch/" goes too.
// With `own`, the folder is this process's own and everything of the program's in it goes.
int CleanWorkFolder(const std::string& work, std::optional<std::set<FileId>>& open,
                    bool own = false) {
    int wfd = ::open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (wfd < 0) return 0;
    // The names first: in the usual case there is nothing, and no process need be looked at.
    std::vector<std::string> files;
    if (DIR* d = fdopendir(dup(wfd))) {
        while (struct dirent* e = readdir(d))
            if (IsTempName(e->d_name)) files.push_back(e->d_name);
        closedir(d);
    }
    std::vector<std::string> folders;
    int afd = openat(wfd, "arch", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (afd >= 0) {
        if (DIR* d = fdopendir(dup(afd))) {
            while (struct dirent* e = readdir(d))
                if (IsTempName(e->d_name)) folders.push_back(e->d_name);
            closedir(d);
        }
    }
    int removed = 0;
    if (!files.empty() || !folders.empty()) {
        if (!open) open = OpenFiles();
        for (const auto& n : files) {
            struct stat st;
            if (fstatat(wfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(st.st_mode) || st.st_uid != getuid()) continue;
            if (!own && (open->count({st.st_dev, st.st_ino}) || RecentlyWritten(st)))
                continue; // a running search's file
            if (unlinkat(wfd, n.c_str(), 0) == 0) ++removed;
        }
        for (const auto& n : folders) {
            std::vector<std::pair<std::string, bool>> remove;
            if (FolderInUse(afd, n.c_str(), *open, n, remove, own)) continue;
            for (const auto& [rel, folder] : remove)
                unlinkat(afd, rel.c_str(), folder ? AT_REMOVEDIR : 0);
            ++removed;
        }
    }
    if (afd >= 0) close(afd);
    unlinkat(wfd, "arch", AT_REMOVEDIR); // only when nothing is left in it
    close(wfd);
    return removed;
}
} // namespace

int RemoveLeftoverTempFiles() {
    const std::string work = WorkFolder();
    std::optional<std::set<FileId>> open;
    int removed = CleanWorkFolder(work, open);
    // The private work folders of earlier runs (made when "SKRTmp-<uid>" was refused) that no
    // live process holds: their leftovers go, and the folder with them once it is empty.
    const std::string base = WorkFolderBase(), prefix = PrivateFolderPrefix();
    DIR* d = opendir(base.c_str());
    if (!d) return removed;
    std::vector<std::string> earlier;
    while (struct dirent* e = readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0 &&
            std::strlen(e->d_name) == prefix.size() + 6 && base + e->d_name + "/" != work)
            earlier.push_back(e->d_name);
    closedir(d);
    for (const auto& name : earlier) {
        struct stat st;
        std::string folder = base + name;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
            (st.st_mode & 077) != 0)
            continue;
        if (!open) open = OpenFiles();
        if (open->count({st.st_dev, st.st_ino})) continue; // its process still runs
        removed += CleanWorkFolder(folder + "/", open);
        if (rmdir(folder.c_str()) == 0) ++removed;
    }
    return removed;
}

void EndWorkFolder() {
    std::string own;
    int fd;
    {
        std::lock_guard<std::mutex> lock(gWorkMutex);
        own.swap(gOwnPrivateFolder);
        fd = gOwnPrivateFd;
        gOwnPrivateFd = -1;
    }
    const std::string work = WorkFolder();
    if (own.empty() || own != work) {
        rmdir((work + "arch").c_str()); // only when empty
        if (fd >= 0) close(fd);
        return;
    }
    // The run's own folder: what is left in it is its own (no other process uses it).
    if (fd >= 0) close(fd);
    std::optional<std::set<FileId>> none = std::set<FileId>();
    CleanWorkFolder(own, none, true);
    rmdir(own.c_str());
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    PathAt f(from), t(to);
    if (renameat2(f.Dir(), f.Name(), t.Dir(), t.Name(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot rename without replacing: a new hard link fails on an existing
    // name just the same; folders, which cannot be linked, are checked first.
    struct stat st;
    if (fstatat(f.Dir(), f.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(st.st_mode)) {
        if (linkat(f.Dir(), f.Name(), t.Dir(), t.Name(), 0) != 0) return false;
        if (unlinkat(f.Dir(), f.Name(), 0) != 0) {
            int e = errno;
            unlinkat(t.Dir(), t.Name(), 0);
            errno = e;
            return false;
        }
        return true;
    }
    struct stat ts;
    if (fstatat(t.Dir(), t.Name(), &ts, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(f.Dir(), f.Name(), t.Dir(), t.Name()) == 0;
}

mode_t ProcessUmask() {
    // The kernel says it in the process's status; setting and restoring it would race with
    // files other threads make meanwhile.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[128];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
    PathAt f(from), t(to);
    return renameat(f.Dir(), f.Name(), t.Dir(), t.Name()) == 0;
}

bool ForceDeleteFile(const std::string& path) {
    if (path.empty() || path == "/") return false;
    PathAt at(path);
    for (int i = 0; i < 3; ++i)
        if (unlinkat(at.Dir(), at.Name(), 0) == 0) return true;
    return false;
}

void CloseInBackground(int fd) {
    if (fd < 0) return;
    try {
        std::thread([fd] { close(fd); }).detach();
    } catch (const std::system_error&) {
        close(fd);
    }
}

int64_t FreeSpaceOfPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return -1;
    struct statvfs sv;
    if (statvfs(path.c_str(), &sv) != 0) return -1;
    return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

std::string DriveOfPath(const std::string& path) {
    return MountPointOf(path, ReadMountTable());
}

int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    PathAt at(path);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool UseOwnDescriptorTable() {
#ifdef SEEKRAFT_TSAN
    return false; // the thread checker keeps one table per process: it would see false races
#else
    // The table is copied, and the copies of everything above the standard streams closed in
    // it; the other threads' descriptors stay as they are. The standard streams are then put on
    // /dev/null in the copy only.
    if (syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_UNSHARE) != 0) return false;
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        if (null > 2) close(null);
    }
    return true;
#endif
}

} // namespace skr

/*
 * Finds the program's folders (temporary, cache, configuration, program and work folder) from the
 * environment and from /proc, and answers small questions about files and volumes. The folder
 * functions give paths ending in "/", so callers append file names directly. The work folder is
 * the one shared state: ChooseWorkFolder or SetWorkFolder stores it, or the first WorkFolder call
 * picks the default, and NewTempFileName creates its files there. Failures come back as values,
 * such as -1, false or an empty string, not as messages.
 */
#include "disks/FileSystem.h"

#include "disks/MountTable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace skr {

namespace {
// Guards gWorkFolder, where an empty string means that no folder has been chosen yet.
std::mutex gWorkMutex;
std::string gWorkFolder;

// A variable set to an empty text counts as unset. The fallback is returned as it stands, so it
// must already end in "/".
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
    // Any group or other permission bit is taken away: 0755 & 077 gives 055, so the mode becomes
    // 0700. The owner was checked before, as chmod needs ownership.
    if ((st.st_mode & 077) != 0 && chmod(f.c_str(), 0700) != 0) return false;
    return true;
}
} // namespace

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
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
std::string WindowsFolder() {
    return "/proc/";
}
std::string SystemFolder() {
    return "/sys/";
}

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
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
        // Keeps the "/" before "bin": "/usr/bin/" has 9 characters, 9 - 5 + 1 = 5, which leaves
        // "/usr/".
        std::string prefix = exe.substr(0, exe.size() - bin.size() + 1);
        std::string folder =
            prefix + (kind == ProgramFiles::Libraries ? "lib/seekraft/" : "share/seekraft/");
        struct stat st;
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    }
    return exe;
}

std::string DefaultWorkFolder() {
    std::string base = EnvFolder("TMPDIR", "/var/tmp/");
    std::string folder = base + "SKRTmp-" + std::to_string(getuid()) + "/";
    // An existing folder is no error here; IsPrivateFolder below decides whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        // The parents may be missing: make them, then the folder.
        for (size_t i = 1; i < folder.size(); ++i)
            if (folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
    }
    if (IsPrivateFolder(folder)) return folder;
    // Someone else owns the name: take a fresh private folder instead.
    std::string tmpl = base + "SKRTmp-" + std::to_string(getuid()) + "-XXXXXX";
    // mkdtemp needs the X's at the very end and replaces them in place, so the "/" is added only
    // afterwards.
    if (mkdtemp(tmpl.data())) return WithTrailingSlash(tmpl);
    return base;
}

std::string WorkFolder() {
    std::lock_guard<std::mutex> lock(gWorkMutex);
    // Chosen under the lock, so that threads asking first at the same time get the same folder.
    // DefaultWorkFolder must not call WorkFolder, as the mutex is not recursive.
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

// Tries it by creating and removing a uniquely named file, which also catches a missing folder or
// a read-only mount.
bool IsFolderWritable(const std::string& folder) {
    std::string tmpl = WithTrailingSlash(folder) + "SKRXXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    close(fd);
    unlink(tmpl.c_str());
    return true;
}

// With `fd` the caller gets the open descriptor and must close it; without it only the empty file
// remains. On failure the name is empty and *fd is untouched.
std::string NewTempFileName(int* fd) {
    std::string tmpl = WorkFolder() + "SKRXXXXXX";
    int f = mkstemp(tmpl.data());
    if (f < 0) return std::string();
    if (fd)
        *fd = f;
    else
        close(f);
    return tmpl;
}

bool ForceDeleteFile(const std::string& path) {
    if (path.empty() || path == "/") return false;
    for (int i = 0; i < 3; ++i)
        if (unlink(path.c_str()) == 0) return true;
    return false;
}

// Takes over the descriptor. A close can block, for example on a network file system, so a
// detached thread does it; when no thread can be started, the caller waits after all.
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
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000.
    return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

std::string DriveOfPath(const std::string& path) {
    return MountPointOf(path, ReadMountTable());
}

// For a symbolic link this is the size of the link itself, not of its target.
int64_t FileSizeOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

} // namespace skr

#include "results/Trash.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/PathAt.h"
#include "base/PendingFile.h"
#include "base/TextSlots.h"
#include "results/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace skr {

namespace {

std::string Parent(const std::string& path) {
    size_t s = path.find_last_of('/');
    if (s == std::string::npos || s == 0) return "/";
    return path.substr(0, s);
}

// Whether a folder (not a link) exists or could be made with mode 0700, owned by this user.
bool PrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// files/ and info/ inside a trash folder.
bool TrashReady(const std::string& trash) {
    return PrivateFolder(trash) && PrivateFolder(trash + "/files") &&
           PrivateFolder(trash + "/info");
}

// The top folder of the volume holding `path`: the highest ancestor on the same device.
std::string TopFolder(const std::string& path, dev_t dev) {
    std::string top = Parent(path);
    while (top != "/") {
        std::string up = Parent(top);
        struct stat st;
        PathAt at(up);
        if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != dev) break;
        top = up;
    }
    return top;
}

std::string DeletionDate() {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return buf;
}

std::string NameOf(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// Moves `path` into `trash`: the info file is made first, whole, under a name no other entry
// has (written out of sight and linked without replacing, so that a kill never leaves a torn
// one), then the entry is renamed beside it; on failure neither is left.
bool MoveInto(const std::string& trash, const std::string& path, const std::string& infoPath) {
    std::string base = NameOf(path);
    // Names of the trash are kept well below the file system's limit with ".trashinfo".
    base.resize(Utf8CutLength(base, 200));
    const std::string text = "[Trash Info]\nPath=" + TrashInfoPathText(infoPath) +
                             "\nDeletionDate=" + DeletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        std::string name = n == 1 ? base : base + "." + std::to_string(n);
        std::string info = trash + "/info/" + name + ".trashinfo";
        PendingFile file;
        if (!file.Open(trash + "/info", 0600)) return false;
        if (!WriteFull(file.Fd(), text.data(), text.size()) || fsync(file.Fd()) != 0) return false;
        if (!file.Commit(info, false)) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (RenameNoReplace(path, trash + "/files/" + name)) return true;
        int e = errno;
        unlink(info.c_str());
        if (e != EEXIST) return false; // an entry of that name without info: try the next name
    }
    return false;
}

FreedesktopTrash gOwnTrash;
ITrash* gTrash = nullptr;

} // namespace

std::string HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return WithTrailingSlash(data) + "Trash/";
    const char* home = std::getenv("HOME");
    std::string h = home && home[0] == '/' ? home : "/root";
    return WithTrailingSlash(h) + ".local/share/Trash/";
}

std::string TrashInfoPathText(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool FreedesktopTrash::MoveToTrash(const std::string& rawPath) {
    std::string path = rawPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path[0] != '/' || path == "/") return false;
    struct stat st;
    PathAt at(path); // a path of any length
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;

    // The home trash, when it lies on the entry's volume.
    std::string home = HomeTrashFolder();
    std::string homeNoSlash = home.substr(0, home.size() - 1);
    std::string probe = homeNoSlash;
    struct stat ht;
    while (lstat(probe.c_str(), &ht) != 0 && probe != "/") probe = Parent(probe);
    if (ht.st_dev == st.st_dev) {
        if (!MakeFolders(Parent(homeNoSlash)) || !TrashReady(homeNoSlash)) return false;
        if (!MoveInto(homeNoSlash, path, path)) return false;
        last_ = home;
        return true;
    }

    // The trash of the entry's own volume; info paths are relative to its top folder.
    std::string top = TopFolder(path, st.st_dev);
    std::string rel = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
    std::string uid = std::to_string(geteuid());
    std::string shared = (top == "/" ? std::string() : top) + "/.Trash";
    struct stat sh;
    if (lstat(shared.c_str(), &sh) == 0 && S_ISDIR(sh.st_mode) && (sh.st_mode & S_ISVTX)) {
        std::string mine = shared + "/" + uid;
        if (TrashReady(mine) && MoveInto(mine, path, rel)) {
            last_ = mine + "/";
            return true;
        }
    }
    std::string own = (top == "/" ? std::string() : top) + "/.Trash-" + uid;
    if (!TrashReady(own) || !MoveInto(own, path, rel)) return false;
    last_ = own + "/";
    return true;
}

ITrash& Trash() {
    return gTrash ? *gTrash : gOwnTrash;
}

void SetTrash(ITrash* trash) {
    gTrash = trash;
}

} // namespace skr

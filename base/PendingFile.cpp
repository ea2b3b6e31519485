#include "base/PendingFile.h"

#include "base/FileSystem.h"
#include "base/PathAt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {
// An unnamed file is named through its /proc link; without /proc it cannot be, so it is not
// made.
bool CanNameUnnamed() {
    static const bool ok = access("/proc/self/fd", X_OK) == 0;
    return ok;
}

std::string ProcLink(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Links `fd` as `prefix` (a folder and "/", or nothing) and a fresh hidden name, relative to
// `folderFd`.
std::string LinkAsTempName(int fd, int folderFd, const std::string& prefix) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The names need not be secret (the link fails on a name taken), only unlikely to meet.
    thread_local std::mt19937 names{std::random_device{}()};
    std::string link = ProcLink(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + ".skr-";
        uint32_t v = static_cast<uint32_t>(names());
        for (int i = 0; i < 6; ++i, v /= 36) name.push_back(digits[v % 36]);
        // A whole path may be too long for one call; a name in an open folder never is.
        std::optional<PathAt> at;
        if (folderFd == AT_FDCWD) at.emplace(name);
        if (linkat(AT_FDCWD, link.c_str(), at ? at->Dir() : folderFd,
                   at ? at->Name() : name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST) break;
    }
    return {};
}

} // namespace

std::string LinkUnderTempName(int fd, const std::string& folder) {
    return LinkAsTempName(fd, AT_FDCWD, folder + "/");
}

std::string LinkUnderTempNameAt(int fd, int folderFd) {
    return LinkAsTempName(fd, folderFd, "");
}

bool PendingFile::Open(const std::string& folder, mode_t mode) {
    Discard();
    folder_ = folder.empty() ? "." : folder;
    if (CanNameUnnamed()) {
        PathAt at(folder_);
        fd_ = openat(at.Dir(), at.Name(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd_ >= 0) return true;
        // Only a file system without unnamed files falls back; other errors are the answer.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    std::string name = folder_ + "/.skr-XXXXXX";
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return false;
    temp_ = std::move(name);
    // mkostemp makes the file 0600: give it the mode asked for, as open would.
    fchmod(fd_, mode & ~ProcessUmask());
    return true;
}

bool PendingFile::CloseFile() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
}

bool PendingFile::Commit(const std::string& target, bool replace) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Undoes what is left after a failure, keeping the failure's errno.
    auto fail = [](auto&& undo) {
        int e = errno;
        undo();
        errno = e;
        return false;
    };
    if (temp_.empty()) {
        if (!replace) {
            // Linking fails on an existing name: exactly "never replace".
            PathAt at(target);
            if (linkat(AT_FDCWD, ProcLink(fd_).c_str(), at.Dir(), at.Name(), AT_SYMLINK_FOLLOW) !=
                0)
                return fail([&] { CloseFile(); });
            // A write that failed late (a network file system reports it at the close).
            if (!CloseFile()) return fail([&] { unlinkat(at.Dir(), at.Name(), 0); });
            return true;
        }
        // Replacing goes through a name of its own, so that the rename swaps in one step.
        temp_ = LinkUnderTempName(fd_, folder_);
        if (temp_.empty()) return fail([&] { CloseFile(); });
    }
    if (!CloseFile()) return fail([&] { Discard(); });
    bool ok = replace ? RenameReplacing(temp_, target) : RenameNoReplace(temp_, target);
    if (!ok) fail([&] { ForceDeleteFile(temp_); });
    temp_.clear();
    return ok;
}

void PendingFile::Discard() {
    if (fd_ >= 0) CloseFile();
    if (!temp_.empty()) ForceDeleteFile(temp_);
    temp_.clear();
}

} // namespace skr

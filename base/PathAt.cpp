#include "base/PathAt.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace skr {

PathAt::PathAt(const std::string& path) : dir_(AT_FDCWD) {
    if (path.size() < PATH_MAX) {
        name_ = path;
        return;
    }
    // A trailing "/" stays with the name; folders are opened up to the last "/" that leaves
    // at most PATH_MAX - 1 bytes per call, without following a link at their end.
    size_t pos = 0, end = path.size();
    while (end > pos && path[end - 1] == '/') --end;
    while (end - pos >= PATH_MAX) {
        size_t cut = path.rfind('/', pos + PATH_MAX - 2);
        if (cut == std::string::npos || cut < pos) {
            if (own_) close(dir_);
            own_ = false;
            dir_ = -1;
            errno = ENAMETOOLONG; // one name longer than any file system allows
            return;
        }
        const std::string part = path.substr(pos, cut + 1 - pos);
        const int fd = openat(dir_, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int saved = errno;
        if (own_) close(dir_);
        dir_ = fd;
        own_ = fd >= 0;
        if (fd < 0) {
            errno = saved;
            return;
        }
        pos = cut + 1;
    }
    name_ = path.substr(pos);
}

PathAt::~PathAt() {
    if (own_) close(dir_);
}

} // namespace skr

// PathAt: a path of any length as a folder descriptor and a name relative to it. The calls that
// take a whole path refuse one of PATH_MAX (4,096) bytes or more; such a path is reached by
// opening its folders a stretch at a time, as the walk reaches them, and naming the rest
// relative to the last one. A shorter path costs nothing: AT_FDCWD and the path itself.
//
//     PathAt at(path);
//     int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_CLOEXEC);
#pragma once

#include <string>

namespace skr {

class PathAt {
public:
    explicit PathAt(const std::string& path);
    ~PathAt();
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;

    // The folder descriptor and the name for the *at calls. When a folder on the way could not
    // be opened, Dir() is -1 and errno tells why, so every call on it fails with EBADF.
    int Dir() const { return dir_; }
    const char* Name() const { return name_.c_str(); }

private:
    int dir_;
    bool own_ = false;
    std::string name_;
};

} // namespace skr

// A file system that can clone, for the tests of copy-on-write clones: an XFS image made with
// reflink on a loop device, mounted on a fresh folder for the test's lifetime. Mounted() is
// false where mkfs.xfs is missing or mounting is refused (the tests then skip, saying why).
#pragma once

#include "tests/support/TestSupport.h"

#include <string>

namespace skr::rtest {

// Whether the file system of `folder` makes copy-on-write clones (a probe with FICLONE).
bool CanClone(const std::string& folder);

class ReflinkVolume {
public:
    ReflinkVolume();
    ~ReflinkVolume();
    ReflinkVolume(const ReflinkVolume&) = delete;
    ReflinkVolume& operator=(const ReflinkVolume&) = delete;
    bool Mounted() const { return mounted_; }
    // Why it is not mounted.
    const std::string& Refusal() const { return refusal_; }
    const std::string& Path() const { return path_; } // with trailing "/"
    // Blocks in use on the volume, in bytes (statvfs).
    int64_t UsedBytes() const;

private:
    test::TempDir dir_;
    std::string path_;
    std::string refusal_;
    bool mounted_ = false;
};

} // namespace skr::rtest

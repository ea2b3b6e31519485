#include "tests/results/ReflinkFixture.h"

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace skr::rtest {

ReflinkVolume::ReflinkVolume() {
    if (!test::HaveTool("mkfs.xfs")) {
        refusal_ = "mkfs.xfs is not installed (xfsprogs)";
        return;
    }
    // The image is sparse: of its 300 MB (the smallest XFS that mkfs makes) only what the file
    // system writes takes space.
    const std::string image = dir_.Path() + "xfs.img";
    path_ = dir_.Folder("mnt");
    std::string err;
    if (test::Run("truncate -s 300M " + test::ShellQuote(image) + " && mkfs.xfs -q -m reflink=1 " +
                      test::ShellQuote(image),
                  nullptr, &err) != 0) {
        refusal_ = "mkfs.xfs failed: " + err;
        return;
    }
    if (test::Run("mount -o loop " + test::ShellQuote(image) + " " + test::ShellQuote(path_),
                  nullptr, &err) != 0) {
        refusal_ = "mounting an XFS image is refused here: " + err;
        return;
    }
    mounted_ = true;
}

ReflinkVolume::~ReflinkVolume() {
    if (mounted_) test::Run("umount " + test::ShellQuote(path_));
}

int64_t ReflinkVolume::UsedBytes() const {
    struct statvfs v;
    if (statvfs(path_.c_str(), &v) != 0) return -1;
    return static_cast<int64_t>(v.f_blocks - v.f_bfree) * static_cast<int64_t>(v.f_frsize);
}

} // namespace skr::rtest

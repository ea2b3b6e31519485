/*
 * Builds an XFS volume inside an image file and probes whether a folder's file system can clone.
 * The constructor goes step by step, and the first step that fails stores its reason in refusal_
 * and leaves mounted_ false.
 */
#include "tests/results/ReflinkFixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace skr::rtest {

bool CanClone(const std::string& folder) {
    std::string a = folder + "/.clone-probe-a", b = folder + "/.clone-probe-b";
    int fa = open(a.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int fb = open(b.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The ioctl is made on the target and takes the source as its argument. A failure in any step
    // counts as "cannot clone".
    bool ok = fa >= 0 && fb >= 0 && write(fa, "probe", 5) == 5 && ioctl(fb, FICLONE, fa) == 0;
    if (fa >= 0) close(fa);
    if (fb >= 0) close(fb);
    unlink(a.c_str());
    unlink(b.c_str());
    return ok;
}

ReflinkVolume::ReflinkVolume() {
    if (!test::HaveTool("mkfs.xfs")) {
        refusal_ = "mkfs.xfs not found on PATH (Debian's xfsprogs, in /usr/sbin)";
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
    // This body runs before dir_ is destroyed, so the volume is unmounted before its mount folder
    // goes.
    if (mounted_) test::Run("umount " + test::ShellQuote(path_));
}

int64_t ReflinkVolume::UsedBytes() const {
    struct statvfs v;
    if (statvfs(path_.c_str(), &v) != 0) return -1;
    // Block counts are in units of f_frsize, not f_bsize.
    return static_cast<int64_t>(v.f_blocks - v.f_bfree) * static_cast<int64_t>(v.f_frsize);
}

} // namespace skr::rtest

/*
 * Moves exactly the requested number of bytes or reports failure, repeating the system call
 * because one call may transfer less than asked.
 */
#include "base/FullIo.h"

#include <cerrno>
#include <unistd.h>

namespace skr {

namespace {
// at: from `offset`, otherwise from the descriptor's own position.
bool ReadLoop(int fd, void* buf, size_t n, bool at, int64_t offset) {
    auto* p = static_cast<uint8_t*>(buf);
    while (n > 0) {
        ssize_t r = at ? pread(fd, p, n, offset) : read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        // The end of the file came before n bytes; errno 0 lets the caller tell this from a read
        // error.
        if (r == 0) {
            errno = 0;
            return false;
        }
        p += r;
        n -= static_cast<size_t>(r);
        // With 10 bytes wanted at 100, a read of 4 leaves 6 to fetch at 104.
        offset += r;
    }
    return true;
}

// A failure part-way leaves the earlier bytes written.
bool WriteLoop(int fd, const void* buf, size_t n, bool at, int64_t offset) {
    auto* p = static_cast<const uint8_t*>(buf);
    while (n > 0) {
        ssize_t w = at ? pwrite(fd, p, n, offset) : write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        // Without this exit, a call that writes nothing would be repeated endlessly.
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}
} // namespace

bool ReadFull(int fd, void* buf, size_t n) {
    return ReadLoop(fd, buf, n, false, 0);
}
bool ReadFullAt(int fd, void* buf, size_t n, int64_t offset) {
    return ReadLoop(fd, buf, n, true, offset);
}
bool WriteFull(int fd, const void* buf, size_t n) {
    return WriteLoop(fd, buf, n, false, 0);
}
bool WriteFullAt(int fd, const void* buf, size_t n, int64_t offset) {
    return WriteLoop(fd, buf, n, true, offset);
}

} // namespace skr

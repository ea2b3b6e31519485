// Reading the files that a duplicate search compares: only regular files, never through a
// symbolic link at the last step, never a device, FIFO or socket; whole reads only; and the
// identity of a file (device and inode) so that two paths of one file are never taken for two
// copies.
#pragma once

#include "base/FullIo.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace skr {

// Device and inode of a file; for a file inside an archive those of the archive with the
// entry's name.
struct FileIdentity {
    dev_t Dev = 0;
    ino_t Ino = 0;
    std::string Entry;
    bool operator==(const FileIdentity& o) const {
        return Dev == o.Dev && Ino == o.Ino && Entry == o.Entry;
    }
};
struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const;
};

// Opens a path for reading when it is a regular file: the entry itself is looked at first
// (a link, device, FIFO or socket is never opened), opened without following a link and
// without blocking, and checked to be the same regular file. -1 otherwise; `st` gets its
// status.
int OpenRegularFile(const std::string& path, struct stat& st);

// The identity of a regular file at a path (not following a link); false when it is none.
bool IdentityOf(const std::string& path, FileIdentity& out);

// Reads exactly `n` bytes (over short reads); false on an error or an early end of the file.

} // namespace skr

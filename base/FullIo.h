// Whole reads and writes: the loops over short transfers and EINTR that every file user needs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skr {

// Exactly `n` bytes; false on an error, or at the end of the file with errno 0.
bool ReadFull(int fd, void* buf, size_t n);
bool ReadFullAt(int fd, void* buf, size_t n, int64_t offset);
// All `n` bytes; false on an error, or on a write that makes no progress (errno ENOSPC then).
bool WriteFull(int fd, const void* buf, size_t n);
bool WriteFullAt(int fd, const void* buf, size_t n, int64_t offset);

} // namespace skr

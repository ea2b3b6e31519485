// The two compare buffers of a duplicate search (one allocation, halves A and B) and the
// free physical memory they are sized from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace skr {

// Available physical memory in bytes ("MemAvailable"); 0 when unknown.
int64_t AvailablePhysicalMemory();
// Tests set a fixed value; a negative value goes back to the real one.
void SetAvailableMemoryOverride(int64_t bytes);

// Helper threads that read files for a comparison beside the calling thread: at most one per
// `perHelper` items of `work`, at most one fewer than the processors the process may use, and
// at most four, since the kernel's work for each file read (page cache look-ups, copies,
// faults) scales poorly past that and slows every reader when the machine is busy.
unsigned ReaderThreads(int64_t work, int64_t perHelper = 1);

struct CompareBuffers {
    std::unique_ptr<uint8_t[]> Buffer; // buffer A
    uint8_t* Buffer2 = nullptr;        // buffer B, the middle of the allocation
    int64_t HalfSize = 0;              // bytes in each of A and B

    bool Allocated() const { return Buffer != nullptr; }
    // 10 percent of the free physical memory, kept between 100 KiB and 200 MiB; when refused,
    // half of it, then half again. Shows "Cannot allocate buffers for csame." when all three
    // fail. `allocate` stands in for the allocation (tests).
    bool Alloc();
    bool Alloc(int64_t available, const std::function<uint8_t*(int64_t)>& allocate);
};

} // namespace skr

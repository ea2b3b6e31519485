/*
 * Sizes and allocates the pair of compare buffers from the memory the kernel reports as available,
 * and limits how many threads help with reading. A fixed memory figure set through the override
 * replaces the reading of /proc/meminfo.
 */
#include "duplicates/CompareBuffers.h"

#include "base/UsableCores.h"
#include "frontend/CoreUi.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace skr {

namespace {
std::atomic<int64_t> gMemoryOverride{-1};
}

unsigned ReaderThreads(int64_t work, int64_t perHelper) {
    constexpr int64_t kMaxReaders = 4;
    const int64_t cores = static_cast<int64_t>(UsableCores());
    // With 8 usable cores, 40 items and 16 per helper this is min(4, 7, 2) = 2; on a single core
    // it is 0, so the calling thread reads alone.
    return static_cast<unsigned>(std::max<int64_t>(
        0, std::min({kMaxReaders, cores - 1, work / std::max<int64_t>(1, perHelper)})));
}

void SetAvailableMemoryOverride(int64_t bytes) {
    gMemoryOverride = bytes;
}

int64_t AvailablePhysicalMemory() {
    int64_t o = gMemoryOverride;
    if (o >= 0) return o;
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f) return 0;
    char line[256];
    int64_t kb = -1;
    while (std::fgets(line, sizeof line, f)) {
        long long v;
        if (std::sscanf(line, "MemAvailable: %lld kB", &v) == 1) {
            kb = v;
            break;
        }
    }
    std::fclose(f);
    return kb < 0 ? 0 : kb * 1024;
}

bool CompareBuffers::Alloc() {
    return Alloc(AvailablePhysicalMemory(),
                 [](int64_t s) { return new (std::nothrow) uint8_t[static_cast<size_t>(s)]; });
}

bool CompareBuffers::Alloc(int64_t available, const std::function<uint8_t*(int64_t)>& allocate) {
    int64_t s = (available / 100) * 10;
    if (s > 209715200) s = 209715200;
    if (s < 102400) s = 102400;
    uint8_t* p = nullptr;
    for (int tries = 0; tries < 3 && !p; ++tries) {
        // The lower limit holds only for the first try: 102400 bytes refused twice becomes 25600,
        // which leaves 12800 for each half.
        if (tries > 0) s /= 2;
        p = allocate(s);
    }
    if (!p) {
        Ui().Messages->ErrorMsg(Msg::NoCompareBuffers);
        return false;
    }
    Buffer.reset(p);
    HalfSize = s / 2;
    Buffer2 = p + HalfSize;
    return true;
}

} // namespace skr

#include "engine/SearchContext.h"

#include "disks/FileSystem.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skr {

TOptionsRec& Options() {
    static TOptionsRec options = DefaultOptions(ProgramFilesFolder(ProgramFiles::Libraries));
    return options;
}

TWalkLists& WalkLists() {
    static TWalkLists lists;
    return lists;
}

void TuneMemoryAllocator() {
#if defined(__GLIBC__)
    // Only address space is set aside: pages are taken when first written.
    mallopt(M_TOP_PAD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

EngineTuning& Tuning() {
    static EngineTuning tuning;
    return tuning;
}

std::mutex& ProgressLock() {
    static std::mutex lock;
    return lock;
}

} // namespace skr

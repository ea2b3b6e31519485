// Process-wide state that every search reads and none changes while it runs: the options
// record, the walk lists built from the page before the search, and the tuning values.
#pragma once

#include "records/SearchRecords.h"

#include <cstdint>
#include <mutex>

namespace skr {

// Tuning values of the engine, filled from the settings at start-up.
struct EngineTuning {
    int64_t ItemsInMem = 5000;        // records a result list keeps in memory
    int MaxThreads = 5;               // folder lists walked at once when grouped by drive
    int MaxFolderThreads = 4;         // folder lists walked at once when made per folder
    bool MTByPhysical = true;         // group folder lists by drive
    int64_t SortWarningSize = 300000; // ask before sorting lists larger than this
    bool OptimizeSearchList = true;   // drop walk folders that lie inside an earlier one
    // Helper threads that read folders ahead of the walks of a search, all its workers
    // together (-1: by the number of processors, 0: none). Each walk keeps its order; only
    // the reading is spread.
    int ReadAheadThreads = -1;
    // Helper threads that search files of a text search while its walk goes on (-1: by the
    // number of processors, 0: none). The found list keeps the walk's order.
    int TextThreads = -1;
    // What one archive entry may expand to when it is extracted: at most MaxEntryBytes, and,
    // beyond ExpansionFloor bytes, at most MaxExpansionRatio bytes per byte of the archive
    // file (a small archive that expands to gigabytes is a decompression bomb).
    int64_t MaxEntryBytes = int64_t(16384) << 20;
    int64_t MaxExpansionRatio = 100;
    int64_t ExpansionFloor = 64 << 20;
};

OptionsRecord& Options();
WalkListSet& WalkLists();
EngineTuning& Tuning();

// The lock under which searches hand found files to the progress window.
std::mutex& ProgressLock();

} // namespace skr

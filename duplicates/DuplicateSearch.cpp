/*
 * Runs the duplicate search: Go readies the buffers and starts the walk, and SearchDone then runs
 * the comparison to its end within the same call. A stop sets Stopped under workerLock_, so it
 * either reaches an existing Worker or is seen when SearchDone makes one.
 */
#include "duplicates/DuplicateSearch.h"

#include "base/Messages.h"
#include "duplicates/ContentComparer.h"
#include "duplicates/DuplicateComparison.h"
#include "frontend/CoreUi.h"
#include "search/ParallelSearch.h"
#include "settings/SearchContext.h"

namespace skr {

DuplicateSearch::DuplicateSearch(bool simplePage, const ExtendedCriteria* ext,
                                 const SimpleCriteria* simple)
    : DuplicateOperation(ListKind::Duplicates, simplePage, ext, simple) {
    // A simple page without its record falls through to the extended record; with neither, files
    // are compared by content alone.
    if (simplePage && simple) {
        SameContent = simple->SameContent != 0;
        SameName = simple->SameFilename != 0;
        IgnoreExtension = simple->IgnoreExtension != 0;
    } else if (ext) {
        SameContent = ext->SameContent != 0;
        SameName = ext->SameFilename != 0;
        IgnoreExtension = ext->IgnoreExtension != 0;
    } else {
        SameContent = true;
        SameName = IgnoreExtension = false;
    }
}

DuplicateSearch::~DuplicateSearch() {
    // The walk's threads may still refer to the operation: let them end first.
    Handler.reset();
    Worker.reset();
}

uint64_t DuplicateSearch::Go() {
    if (!Buffers.Allocated() && !AllocBuffers()) return 0;
    ShowProgress();
    Ui().Progress->ShowState("Searching duplicate files...");
    return SearchOperation::Go();
}

uint64_t DuplicateSearch::Stop() {
    uint64_t found = SearchOperation::Stop();
    StopCompare();
    return found;
}

void DuplicateSearch::StopCompare() {
    std::lock_guard<std::mutex> lock(workerLock_);
    Stopped = true;
    if (Worker) Worker->Stopped = true;
}

void DuplicateSearch::SearchDone() {
    ReportShortList();
    ShowWalkEnd(Counters.Found == 0 || Stopped);
    if (Stopped) return;
    if (Counters.Found >= 1) {
        Ui().Progress->ShowInfo("");
        ClearDuplicates();
        DuplicateComparison* worker;
        {
            std::lock_guard<std::mutex> lock(workerLock_);
            Worker = std::make_unique<DuplicateComparison>(*this);
            if (Stopped) Worker->Stopped = true; // the stop came while it was made
            worker = Worker.get();
        }
        // Execute runs outside the lock because it processes pending events: a stop handled on
        // this thread would try to take the non-recursive mutex again and hang, and one from
        // another thread would wait for the whole comparison.
        worker->Execute();
    }
    Ui().Events->ProcessPendingEvents();
}

} // namespace skr

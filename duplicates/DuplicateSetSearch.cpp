#include "duplicates/DuplicateSetSearch.h"

#include "base/Messages.h"
#include "duplicates/DuplicateSetWorker.h"
#include "frontend/CoreUi.h"
#include "search/ParallelSearch.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"

#include <cstring>

namespace skr {

// ---- DuplicateSetWalk ----

DuplicateSetWalk::DuplicateSetWalk()
    : SearchOperation(ListKind::DuplicateSetSide, false, nullptr, nullptr) {}

void DuplicateSetWalk::Prepare(bool isSource, const DuplicateSetCriteria& params,
                               const std::string& setName, DuplicateSetSearch* owner) {
    IsSource = isSource;
    SetName = setName;
    Owner = owner;
    Params = std::make_unique<DuplicateSetCriteria>(params);
    Criteria = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    ExtendedCriteria& x = *Criteria;
    // The set's own file filters; no size, date or attribute criteria.
    std::memcpy(x.Masks, params.SourceMasks, sizeof x.Masks);
    std::memcpy(x.ExclMasks, params.ExclMasks, sizeof x.ExclMasks);
    if (x.Masks[0][0] == 0) std::strcpy(x.Masks[0], "*");
    x.Size.Type = kCriterionNone;
    x.Date.Type = kCriterionNone;
    x.AttrReadOnly = x.AttrSystem = x.AttrHidden = x.AttrArchive = 0;
    std::memcpy(x.Folders, isSource ? params.SourceFolders : params.SearchFolders,
                sizeof x.Folders);
    std::memcpy(x.FolderSearch, isSource ? params.SourceSearch : params.SearchSearch,
                sizeof x.FolderSearch);
    std::memcpy(x.FolderSubdir, isSource ? params.SourceSubdir : params.SearchSubdir,
                sizeof x.FolderSubdir);
    x.SameContent = params.SameContent;
    x.SameFilename = params.SameFilename;
    x.IgnoreExtension = params.IgnoreExtension;
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, x, Tuning().OptimizeSearchList, Lists);
    std::memset(x.ExclFolders, 0, sizeof x.ExclFolders);
    // The walk filters by this record, not by the pages' records.
    FromSimplePage = false;
    Extended = Criteria.get();
    Simple = nullptr;
}

uint64_t DuplicateSetWalk::Go() {
    // The walk reads the current walk lists while it starts; the other side walks later.
    WalkLists() = Lists;
    return SearchOperation::Go();
}

void DuplicateSetWalk::SearchDone() {
    ReportShortList();
    // A side that lost files leaves the set search short of their duplicates.
    if (std::string loss = Loss(); Owner && !loss.empty()) Owner->NoteLoss(loss);
    if (Owner) Owner->WalkDone(*this);
}

// ---- DuplicateSetSearch ----

DuplicateSetSearch::DuplicateSetSearch(const DuplicateSetCriteria& params)
    : DuplicateOperation(ListKind::DuplicateSet, false, nullptr, nullptr),
      Params(std::make_unique<DuplicateSetCriteria>(params)) {
    SameContent = params.SameContent != 0;
    SameName = params.SameFilename != 0;
    IgnoreExtension = params.IgnoreExtension != 0;
    if (!SameContent && !SameName) SameContent = true;
}

DuplicateSetSearch::~DuplicateSetSearch() {
    // Each walk waits for its threads.
    TargetSearch.reset();
    SourceSearch.reset();
    Worker.reset();
}

uint64_t DuplicateSetSearch::Go() {
    if (!Buffers.Allocated() && !Buffers.Alloc()) return 0;
    ShowProgress();
    Ui().Progress->ShowState("Searching duplicate files...");
    Counters = {};
    ClearDuplicates();
    StartWalk(true);
    // A multi-threaded walk may already fold its counters in.
    std::lock_guard<std::mutex> lock(Lock);
    return Counters.Found;
}

void DuplicateSetSearch::StartWalk(bool source) {
    auto walk = std::make_unique<DuplicateSetWalk>();
    walk->Prepare(source, *Params, source ? "source" : "search", this);
    DuplicateSetWalk* w = walk.get();
    {
        // A stop may come from another thread (the command line's) while the walks change.
        std::lock_guard<std::mutex> lock(Lock);
        (source ? SourceSearch : TargetSearch) = std::move(walk);
        if (Stopped) w->Stopped = true; // a stop asked for before the walk began
    }
    w->Go();
}

void DuplicateSetSearch::WalkDone(DuplicateSetWalk& walk) {
    {
        std::lock_guard<std::mutex> lock(Lock);
        Counters += walk.Counters;
    }
    // Without source files there is nothing to look for in the search folders.
    bool sourceFound = walk.Records && walk.Records->Count() > 0;
    if (walk.IsSource && !Stopped && sourceFound)
        StartWalk(false);
    else
        SearchDone();
}

void DuplicateSetSearch::WaitForWalks() {
    if (SourceSearch) SourceSearch->WaitForRun();
    if (TargetSearch) TargetSearch->WaitForRun();
}

bool DuplicateSetSearch::RunEnded() {
    return (!SourceSearch || SourceSearch->RunEnded()) &&
           (!TargetSearch || TargetSearch->RunEnded());
}

uint64_t DuplicateSetSearch::Stop() {
    // The walks are operations of their own: "Stop" reaches them through StopCompare.
    uint64_t found = SearchOperation::Stop();
    StopCompare();
    return found;
}

void DuplicateSetSearch::StopCompare() {
    Stopped = true;
    std::lock_guard<std::mutex> lock(Lock);
    for (DuplicateSetWalk* w : {SourceSearch.get(), TargetSearch.get()}) {
        if (!w) continue;
        if (w->SingleThread) w->SingleThread->Stop();
        w->Stop();
    }
    if (Worker) Worker->Stopped = true;
}

void DuplicateSetSearch::SearchDone() {
    ShowWalkEnd(Stopped);
    ClearDuplicates();
    DuplicateSetWorker* worker;
    {
        std::lock_guard<std::mutex> lock(Lock);
        Worker = std::make_unique<DuplicateSetWorker>(*this);
        worker = Worker.get();
    }
    worker->Execute();
    Ui().Events->ProcessPendingEvents();
}

} // namespace skr

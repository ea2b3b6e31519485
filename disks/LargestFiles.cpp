/*
 * Keeps the largest files met during a search in a bounded candidate set and lists them when it
 * ends. The worker callbacks pass each file through AcceptFile and then AddFile, which replaces
 * the smallest candidate once the set is full. MinSize and MinIndex describe that smallest
 * candidate and, like the set, are guarded by candidatesLock_ while workers run. SearchDone, or
 * SeizeFound when the results are wanted early, has FillRecords copy the candidates in sorted
 * order to Records. The flag listed_ tells the two apart, so that a finished list is not filled
 * again.
 */
#include "disks/LargestFiles.h"

#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "records/SortOrders.h"
#include "search/ParallelSearch.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace skr {

SimpleCriteria LargeFilesCriteria(const std::string& folder) {
    SimpleCriteria e = EmptySimpleCriteria();
    SetZ(e.Mask, "*");
    std::string f = folder;
    while (!f.empty() && f.front() == ' ') f.erase(f.begin());
    while (!f.empty() && f.back() == ' ') f.pop_back();
    // "  /home " ends up as "/home/"; a folder of blanks only stays empty instead of turning into
    // "/".
    if (!f.empty() && f.back() != '/') f += '/';
    SetZ(e.Folders[0], f);
    e.FolderSearch[0] = 1;
    e.FolderSubdir[0] = 1;
    return e;
}

// At least one file is wanted, so a full set has a smallest entry to replace. The base class is
// constructed before Criteria, so it gets null and the pointer to the member is set in the body.
LargestFiles::LargestFiles(int wanted, const SimpleCriteria& criteria)
    : SearchOperation(ListKind::LargestFiles, true, nullptr, nullptr),
      Wanted(wanted < 1 ? 1 : wanted),
      Candidates([](void* p) { delete static_cast<FoundRecord*>(p); }), Criteria(criteria) {
    Simple = &Criteria;
    mask_ = WildcardMask(GetZ(Criteria.Mask));
}

LargestFiles::LargestFiles(int wanted, const ExtendedCriteria& criteria)
    : SearchOperation(ListKind::LargestFiles, false, nullptr, nullptr),
      Wanted(wanted < 1 ? 1 : wanted),
      Candidates([](void* p) { delete static_cast<FoundRecord*>(p); }),
      Criteria(EmptySimpleCriteria()), ExtCriteria(std::make_unique<ExtendedCriteria>(criteria)) {
    // A non-null ExtCriteria also marks the extended mode: the callbacks then use the walker's
    // filter, and AcceptFile skips mask_.
    Extended = ExtCriteria.get();
}

LargestFiles::~LargestFiles() {
    Handler.reset(); // the workers feed the candidates until the coordinator has ended
    Candidates.FreeAll();
}

std::string LargestFiles::StateText(int wanted) {
    if (wanted < 2) return "Searching for largest file.";
    return "Searching for " + std::to_string(wanted) + " largest files.";
}

// Gives the single worker or each of the threads the same pair of callbacks. The walker pointer is
// borrowed from the worker, so the callback must not outlive it.
void LargestFiles::InstallCallbacks() {
    auto equip = [this](SearchWorker& t) {
        FolderWalker* walker = t.Walker.get();
        t.SetCallbacks(
            nullptr, nullptr,
            [this, walker](const WalkEntry& r) {
                return (!ExtCriteria || walker->ExtendedFilter(r)) && AcceptFile(r);
            },
            [this](const std::string& folder, const WalkEntry& r, ArchiveReader*) {
                AddFile(folder, r);
            });
        // The filter tests the page's mask first, so names it rejects need no status.
        t.Walker->SetNamePrefilter(true);
    };
    if (SingleThread) equip(*SingleThread);
    for (auto& t : Threads) equip(*t);
}

uint64_t LargestFiles::Go() {
    ShowProgress();
    Ui().Progress->ShowState(StateText(Wanted));
    return SearchOperation::Go();
}

bool LargestFiles::AcceptFile(const WalkEntry& rec) {
    // Only plain files take room: links, devices, FIFOs and sockets are no largest files.
    if (Stopped || (rec.Attributes & (kAttrFolder | kAttrSystem))) return false;
    if (!ExtCriteria && !mask_.Match(rec.Name)) return false;
    std::lock_guard<std::timed_mutex> lock(candidatesLock_);
    int64_t size = rec.InArchive ? rec.Entry.Size : rec.Size;
    // A quick test to spare building records: with three wanted and 50, 70 and 90 held, 60 passes
    // and 50 does not. The lock is released on return, so another worker may raise MinSize before
    // AddFile, which therefore compares again.
    return Candidates.Count() < Wanted || size > MinSize;
}

// Needs at least one candidate and, while workers run, the lock held by the caller. Of equal sizes
// the first position wins.
void LargestFiles::RecomputeMin() {
    MinIndex = 0;
    MinSize = static_cast<FoundRecord*>(Candidates.Objects(0))->Size;
    for (int i = 1; i < Candidates.Count(); ++i) {
        int64_t s = static_cast<FoundRecord*>(Candidates.Objects(i))->Size;
        if (s < MinSize) {
            MinSize = s;
            MinIndex = i;
        }
    }
}

void LargestFiles::AddFile(const std::string& folder, const WalkEntry& rec) {
    auto* holder = new FoundRecord;
    BuildFoundRecord(folder, rec, *holder, &paths_);
    char key[32];
    // Padding to 20 columns makes the text order of the keys match the order of the sizes;
    // unpadded, "9" would come after "10".
    std::snprintf(key, sizeof key, "%20lld", static_cast<long long>(holder->Size));
    std::lock_guard<std::timed_mutex> lock(candidatesLock_);
    if (Candidates.Count() < Wanted) {
        int at = Candidates.AddObject(key, holder);
        if (Candidates.Count() == 1) {
            MinSize = holder->Size;
            MinIndex = 0;
        } else if (holder->Size < MinSize) {
            MinSize = holder->Size;
            MinIndex = at;
        }
    } else if (holder->Size > MinSize) {
        // Forget reads the record, so it must come before the delete.
        paths_.Forget(*static_cast<FoundRecord*>(Candidates.Objects(MinIndex)));
        delete static_cast<FoundRecord*>(Candidates.Objects(MinIndex));
        Candidates.Delete(MinIndex);
        Candidates.AddObject(key, holder);
        // Positions may have shifted and the old minimum is gone: 50, 70, 90 with 60 added becomes
        // 60, 70, 90, with 60 as the new minimum.
        RecomputeMin();
    } else {
        paths_.Forget(*holder);
        delete holder; // equal to the smallest of a full set: the earlier file stays
    }
}

void LargestFiles::SearchDone() {
    if (Candidates.Count() == 0) {
        ShowNothingFound();
        Ui().Events->ProcessPendingEvents();
        return;
    }
    {
        // The pass covers filling and setting listed_ together, so SeizeFound, which seizes the
        // same gate, cannot meet a half-filled list. It ends before the list is shown.
        WriteGate::Pass pass(ListsGate);
        FillRecords();
        listed_ = true;
    }
    ReportShortList();
    ShowFoundList();
    Ui().Events->ProcessPendingEvents();
}

// Both waits share one deadline. On a timeout the result is marked as not whole and holds no list.
// On success neither lock is released here, and the returned pointer still belongs to this object.
SeizedLists LargestFiles::SeizeFound(std::chrono::steady_clock::time_point until) {
    SeizedLists found;
    // The walk's candidates are taken with their lock, which is kept: a walk going on stops
    // at its next file.
    if (!ListsGate.Seize(until) || (!listed_ && !candidatesLock_.try_lock_until(until))) {
        found.Whole = false;
        return found;
    }
    if (!listed_ && Candidates.Count() > 0) FillRecords();
    if (Records) found.Lists.push_back(Records.get());
    return found;
}

void LargestFiles::FillRecords() {
    if (Candidates.Count() > Wanted) {
        RecomputeMin();
        paths_.Forget(*static_cast<FoundRecord*>(Candidates.Objects(MinIndex)));
        delete static_cast<FoundRecord*>(Candidates.Objects(MinIndex));
        Candidates.Delete(MinIndex);
    }
    if (!Records) Records = std::make_unique<RecordList>(Tuning().ItemsInMem, kFoundRecSize);
    Records->Clear();
    Records->Paths().Merge(paths_);
    // The totals start again from zero and count only records put in the list, not every file that
    // was a candidate for a while.
    Counters.Found = Counters.FoundSize = 0;
    // The few kept records are put in the order of the list's sort by size (descending, equal
    // sizes in the order of the candidates) before they go to the list, by the sorter's own
    // comparison: a sort through the work folder could fail there and leave them unsorted.
    std::vector<const FoundRecord*> kept;
    // These pointers are borrowed; Candidates goes on owning the records.
    for (int i = 0; i < Candidates.Count(); ++i)
        kept.push_back(static_cast<FoundRecord*>(Candidates.Objects(i)));
    SortCommand order;
    std::string error;
    // If the sort command cannot be parsed, the records are still listed, in candidate order.
    if (ParseSortCommand(SortCommandText(kSortSizeDesc, kFoundRecSize).c_str(), order, error))
        std::stable_sort(kept.begin(), kept.end(), [&](const FoundRecord* a, const FoundRecord* b) {
            return CompareRecords(order, reinterpret_cast<const uint8_t*>(a),
                                  reinterpret_cast<const uint8_t*>(b)) < 0;
        });
    for (const FoundRecord* r : kept) {
        // A failed Add ends the filling; the counters then match the records that did get in.
        if (!Records->Add(r)) break;
        ++Counters.Found;
        Counters.FoundSize += static_cast<uint64_t>(r->Size);
    }
}

} // namespace skr

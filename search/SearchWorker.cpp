/*
 * Walks one list of folders and stores the entries that pass the filter. The constructor ties the
 * walker's callbacks to this object: they count folders and files, apply the simple or extended
 * criteria, and append each match to Records under Gate before counting it. Execute runs the walk
 * and folds the walker's counters into the operation. Stop may fold them earlier from another
 * thread, and CountersFolded lets only the first of the two take effect.
 */
#include "search/SearchWorker.h"

#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "settings/SearchContext.h"

#include <cstring>

namespace skr {

SearchWorker::SearchWorker(ListKind kind, SearchOperation* operation,
                           const std::vector<FolderListEntry>* dirList, const ExtendedCriteria* ext,
                           const SimpleCriteria* simple, bool simplePage, bool singleMode,
                           int index)
    : Index(index), Operation(operation), Kind(kind), SingleMode(singleMode), DirList(dirList),
      FromSimplePage(simplePage), Simple(simple), Extended(ext) {
    // Without an operation the records get the plain size, whatever the kind.
    uint16_t size =
        (operation && operation->Kind == ListKind::Text) ? kTextFoundRecSize : kFoundRecSize;
    Records = std::make_unique<RecordList>(Tuning().ItemsInMem, size);
    Walker = std::make_unique<FolderWalker>(kind, Options(), ext, simple, simplePage, singleMode,
                                            WalkLists());
    FolderWalker* w = Walker.get();
    Walker->SetCallbacks(
        [this, w](const std::string& folder) {
            if (Stopped) return;
            ++w->Counters.Folders;
            CurrentFolder = folder;
        },
        [w](const std::string&, const std::string&) { ++w->Counters.Examined; },
        [this, w](const WalkEntry& rec) {
            if (Stopped) return false;
            return FromSimplePage ? w->SimpleFilter(rec) : w->ExtendedFilter(rec);
        },
        [this, w](const std::string& folder, const WalkEntry& rec, ArchiveReader*) {
            {
                // The gate covers only the change to the list, so SeizeFound does not meet a
                // half-added record and need not wait for the progress view.
                WriteGate::Pass pass(Gate);
                AddFound(*Records, folder, rec);
                if (Records->Failed()) {
                    // No room for the list (a full work folder): the walk ends with what it
                    // holds, and the search says so at its end.
                    Stopped = true;
                    w->Stop();
                    return;
                }
            }
            ++w->Counters.Found;
            // Folders count as found but add nothing to the size.
            if (!(rec.Attributes & kAttrFolder))
                w->Counters.FoundSize +=
                    static_cast<uint64_t>(rec.InArchive ? rec.Entry.Size : rec.Size);
            IProgressView* pv = Ui().Progress;
            if (pv->WantsFoundFiles()) {
                std::lock_guard<std::mutex> lock(ProgressLock());
                pv->AddFoundFile(rec.Name, folder,
                                 rec.InArchive
                                     ? GetShortString(rec.Entry.Name, sizeof rec.Entry.Name)
                                     : std::string(),
                                 rec.InArchive, rec.InArchive ? rec.Entry.Size : rec.Size);
            }
        });
    Walker->SetNamePrefilter(true);
    if (operation) Walker->SetNameRegexes(operation->NameRegexes);
    if (singleMode && operation) {
        // Only these two counts are passed on during the walk; the found size reaches the
        // operation when FoldCounters copies the whole set.
        Walker->SetProgress([operation](uint64_t found, uint64_t folders, bool pump) {
            operation->Counters.Found = found;
            operation->Counters.Folders = folders;
            operation->UpdateProgress();
            if (pump) Ui().Events->ProcessPendingEvents();
        });
    }
}

// The record size of the list decides which record is built. BuildFoundRecord is given only the
// File part of a text record, so zeroing it first gives the other fields a defined value.
void SearchWorker::AddFound(RecordList& list, const std::string& folder, const WalkEntry& rec) {
    if (Stopped) return;
    if (list.RecordSize() == kTextFoundRecSize) {
        TextFoundRecord r;
        std::memset(&r, 0, sizeof r);
        BuildFoundRecord(folder, rec, r.File, &list.Paths());
        list.Add(&r);
    } else {
        FoundRecord r;
        BuildFoundRecord(folder, rec, r, &list.Paths());
        list.Add(&r);
    }
}

void SearchWorker::Execute() {
    // Gives the slot back on every way out, an exception included, but only if it was taken. On a
    // normal end this happens after the counters are folded.
    struct SlotGuard {
        SearchWorker* t;
        bool held = false;
        ~SlotGuard() {
            if (held && t->Release) t->Release();
        }
    } guard{this};
    if (!SingleMode && !Stopped && Acquire) {
        Acquire();
        guard.held = true;
    }
    // Stopped is tested again because a stop may have come while Acquire was waiting for a slot.
    if (!Stopped) {
        Running = true;
        Finished = false;
        Walker->ResetCounters();
        if (DirList) Walker->WalkAll(Folders());
    }
    Walker->LeaveReadAhead();
    FoldCounters();
    Finished = true;
    Running = false;
}

std::vector<std::pair<std::string, bool>> SearchWorker::Folders() const {
    std::vector<std::pair<std::string, bool>> folders;
    if (DirList)
        for (const auto& e : *DirList) folders.emplace_back(e.Path, e.Subfolders);
    return folders;
}

void SearchWorker::ShareReadAhead(FolderPrefetcher& pool) {
    Walker->ShareReadAhead(pool, Folders());
}

void SearchWorker::FoldCounters() {
    if (!Operation || !Walker) return;
    if (SingleMode) {
        if (CountersFolded) return;
        // The single walk replaces the running counts set by the progress callback, as adding
        // would count them twice. Parallel walks are summed below: 30 and 12 found give 42.
        Operation->Counters = Walker->Counters.Values();
        CountersFolded = true;
    } else {
        // A stop folds them from another thread while the walk may still end on its own: the
        // lock makes sure they are folded once.
        std::lock_guard<std::mutex> lock(Operation->Lock);
        if (CountersFolded) return;
        Operation->Counters += Walker->Counters.Values();
        CountersFolded = true;
    }
}

// Stopped is set before the folding, so the filter already refuses further entries when the
// counters are read.
void SearchWorker::Stop() {
    Stopped = true;
    Running = false;
    FoldCounters();
    if (Walker) Walker->Stop();
}

} // namespace skr

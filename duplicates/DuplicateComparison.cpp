#include "duplicates/DuplicateComparison.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "duplicates/ComparisonStore.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/NameRule.h"
#include "frontend/CoreUi.h"
#include "records/SortOrders.h"
#include "settings/MainSettings.h"

#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace skr {

namespace {
void Pump() {
    Ui().Events->ProcessPendingEvents();
}

bool ReadRec(RecordList& list, int64_t i, FoundRecord& r) {
    const uint8_t* p = list.Get(i);
    if (!p) return false;
    std::memcpy(&r, p, sizeof r);
    return true;
}
} // namespace

DuplicateComparison::DuplicateComparison(DuplicateSearch& owner)
    : ContentComparer(owner.Buffers, owner.SameName, owner.IgnoreExtension), Owner(owner),
      Found(owner.Records.get()) {
    Out = owner.DupList.get();
    OutGate = &owner.ListsGate;
    Skips = &owner.Skips;
    OutIdentities = owner.DupIdentities.get();
}

bool DuplicateComparison::IsStopped() const {
    return Stopped || Owner.Stopped;
}

void DuplicateComparison::Execute() {
    // The duplicate list holds copies of found records: it reads their whole paths where they do.
    if (Found) {
        WriteGate::Pass pass(Owner.ListsGate);
        Owner.DupList->SharePaths(*Found);
    }
    LastSize = -1;
    G = 0;
    N = static_cast<int64_t>(Owner.Counters.Found);
    if (IsStopped() || N < 2 || !Found) {
        ContentFinish();
        return;
    }
    IProgressView* pv = Ui().Progress;
    pv->ShowState(MessageText(Msg::SortingFoundFiles));
    pv->ShowProgress(0);
    if (!Owner.SameContent) {
        NameComparison();
        return;
    }
    if (!Found->Sort(kSortSizeName)) {
        // After the message the search ends like one without duplicates, so that the progress
        // window does not stay with a "Stop" that stops nothing.
        Owner.NoteLoss(MessageText(Msg::SortBySizeFailed));
        Ui().Messages->ErrorMsg(Msg::SortBySizeFailed);
        ContentFinish();
        return;
    }
    CompareContents();
    ContentFinish();
}

void DuplicateComparison::CompareContents() {
    IProgressView* pv = Ui().Progress;
    pv->ShowState(MessageText(Msg::ComparingFiles));
    N = Found->Count();
    Owner.Counters.Found = static_cast<uint64_t>(N);
    ProgressStep = N > 1000 ? 100 : 50;
    pv->SetCompareVisible(true);
    Current = 0;
    Next = 1;
    Comparisons = 0;
    const bool useStore = Settings().useOptCompare;
    // Runs compared from files are read ahead in batches, the keys of all their files at
    // once, and then compared one run after the other in list order. While the readers read
    // the keys of one batch, this thread compares the runs of the batch before and gathers
    // the next one.
    struct Batch {
        std::vector<std::vector<RunMember>> Runs;
        std::vector<RunMember*> Members;
    };
    Batch batch;           // being gathered
    std::deque<Batch> out; // handed to the readers, oldest first
    // However this ends, the readers are done with the batches before those go.
    struct EndReadersAtExit {
        ContentComparer& c;
        ~EndReadersAtExit() { c.EndReaders(); }
    } endReaders{*this};
    size_t batched = 0;
    auto compareOldest = [&] {
        Batch& b = out.front();
        FinishMembers(b.Members);
        for (auto& run : b.Runs) {
            if (IsStopped()) break;
            Current = run.front().Index;
            CompareRun(run, run.front().Size, nullptr, true);
        }
        out.pop_front();
    };
    auto flush = [&] {
        if (!batch.Runs.empty()) {
            for (auto& run : batch.Runs)
                for (auto& m : run) batch.Members.push_back(&m);
            HandMembers(batch.Members);
            out.push_back(std::move(batch));
            batch = {};
            batched = 0;
        }
        while (out.size() > 1) compareOldest();
    };
    auto flushAll = [&] {
        flush();
        while (!out.empty()) compareOldest();
    };
    FoundRecord r;
    int64_t i = 0;
    while (i < N - 1 && !IsStopped()) {
        if (!ReadRec(*Found, i, r)) break;
        const int64_t size = r.Size;
        // Sorted by size descending: zero-length files never form groups by content.
        if (size <= 0) break;
        Current = i;
        std::vector<RunMember> run;
        run.push_back(MemberOf(*Found, i, r));
        int64_t j = i + 1;
        FoundRecord c;
        while (j < N && ReadRec(*Found, j, c) && c.Size == size) {
            run.push_back(MemberOf(*Found, j, c));
            ++j;
        }
        if (run.size() >= 2) {
            int64_t fit = 0;
            if (useStore && CanOptimiseGroup(size, j - i, fit)) {
                flushAll();
                if (IsStopped()) break;
                if (!CompareThroughStore(run, i, size, fit)) CompareRun(run, size, nullptr);
            } else {
                batched += run.size();
                batch.Runs.push_back(std::move(run));
                if (batched >= 4096) flush();
            }
        }
        i = j;
        Current = i;
    }
    flushAll();
}

bool DuplicateComparison::CanOptimiseGroup(int64_t size, int64_t cnt, int64_t& fit) {
    const MainSettings& s = Settings();
    if (size / 1024 > s.maxFileSizeOpt || size == 0 || cnt < s.minItemsGrp) return false;
    int64_t free = FreeSpaceOfPath(WorkFolder());
    int64_t need = ComparisonStore::SpillEstimate(size, cnt, s.useMemoryPercent);
    if (free - 102400 < need) return false;
    int64_t usable = (AvailablePhysicalMemory() / 100) * s.useMemoryPercent;
    fit = usable / size;
    int64_t percent = fit * 100 / cnt;
    return percent >= s.minInMemoryPercent;
}

bool DuplicateComparison::CompareThroughStore(std::vector<RunMember>& run, int64_t start,
                                              int64_t size, int64_t fit) {
    const int64_t cnt = static_cast<int64_t>(run.size());
    ComparisonStore store(size, std::min(fit, cnt), &StoreBlocks);
    // A store that cannot be made or loaded leaves the run to the comparison of files.
    if (!store.IsReady() ||
        !store.Load(*Found, start, start + cnt - 1, [this] { return IsStopped(); }))
        return false;
    CompareRun(run, size, &store);
    return true;
}

void DuplicateComparison::Join(RunMember& r, RunMember& c, int64_t size) {
    if (r.Group == -1) {
        ++G;
        r.Group = static_cast<int32_t>(G);
        Emit(r);
    }
    c.Group = r.Group;
    Emit(c);
    ++DupFiles;
    DupSize += size;
    Owner.DupFiles = DupFiles;
    Owner.DupSize = DupSize;
}

void DuplicateComparison::NameComparison() {
    IProgressView* pv = Ui().Progress;
    if (IsStopped() || N <= 1) {
        Finish();
        return;
    }
    pv->ShowState(MessageText(Msg::SortingFoundFiles));
    pv->ShowProgress(0);
    if (!Found->Sort(kSortNameSize)) {
        Owner.NoteLoss(MessageText(Msg::SortByNameFailed));
        Ui().Messages->ErrorMsg(Msg::SortByNameFailed);
        Finish();
        return;
    }
    pv->ShowState(MessageText(Msg::ComparingFiles));
    LastPercent = -1;
    N = Found->Count();
    ProgressStep = N > 10000 ? 100 : 50;
    // All files of one comparison name form one group, wherever the sort put them (without
    // their extensions, names that sort between two equal ones must not split the group).
    std::unordered_map<std::string, size_t> classOf;
    std::vector<std::vector<int64_t>> classes;
    FoundRecord r;
    for (int64_t i = 0; i < N && !IsStopped(); ++i) {
        if (i % ProgressStep == 0) {
            int percent = static_cast<int>(i * 100 / N);
            if (percent != LastPercent) {
                LastPercent = percent;
                pv->ShowProgress(percent);
            }
            Pump();
        }
        if (!ReadRec(*Found, i, r)) break;
        // Folders never join a group; links and special files are never compared.
        bool file = r.Kind == kRecArchived || (r.Kind == kRecFile && !(r.Attributes & kAttrSystem));
        if (!file) continue;
        auto [it, added] =
            classOf.try_emplace(ComparisonKey(r, Found->Paths(), IgnoreExtension), classes.size());
        if (added) classes.emplace_back();
        classes[it->second].push_back(i);
    }
    for (const auto& members : classes) {
        if (IsStopped()) break;
        if (members.size() < 2) continue;
        // Each file once: a second path of a file already in the group is left out.
        std::unordered_set<FileIdentity, FileIdentityHash> seen;
        std::vector<FoundRecord> keep;
        std::vector<FileIdentityRecord> keepIds;
        for (int64_t idx : members) {
            if (!ReadRec(*Found, idx, r)) continue;
            FileIdentity id;
            if (!Found->Paths().Whole(r) || !IdentityOf(Found->Paths().Path(r), id)) continue;
            if (r.Kind == kRecArchived)
                id.Entry = GetShortString(r.Entry.Name, sizeof r.Entry.Name);
            if (seen.insert(id).second) {
                keep.push_back(r);
                keepIds.push_back({static_cast<uint64_t>(id.Dev), static_cast<uint64_t>(id.Ino)});
            }
        }
        if (keep.size() < 2) continue;
        WriteGate::Pass pass(Owner.ListsGate); // the group goes to the list whole
        ++G;
        for (size_t k = 0; k < keep.size(); ++k) {
            FoundRecord& m = keep[k];
            m.Group = static_cast<int32_t>(G);
            if (m.InArchive) m.Size = m.Entry.Size;
            if (k > 0) {
                ++DupFiles;
                DupSize += m.Size;
            }
            if (!Owner.DupList->Add(&m) || !Owner.DupIdentities->Add(&keepIds[k])) Stopped = true;
        }
        if (DupFiles % 10 == 0) pv->ShowFound(static_cast<uint64_t>(DupFiles));
    }
    Owner.DupFiles = DupFiles;
    Owner.DupSize = DupSize;
    Finish();
}

void DuplicateComparison::ContentFinish() {
    // Extractions left behind go; those of another running copy of the program stay.
    RemoveLeftoverTempFiles();
    Ui().Progress->SetCompareVisible(false);
    Finish();
}

void DuplicateComparison::Finish() {
    if (Owner.DupList->Failed()) {
        // A duplicate list that lost records could show a file without the copies it was
        // grouped with: none of it is shown, and the user is told why.
        {
            WriteGate::Pass pass(Owner.ListsGate);
            Owner.DupList->Clear();
        }
        G = DupFiles = DupSize = 0;
        std::string message = MessageText(Msg::DiskFull) + " " + WorkFolder();
        Owner.NoteLoss(message);
        Ui().Messages->ErrorText(message);
    }
    Owner.DupGroups = G;
    Owner.DupFiles = DupFiles;
    Owner.DupSize = DupSize;
    FinishDuplicateSearch(Owner, Owner.Counters.Found, DupFiles, G, DupSize);
}

} // namespace skr

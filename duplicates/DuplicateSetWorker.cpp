#include "duplicates/DuplicateSetWorker.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "duplicates/DuplicateSetSearch.h"
#include "duplicates/NameRule.h"
#include "frontend/CoreUi.h"
#include "records/SortOrders.h"

#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace skr {

namespace {
bool ReadRec(RecordList& list, int64_t i, FoundRecord& r) {
    const uint8_t* p = list.Get(i);
    if (!p) return false;
    std::memcpy(&r, p, sizeof r);
    return true;
}

// Files that take part in a comparison: folders never, links and special files never.
bool IsComparable(const FoundRecord& r) {
    return r.Kind == kRecArchived || (r.Kind == kRecFile && !(r.Attributes & kAttrSystem));
}

bool IdentityOfRecord(const RecordList& list, const FoundRecord& r, FileIdentity& id) {
    if (!list.Paths().Whole(r) || !IdentityOf(list.Paths().Path(r), id)) return false;
    if (r.Kind == kRecArchived) id.Entry = GetShortString(r.Entry.Name, sizeof r.Entry.Name);
    return true;
}

// The end of the run of records of `size` bytes from `i`.
int64_t RunEnd(RecordList& list, int64_t i, int64_t size) {
    FoundRecord r;
    while (i < list.Count() && ReadRec(list, i, r) && r.Size == size) ++i;
    return i;
}
} // namespace

DuplicateSetWorker::DuplicateSetWorker(DuplicateSetSearch& owner)
    : ContentComparer(owner.Buffers, owner.SameName, owner.IgnoreExtension), Owner(owner) {
    Out = owner.DupList.get();
    OutGate = &owner.ListsGate;
    Skips = &owner.Skips;
}

bool DuplicateSetWorker::IsStopped() const {
    return Stopped || Owner.Stopped;
}

void DuplicateSetWorker::Execute() {
    LastSize = -1;
    G = 0;
    RecordList* source = Owner.SourceSearch ? Owner.SourceSearch->Records.get() : nullptr;
    RecordList* search = Owner.TargetSearch ? Owner.TargetSearch->Records.get() : nullptr;
    if (IsStopped() || !source || !search || source->Count() == 0 || search->Count() == 0) {
        Finish();
        return;
    }
    // The duplicate list holds copies of both sides' records, with their whole paths.
    {
        WriteGate::Pass pass(Owner.ListsGate);
        Owner.DupList->Paths().Merge(source->Paths());
        Owner.DupList->Paths().Merge(search->Paths());
    }
    IProgressView* pv = Ui().Progress;
    pv->ShowState(MessageText(Msg::SortingFoundFiles));
    pv->ShowProgress(0);
    const bool content = Owner.SameContent;
    const int order = content ? kSortSizeName : kSortNameSize;
    if (!source->Sort(order) || !search->Sort(order)) {
        Msg failed = content ? Msg::SortBySizeFailed : Msg::SortByNameFailed;
        Owner.NoteLoss(MessageText(failed));
        Ui().Messages->ErrorMsg(failed);
        Finish();
        return;
    }
    pv->ShowState(MessageText(Msg::ComparingFiles));
    N = source->Count() + search->Count();
    ProgressStep = N > 1000 ? 100 : 50;
    if (content)
        CompareContents(*source, *search);
    else
        CompareNames(*source, *search);
    // Extractions left behind go; those of another running copy of the program stay.
    RemoveLeftoverTempFiles();
    pv->SetCompareVisible(false);
    Finish();
}

void DuplicateSetWorker::CompareContents(RecordList& source, RecordList& search) {
    Ui().Progress->SetCompareVisible(true);
    int64_t i = 0, k = 0;
    const int64_t ns = source.Count(), nt = search.Count();
    FoundRecord s, t;
    while (i < ns && k < nt && !IsStopped()) {
        if (!ReadRec(source, i, s) || !ReadRec(search, k, t)) break;
        // Both lists run from the largest file down; zero-length files are never compared.
        if (s.Size <= 0 || t.Size <= 0) break;
        if (s.Size > t.Size) {
            i = RunEnd(source, i, s.Size);
            continue;
        }
        if (t.Size > s.Size) {
            k = RunEnd(search, k, t.Size);
            continue;
        }
        const int64_t size = s.Size;
        std::vector<RunMember> run;
        int64_t i2 = i;
        FoundRecord r;
        for (; i2 < ns && ReadRec(source, i2, r) && r.Size == size; ++i2) {
            run.push_back(MemberOf(source, i2, r));
            run.back().Cand = false;
        }
        int64_t k2 = k;
        for (; k2 < nt && ReadRec(search, k2, r) && r.Size == size; ++k2) {
            run.push_back(MemberOf(search, k2, r));
            run.back().Ref = false;
        }
        Current = i + k;
        CompareRun(run, size, nullptr);
        i = i2;
        k = k2;
    }
}

void DuplicateSetWorker::DropSecondPaths(std::vector<RunMember>& run) {
    std::unordered_set<FileIdentity, FileIdentityHash> sources, seen;
    for (auto& m : run)
        if (m.Ok && m.Ref) sources.insert(m.Id);
    for (auto& m : run) {
        if (!m.Ok || !m.Cand) continue;
        // A search file that is itself a source file is an original, not a copy.
        if (sources.count(m.Id) || !seen.insert(m.Id).second) {
            m.Ok = false;
            m.Extracted.reset();
        }
    }
}

void DuplicateSetWorker::Join(RunMember& r, RunMember& c, int64_t size) {
    if (r.Group == -1) r.Group = static_cast<int32_t>(++G);
    c.Group = r.Group;
    Emit(c);
    ++DupFiles;
    DupSize += size;
}

void DuplicateSetWorker::CompareNames(RecordList& source, RecordList& search) {
    IProgressView* pv = Ui().Progress;
    // The names of the source files; a name's group is numbered by its first source file.
    std::unordered_map<std::string, size_t> classOf;
    FoundRecord r;
    for (int64_t i = 0; i < source.Count() && !IsStopped(); ++i) {
        if (!ReadRec(source, i, r) || !IsComparable(r)) continue;
        classOf.try_emplace(ComparisonKey(r, source.Paths(), IgnoreExtension), classOf.size());
    }
    std::vector<std::vector<int64_t>> matches(classOf.size());
    bool any = false;
    for (int64_t k = 0; k < search.Count() && !IsStopped(); ++k) {
        if (k % ProgressStep == 0) {
            int percent = static_cast<int>((source.Count() + k) * 100 / N);
            if (percent != LastPercent) {
                LastPercent = percent;
                pv->ShowProgress(percent);
            }
            Ui().Events->ProcessPendingEvents();
        }
        if (!ReadRec(search, k, r) || !IsComparable(r)) continue;
        auto it = classOf.find(ComparisonKey(r, search.Paths(), IgnoreExtension));
        if (it == classOf.end()) continue;
        matches[it->second].push_back(k);
        any = true;
    }
    if (!any || IsStopped()) return;
    // A search file that is itself a source file is never listed.
    std::unordered_set<FileIdentity, FileIdentityHash> sources;
    FileIdentity id;
    for (int64_t i = 0; i < source.Count() && !IsStopped(); ++i)
        if (ReadRec(source, i, r) && IsComparable(r) && IdentityOfRecord(source, r, id))
            sources.insert(id);
    for (const auto& cands : matches) {
        if (IsStopped()) break;
        if (cands.empty()) continue;
        std::unordered_set<FileIdentity, FileIdentityHash> seen;
        std::vector<FoundRecord> keep;
        for (int64_t k : cands) {
            if (!ReadRec(search, k, r) || !IdentityOfRecord(search, r, id)) continue;
            if (sources.count(id) || !seen.insert(id).second) continue;
            keep.push_back(r);
        }
        if (keep.empty()) continue;
        WriteGate::Pass pass(Owner.ListsGate); // the group goes to the list whole
        ++G;
        for (FoundRecord& m : keep) {
            m.Group = static_cast<int32_t>(G);
            if (m.InArchive) m.Size = m.Entry.Size;
            if (!Owner.DupList->Add(&m)) {
                Stopped = true; // no room for the list: comparing on is of no use
                break;
            }
            ++DupFiles;
            DupSize += m.Size;
        }
    }
}

void DuplicateSetWorker::Finish() {
    // Every file listed duplicates a source file, so the list shows what it holds; the user is
    // told that it is not all.
    if (Owner.DupList->Failed()) {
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

/*
 * Makes the duplicates of a group share the data of one kept file, in two stages. Planning walks
 * the list, picks the kept file and the targets of each group and notes file identities; Run then
 * sorts the groups by those identities and passes the targets to FileSharer objects, directly or
 * through worker threads. Outcomes from both routes end in Account, which runs on the calling
 * thread and is the one place that counts and updates rows. A plan has to be made before Run,
 * which works on the stored groups and does not choose files itself.
 */
#include "results/DuplicateReplacement.h"

#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "base/UsableCores.h"
#include "frontend/CoreUi.h"
#include "results/ResultList.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

namespace skr {

namespace {

// Stands in when no view is set, so view_ is never null and the calls need no check.
IReplaceView gNoReplaceView;

// A file that can keep or share data: a plain file whose path is whole (kept beside the list
// where it did not fit the record).
bool Shareable(const FoundRecord& r, const WholePaths& paths) {
    return r.Kind == kRecFile && !r.InArchive && paths.Whole(r);
}

} // namespace

DuplicateReplacement::DuplicateReplacement(ResultList& list, ShareMethod method)
    : list_(list), method_(method), view_(&gNoReplaceView) {}

void DuplicateReplacement::SetView(IReplaceView* view) {
    view_ = view ? view : &gNoReplaceView;
}

std::string DuplicateReplacement::PathOf(int64_t index) const {
    FoundRecord r;
    if (!list_.GetRecord(index, r)) return {};
    return list_.Paths().Path(r);
}

// Builds the groups from two choices: keep names the member to keep, or -1 when none can be kept,
// and isTarget says which of the others are replaced. Earlier plans are thrown away first.
void DuplicateReplacement::Plan(const std::function<int64_t(const std::vector<int64_t>&)>& keep,
                                const std::function<bool(int64_t)>& isTarget) {
    groups_.clear();
    identities_.clear();
    targetCount_ = spaceToGain_ = 0;
    // The identity the search saw, else the one of the file now.
    auto identity = [this](int64_t index) -> const std::pair<dev_t, ino_t>* {
        FileIdentityRecord id;
        if (list_.SearchIdentity(index, id))
            return &(
                identities_[index] = {static_cast<dev_t>(id.Device), static_cast<ino_t>(id.Inode)});
        SharedFile f;
        f.Path = PathOf(index);
        if (!TakeIdentity(f)) return nullptr;
        return &(identities_[index] = {f.Dev, f.Ino});
    };
    auto close = [&](int32_t group, std::vector<int64_t>& members) {
        // A group needs two members to have anything to share. For three files of 4096 bytes where
        // the second is already a name of the kept first, the plan gets 2 targets but 4096 bytes
        // to gain.
        if (members.size() >= 2) {
            ReplaceGroup g;
            g.Group = group;
            g.Kept = keep(members);
            for (int64_t m : members)
                if (m != g.Kept && isTarget(m)) g.Targets.push_back(m);
            if (!g.Targets.empty()) {
                // The pointer is held while identity(t) adds further entries. That works because
                // an unordered_map does not move its elements when it grows; a container that does
                // would leave keptId dangling.
                const auto* keptId = g.Kept >= 0 ? identity(g.Kept) : nullptr;
                for (int64_t t : g.Targets) {
                    FoundRecord r;
                    // Called even when there is no kept identity, because it also stores the
                    // target's identity, which Planned later passes on as the expected one.
                    const auto* id = identity(t);
                    if (keptId && id && *id != *keptId && list_.GetRecord(t, r) &&
                        Shareable(r, list_.Paths()))
                        spaceToGain_ += r.Size;
                }
                targetCount_ += static_cast<int64_t>(g.Targets.size());
                groups_.push_back(std::move(g));
            }
        }
        members.clear();
    };
    std::vector<int64_t> members;
    int32_t group = 0;
    FoundRecord r;
    for (int64_t i = 0; i < list_.RecordCount() && list_.GetRecord(i, r); ++i) {
        if (r.Kind != kRecFile && r.Kind != kRecArchived) continue;
        // A group is a run of neighbouring rows with the same number, so the list must hold a
        // group's rows together. Rows of other kinds in between are passed over and do not end the
        // run.
        if (!members.empty() && r.Group != group) close(group, members);
        group = r.Group;
        members.push_back(i);
    }
    // The last group has no following row to close it. With no members gathered this does nothing.
    close(group, members);
}

// With rows 4, 5 and 6 in a group and 4 and 6 selected, 5 is kept and the other two are targets.
// With all three selected, 4 is kept and 5 and 6 are targets. Rows that cannot share data are
// never kept, and a group without a usable one yields -1.
void DuplicateReplacement::PlanSelected() {
    auto keep = [this](const std::vector<int64_t>& members) {
        int64_t first = -1;
        FoundRecord r;
        for (int64_t m : members) {
            if (!list_.GetRecord(m, r) || !Shareable(r, list_.Paths())) continue;
            if (!list_.IsSelected(m)) return m;
            if (first < 0) first = m;
        }
        return first;
    };
    Plan(keep, [this](int64_t m) { return list_.IsSelected(m); });
}

void DuplicateReplacement::PlanAll(KeepRule rule) {
    auto keep = [this, rule](const std::vector<int64_t>& members) {
        int64_t kept = -1;
        double keptTime = 0;
        FoundRecord r;
        for (int64_t m : members) {
            if (!list_.GetRecord(m, r) || !Shareable(r, list_.Paths())) continue;
            // The comparisons are strict, so the earlier row wins a tie: with times 100, 300 and
            // 300, Newest keeps the second row. Under First, nothing replaces the first usable
            // row.
            bool better = kept < 0 || (rule == KeepRule::Newest && r.Modified > keptTime) ||
                          (rule == KeepRule::Oldest && r.Modified < keptTime);
            if (better) {
                kept = m;
                keptTime = r.Modified;
            }
        }
        return kept;
    };
    Plan(keep, [](int64_t) { return true; });
}

// Describes the file as the list and the plan know it, not as it is on disk now, which gives the
// sharer something to compare against. HaveIdentity is set just when planning obtained an
// identity.
SharedFile DuplicateReplacement::Planned(int64_t index) const {
    SharedFile f;
    FoundRecord r;
    if (!list_.GetRecord(index, r)) return f;
    f.Path = PathOf(index);
    f.Size = r.Size;
    f.Modified = r.Modified;
    auto it = identities_.find(index);
    if (it != identities_.end()) {
        f.HaveIdentity = true;
        f.Dev = it->second.first;
        f.Ino = it->second.second;
    }
    return f;
}

int64_t DuplicateReplacement::ErrorCount() const {
    int64_t n = 0;
    for (int r = 0; r < kShareResultCount; ++r)
        if (IsShareError(static_cast<ShareResult>(r))) n += byResult_[static_cast<size_t>(r)];
    return n;
}

std::string DuplicateReplacement::SummaryText() const {
    std::string s = (DryRun ? "Files to replace: " : "Files replaced: ") + CountText(replaced_) +
                    (DryRun ? ", space to gain: " : ", space gained: ") + SizeText(gained_) +
                    ", files skipped: " + CountText(skipped_);
    std::string reasons;
    for (int r = 0; r < kShareResultCount; ++r) {
        int64_t n = byResult_[static_cast<size_t>(r)];
        // Replaced is left out because the sentence before already gives that number; the brackets
        // hold the skip reasons that occurred.
        if (n == 0 || static_cast<ShareResult>(r) == ShareResult::Replaced) continue;
        if (!reasons.empty()) reasons += ", ";
        reasons += CountText(n) + " " + ShareResultText(static_cast<ShareResult>(r));
    }
    if (!reasons.empty()) s += " (" + reasons + ")";
    if (stopped_) s += "; stopped";
    return s;
}

void DuplicateReplacement::ShowCounters() {
    view_->SetDoneCount(replaced_);
    view_->SetNotDoneCount(skipped_);
    view_->SetCounters(replaced_, gained_, skipped_);
    // Counts handled targets, replaced or skipped, so the bar moves on skips too: 64 of 256 gives
    // 25.
    if (targetCount_ > 0) view_->SetProgress(static_cast<int>(handled_ * 100 / targetCount_));
}

// Here Replaced means "nothing speaks against it yet", and the callers go on to share on that
// value. The record is read first because the later tests, and Account after them, use it.
ShareOutcome DuplicateReplacement::Precheck(const ReplaceGroup& g, int64_t target,
                                            FoundRecord& rec) const {
    ShareOutcome out;
    out.Result = ShareResult::Replaced;
    if (!list_.GetRecord(target, rec))
        out.Result = ShareResult::Missing;
    else if (rec.Kind == kRecArchived || rec.InArchive)
        out.Result = ShareResult::InArchive;
    else if (!list_.Paths().Whole(rec))
        out.Result = ShareResult::NotWhole;
    else if (g.Kept < 0)
        out.Result = ShareResult::InArchive; // the group has no plain file to keep
    return out;
}

void DuplicateReplacement::Account(const ReplaceGroup& g, int64_t target, FoundRecord& rec,
                                   const ShareOutcome& out) {
    // A stopped target was not dealt with, so it is neither counted as skipped nor reported to
    // OnFile.
    if (out.Result == ShareResult::Stopped) {
        stopped_ = true;
        return;
    }
    ++byResult_[static_cast<size_t>(out.Result)];
    if (out.Result == ShareResult::Replaced) {
        ++replaced_;
        gained_ += out.Gained;
        // A dry run counts and reports like a real one, but the rows and identities in the list
        // stay untouched.
        if (!DryRun) {
            FoundRecord keptRec;
            // A hard link has the kept file's time and permissions: the row says so.
            if (method_ == ShareMethod::HardLink && list_.GetRecord(g.Kept, keptRec)) {
                rec.Modified = keptRec.Modified;
                rec.Attributes = keptRec.Attributes;
                list_.PutRecord(target, rec);
            }
            list_.MarkShared(target, method_);
            // A clone made in place is the file the search saw: its identity stays.
            auto it = identities_.find(target);
            // A replaced name may now lead to another inode. The list gets the new identity so
            // that it does not go on describing the file that was there at planning time.
            if (it == identities_.end() || it->second != std::make_pair(out.Dev, out.Ino))
                list_.UpdateIdentity(
                    target, {static_cast<uint64_t>(out.Dev), static_cast<uint64_t>(out.Ino)});
        }
    } else {
        ++skipped_;
        view_->AddSkipped(PathOf(target), ShareResultText(out.Result));
    }
    if (OnFile) OnFile(target, g.Kept, out);
}

// The route for a single thread. Events are processed inside the stop callback, so a stop request
// can take effect during a long comparison and not just between files.
void DuplicateReplacement::Handle(const ReplaceGroup& g, int64_t target, const SharedFile& kept) {
    FoundRecord rec;
    ShareOutcome out = Precheck(g, target, rec);
    if (out.Result == ShareResult::Missing) return; // no such record
    if (out.Result == ShareResult::Replaced)
        out = sharers_[0]->Share(kept, Planned(target), method_, DryRun, [this] {
            Ui().Events->ProcessPendingEvents();
            return stopRequested_.load();
        });
    Account(g, target, rec, out);
}

int DuplicateReplacement::WorkerCount() const {
    if (Workers > 0) return Workers;
    // Sharing is mostly the kernel's work on the file system's metadata and the comparison of
    // the two files' pages: a few threads, each on its own stretch of the disk, overlap it.
    // A short run is not worth them. Counted from the processors the process may use.
    if (targetCount_ < kParallelFrom) return 1;
    // Half the usable processors, between 1 and kMaxWorkers: 1 processor gives 1 worker, 6 give 3,
    // and 16 give 4.
    return static_cast<int>(std::clamp<unsigned>(UsableCores() / 2, 1u, kMaxWorkers));
}

// The workers share files and hand back indexes; this thread waits for them, does the counting and
// keeps the window alive. It returns after every job has an outcome, so the caller may then
// release the kept files.
void DuplicateReplacement::RunBatch(const std::vector<Job>& jobs) {
    // The batch in as many stretches as there are workers, each taken in order by one of
    // them (neighbours in the run order lie near one another on the disk); the outcomes are
    // counted here as they come in.
    const size_t n = sharers_.size();
    std::vector<ShareOutcome> outcomes(jobs.size());
    std::mutex mutex;
    std::condition_variable done;
    std::vector<size_t> finished;
    // A group stays whole on one thread: a hard link changes the kept file (its link count
    // and change time), which another thread holding it would take for a change.
    std::vector<size_t> bounds(n + 1, jobs.size());
    for (size_t w = 0; w < n; ++w) {
        // The even split is moved forward to the next start of a group. For 10 jobs and 4 workers
        // the starts are 0, 2, 5 and 7; if jobs 4 and 5 belong together, the third start becomes
        // 6. A large group can leave a worker with an empty stretch.
        size_t b = std::max(jobs.size() * w / n, w > 0 ? bounds[w - 1] : 0);
        while (b > 0 && b < jobs.size() && jobs[b].Group == jobs[b - 1].Group) ++b;
        bounds[w] = b;
    }
    std::vector<std::thread> threads;
    for (size_t w = 0; w < n; ++w)
        threads.emplace_back([&, w] {
            const size_t from = bounds[w], to = bounds[w + 1];
            // Workers just read the flag; processing events is left to the run thread.
            auto stop = [this] { return stopRequested_.load(); };
            for (size_t i = from; i < to; ++i) {
                const Job& j = jobs[i];
                ShareOutcome out = j.Pre;
                // After a stop the remaining jobs still deliver an outcome. The loop below waits
                // until it has counted as many as there are jobs, so a worker that simply left
                // would keep it waiting forever.
                if (stop())
                    out.Result = ShareResult::Stopped;
                else if (out.Result == ShareResult::Replaced)
                    out = sharers_[w]->Share(*j.Kept, j.Target, method_, DryRun, stop);
                // The outcome is stored before its index is published under the same lock, so the
                // run thread can read it without holding the lock once it has taken the index.
                std::lock_guard<std::mutex> lock(mutex);
                outcomes[i] = out;
                finished.push_back(i);
                done.notify_one();
            }
        });
    for (size_t counted = 0; counted < jobs.size();) {
        std::vector<size_t> ready;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The wait ends after 50 ms even if no file is finished, so events are still processed
            // while large files are compared and a stop request gets through.
            done.wait_for(lock, std::chrono::milliseconds(50), [&] { return !finished.empty(); });
            ready.swap(finished);
        }
        for (size_t i : ready) {
            const Job& j = jobs[i];
            // A copy, because the jobs are constant here and Account changes the record it is
            // given.
            FoundRecord rec = j.Rec;
            Account(groups_[j.Group], j.Index, rec, outcomes[i]);
            ++handled_;
        }
        counted += ready.size();
        if (!ready.empty()) {
            view_->SetStatus(PathOf(jobs[ready.back()].Index));
            ShowCounters();
        }
        Ui().Events->ProcessPendingEvents();
    }
    // The threads refer to local variables of this method, so they must have ended before it
    // returns.
    for (auto& t : threads) t.join();
}

void DuplicateReplacement::RunParallel(const std::vector<size_t>& order) {
    std::vector<Job> jobs;
    std::vector<std::unique_ptr<SharedFile>> kept;
    auto flush = [&] {
        if (!jobs.empty()) RunBatch(jobs);
        jobs.clear();
        kept.clear();
    };
    for (const size_t gi : order) {
        const ReplaceGroup& g = groups_[gi];
        // Jobs keep a plain pointer to this file. Holding it through a unique_ptr keeps its
        // address fixed while the vector grows; it must live until flush has run the batch.
        kept.push_back(std::make_unique<SharedFile>(g.Kept >= 0 ? Planned(g.Kept) : SharedFile{}));
        for (int64_t t : g.Targets) {
            Job j;
            j.Group = gi;
            j.Index = t;
            j.Kept = kept.back().get();
            j.Pre = Precheck(g, t, j.Rec);
            if (j.Pre.Result == ShareResult::Missing) continue; // no such record
            if (j.Pre.Result == ShareResult::Replaced) j.Target = Planned(t);
            jobs.push_back(std::move(j));
        }
        // Tested after a whole group, so a batch never splits one and may exceed kBatch: 4095 jobs
        // plus a group of 3 targets run as 4098.
        if (jobs.size() >= kBatch) flush();
        Ui().Events->ProcessPendingEvents();
        if (stopRequested_ || stopped_) break;
    }
    // Runs the last, smaller batch. After a stop the jobs gathered so far are dropped untouched.
    if (!stopRequested_ && !stopped_) flush();
    if (stopRequested_) stopped_ = true;
}

std::vector<size_t> DuplicateReplacement::RunOrder() const {
    std::vector<size_t> order(groups_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // By the kept file's device and inode, groups without one last in plan order. On XFS the
    // inode number says where the file lies: sharing in that order keeps the metadata the
    // kernel updates for each copy (inode clusters, free space and reference count trees) in
    // cache, where the list's order (by size) goes all over the disk.
    auto key = [this](size_t i) {
        auto it = groups_[i].Kept >= 0 ? identities_.find(groups_[i].Kept) : identities_.end();
        // The leading 0 or 1 puts groups without a known identity last, whatever their device and
        // inode would compare as.
        return it == identities_.end() ? std::make_tuple(1, dev_t{}, ino_t{})
                                       : std::make_tuple(0, it->second.first, it->second.second);
    };
    // Stable, so groups with equal keys stay in plan order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return key(a) < key(b); });
    return order;
}

void DuplicateReplacement::Run() {
    // Events are processed during a run, so the call could come again from within; the second one
    // returns at once.
    if (busy_) return;
    busy_ = true;
    stopRequested_ = stopped_ = false;
    handled_ = replaced_ = gained_ = skipped_ = 0;
    byResult_.fill(0);
    const int workers = WorkerCount();
    for (int w = 0; w < workers; ++w) sharers_.push_back(std::make_unique<FileSharer>());
    view_->SetBusy(true);
    ShowCounters();
    const std::vector<size_t> order = RunOrder();
    if (workers > 1) {
        RunParallel(order);
    } else {
        for (const size_t gi : order) {
            const ReplaceGroup& g = groups_[gi];
            // Built once per group, so the group's targets are all shared against the same
            // expected state of the kept file.
            const SharedFile kept = g.Kept >= 0 ? Planned(g.Kept) : SharedFile{};
            for (int64_t t : g.Targets) {
                Ui().Events->ProcessPendingEvents();
                if (stopRequested_) stopped_ = true;
                if (stopped_) break;
                view_->SetStatus(PathOf(t));
                Handle(g, t, kept);
                ++handled_;
                ShowCounters();
            }
            if (stopped_) break;
        }
    }
    // RunBatch takes its number of threads from the size of this vector, so sharers left over
    // would add to those of the next run.
    sharers_.clear();
    view_->SetStatus(SummaryText());
    view_->SetProgress(0);
    view_->SetBusy(false);
    busy_ = false;
}

} // namespace skr

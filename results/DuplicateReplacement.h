// The core of "Replace with hard links..." and "Replace with clones (copy-on-write)..." of a
// duplicate list, also run by `seekraft-cli dups --replace-with`: in each group, one file is
// kept and the others are made to share its data (results/FileSharer.h), so that every
// name stays and the space of the copies is freed.
//
// The plan says, before anything happens, which file of each group is kept and which files
// are replaced, and how much space that gains at most; the run goes over the plan, counts
// what it replaced, the space gained and what it skipped (and why), marks the replaced rows
// and can be stopped between files and between the blocks of a comparison. A long run shares
// on a few threads at once, the counting and the list's updates staying on the run thread.
#pragma once

#include "records/SearchRecords.h"
#include "results/FileDialogs.h"
#include "results/FileSharer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skr {

class ResultList;

// Which file of a group is kept when every other file is replaced.
enum class KeepRule { First, Newest, Oldest };

struct ReplaceGroup {
    int32_t Group = 0;
    int64_t Kept = -1;            // record index of the file whose data the others share
    std::vector<int64_t> Targets; // record indexes of the files made to share it
};

// What the replacement run shows besides the dialog frame.
class IReplaceView : public IDialogView {
public:
    // Files replaced, bytes gained, files skipped so far.
    virtual void SetCounters(int64_t replaced, int64_t gained, int64_t skipped) {
        (void)replaced, (void)gained, (void)skipped;
    }
    // A file was skipped, with the reason.
    virtual void AddSkipped(const std::string& path, const std::string& reason) {
        (void)path, (void)reason;
    }
};

class DuplicateReplacement {
public:
    DuplicateReplacement(ResultList& list, ShareMethod method);
    void SetView(IReplaceView* view);

    // The result list's selection: in each group the selected files share the data of the
    // group's first file that is not selected (so "all except newest/oldest" keeps the newest
    // or oldest); a group whose files are all selected keeps its first file.
    void PlanSelected();
    // Every group: the file the rule picks is kept, every other file is replaced.
    void PlanAll(KeepRule rule);

    ShareMethod Method() const { return method_; }
    const std::vector<ReplaceGroup>& Groups() const { return groups_; }
    int64_t TargetCount() const { return targetCount_; }
    // The bytes of the targets that are not already names of their kept file: what the run
    // gains at most.
    int64_t SpaceToGain() const { return spaceToGain_; }
    // The path of a record of the list (empty when it did not fit the record).
    std::string PathOf(int64_t index) const;

    // The threads that share files at once; 0: chosen by the run's size and the machine.
    int Workers = 0;
    // With DryRun the run makes every check and changes nothing.
    bool DryRun = false;
    // The "Replace" button: goes over the plan.
    void Run();
    void RequestStop() { stopRequested_ = true; }
    bool Busy() const { return busy_; }
    bool CanClose() const { return !busy_; }
    bool WasStopped() const { return stopped_; }

    int64_t ReplacedCount() const { return replaced_; }
    int64_t GainedBytes() const { return gained_; }
    int64_t SkippedCount() const { return skipped_; }
    int64_t SkippedFor(ShareResult r) const { return byResult_[static_cast<size_t>(r)]; }
    // Skips that are failures (IsShareError).
    int64_t ErrorCount() const;
    // "Files replaced: 3, space gained: 12.0 KB, files skipped: 1 (1 changed since the search)".
    std::string SummaryText() const;

    // Called for every target the run handled (the command line prints from it).
    std::function<void(int64_t index, int64_t kept, const ShareOutcome& outcome)> OnFile;

private:
    void Plan(const std::function<int64_t(const std::vector<int64_t>&)>& keep,
              const std::function<bool(int64_t)>& isTarget);
    SharedFile Planned(int64_t index) const;
    // One target to replace: its record, its planned file, the outcome of the checks made
    // before it is touched (Replaced: go on and share).
    struct Job {
        size_t Group = 0;
        int64_t Index = -1;
        const SharedFile* Kept = nullptr;
        SharedFile Target;
        FoundRecord Rec;
        ShareOutcome Pre;
    };
    // What can be told of the target from the list alone (its record into `rec`); Missing for
    // a record that is not there.
    ShareOutcome Precheck(const ReplaceGroup& g, int64_t target, FoundRecord& rec) const;
    // Counts an outcome, updates the row and tells OnFile and the view.
    void Account(const ReplaceGroup& g, int64_t target, FoundRecord& rec, const ShareOutcome& out);
    void Handle(const ReplaceGroup& g, int64_t target, const SharedFile& kept);
    // The threads that share files at once.
    int WorkerCount() const;
    // The run on several threads, batch after batch of the order.
    void RunParallel(const std::vector<size_t>& order);
    void RunBatch(const std::vector<Job>& jobs);
    void ShowCounters();
    // The groups' indexes in the order the run takes them.
    std::vector<size_t> RunOrder() const;

    ResultList& list_;
    ShareMethod method_;
    IReplaceView* view_;
    std::vector<ReplaceGroup> groups_;
    // Device and inode of each planned file (by record index), as the search saw them (or,
    // for a list without them, as they were when the plan was made).
    std::unordered_map<int64_t, std::pair<dev_t, ino_t>> identities_;
    int64_t targetCount_ = 0;
    int64_t spaceToGain_ = 0;
    // Asked by the window while the run goes on the run thread.
    std::atomic<bool> busy_{false};
    std::atomic<bool> stopRequested_{false};
    bool stopped_ = false;
    int64_t handled_ = 0;
    int64_t replaced_ = 0;
    int64_t gained_ = 0;
    int64_t skipped_ = 0;
    std::array<int64_t, kShareResultCount> byResult_{};
    std::vector<std::unique_ptr<FileSharer>> sharers_; // during a run, one for each thread
    // A run of this many targets shares on several threads, at most kMaxWorkers, handed out
    // kBatch targets at a time.
    static constexpr int64_t kParallelFrom = 256;
    static constexpr unsigned kMaxWorkers = 4;
    static constexpr size_t kBatch = 4096;
};

} // namespace skr

// ParallelSearch: the coordinator of a multi-threaded search. It starts one worker per
// folder list, lets at most a limited number walk at once, shows their summed progress, and
// when all have ended combines their record lists (worker 0's first) and has the operation's
// SearchDone run on the user-interface thread. A worker whose folders lie on a rotational
// disk or a network file system starts up to 100 ms after the one before, so that their walks
// do not compete for the disk's heads or the link; it starts at once when the workers before
// it have all ended, or when the disk has read nothing since the worker before started (its
// walk is served from the page cache). Other workers start at once.
#pragma once

#include "base/SeekBoundCheck.h"
#include "search/FolderReader.h"
#include "search/SearchOperation.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace skr {

// A counting semaphore local to the process, with the run's limit.
class CountingSemaphore {
public:
    explicit CountingSemaphore(int count) : count_(count) {}
    void Acquire();
    void Release();

private:
    std::mutex m_;
    std::condition_variable cv_;
    int count_;
};

class ParallelSearch {
public:
    ParallelSearch(SearchOperation* operation, std::vector<std::unique_ptr<SearchWorker>>& threads,
                   int limit);
    ~ParallelSearch();
    ParallelSearch(const ParallelSearch&) = delete;
    ParallelSearch& operator=(const ParallelSearch&) = delete;

    // Starts the coordinator's thread: only once the operation holds the coordinator, since
    // the run may end (and be stopped through it) at any moment after.
    void Start();
    int RunningCount() const;
    void UpdateProgress();
    void StopAll();
    // Waits until the run is over (SearchDone has run); the coordinator's thread may still be
    // giving back memory, and is waited for when the coordinator is freed.
    void Wait();
    // Waits at most `timeout` for the coordinator to end; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout);
    bool IsFinished() const { return Finished; }
    int64_t LastFoundShown() const { return LastFound; }
    bool Combined = false;
    // Of the workers whose folders lie on a rotational disk or a network file system: how
    // many waited the whole gap after the one before, and how many started early, since the
    // workers before had ended or the disk was not reading.
    int GapsTaken = 0;
    int GapsSkipped = 0;
    // Where runs read the mount table and the block devices' data; tests set a tree of their
    // own before a run.
    static StorageSources& Storage();

private:
    void Execute();
    void Finish();
    bool Combine();
    static std::vector<std::string> FoldersOf(const SearchWorker& worker);
    static bool WalksSeekBound(const SearchWorker& worker, SeekBoundCheck& storage);
    bool WaitBeforeNext(size_t started, const std::optional<DeviceReads>& before,
                        const std::vector<std::string>& folders, SeekBoundCheck& storage);

    int MaxParallel; // the semaphore's initial and largest count
    CountingSemaphore Semaphore;
    SearchOperation* Operation;
    std::vector<std::unique_ptr<SearchWorker>>& Threads;
    std::vector<std::thread> Handles;
    std::atomic<bool> Finished{false};
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> Stopping{false};
    std::atomic<int64_t> LastFound{-1};
    int64_t LastFolders = -1;
    bool ShownNonZero = false;
    std::mutex ThreadsMutex; // StopAll against the clearing of the workers in Finish
    // The coordinator's wait between progress updates, cut short when a worker ends.
    std::mutex PollMutex;
    std::condition_variable PollCv;
    void WakePolling();
    // Set when the coordinator's body has ended, whichever way.
    std::mutex EndMutex;
    std::condition_variable EndCv;
    bool Ended = false;
    // Reads the folders of all workers ahead from the start of the run, so that a worker
    // that starts later finds them read; ends after the workers.
    std::unique_ptr<FolderPrefetcher> ReadAhead;
    std::thread Thread;
};

} // namespace skr

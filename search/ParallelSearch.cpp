#include "search/ParallelSearch.h"

#include "frontend/CoreUi.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"

#include <chrono>
#include <exception>
#include <pthread.h>

namespace skr {

void CountingSemaphore::Acquire() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

void CountingSemaphore::Release() {
    {
        std::lock_guard<std::mutex> lock(m_);
        ++count_;
    }
    cv_.notify_one();
}

ParallelSearch::ParallelSearch(SearchOperation* operation,
                               std::vector<std::unique_ptr<SearchWorker>>& threads, int limit)
    : MaxParallel(limit < 1 ? 1 : limit), Semaphore(MaxParallel), Operation(operation),
      Threads(threads) {
    for (auto& t : Threads) {
        t->Operation = operation;
        t->Acquire = [this] { Semaphore.Acquire(); };
        t->Release = [this] { Semaphore.Release(); };
    }
}

void ParallelSearch::Start() {
    Thread = std::thread([this] { Execute(); });
}

ParallelSearch::~ParallelSearch() {
    if (Thread.joinable()) Thread.join();
    for (auto& h : Handles)
        if (h.joinable()) h.join();
}

void ParallelSearch::Wait() {
    std::unique_lock<std::mutex> lock(EndMutex);
    EndCv.wait(lock, [this] { return Ended; });
}

bool ParallelSearch::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(EndMutex);
    return EndCv.wait_for(lock, timeout, [this] { return Ended; });
}

int ParallelSearch::RunningCount() const {
    if (Threads.empty() || Finished) return 0;
    int n = 0;
    for (const auto& t : Threads)
        if (t->Running) ++n;
    return n;
}

void ParallelSearch::Execute() {
    using namespace std::chrono_literals;
    try {
        ReadAhead = FolderWalker::MakeReadAheadPool();
        if (ReadAhead)
            for (auto& t : Threads) t->ShareReadAhead(*ReadAhead);
        SeekBoundCheck storage(Storage());
        Ui().Events->RunOnUiThread([] {
            Ui().Progress->ShowFound(0);
            Ui().Progress->ShowSearchedDirs(0);
            Ui().Progress->ShowProgress(0);
        });
        for (size_t i = 0; i < Threads.size(); ++i) {
            if (StopRequested) break;
            // Walks that compete for one seek-bound disk or link start apart; others at once.
            // The next worker's disk is read before this one starts, so that this walk's own
            // reads count.
            const bool gap = i + 1 < Threads.size() && WalksSeekBound(*Threads[i + 1], storage);
            const std::vector<std::string> nextFolders =
                gap ? FoldersOf(*Threads[i + 1]) : std::vector<std::string>();
            const std::optional<DeviceReads> before =
                gap ? storage.SeekBoundReads(nextFolders) : std::nullopt;
            SearchWorker* t = Threads[i].get();
            t->Running = true;
            Handles.emplace_back([this, t] {
                pthread_setname_np(pthread_self(), "skr-walk");
                t->Execute();
                WakePolling();
            });
            if (!gap) continue;
            if (WaitBeforeNext(i, before, nextFolders, storage))
                ++GapsTaken;
            else if (!StopRequested)
                ++GapsSkipped;
        }
        while (RunningCount() > 0 && !StopRequested) {
            UpdateProgress();
            // 50 ms between updates, ended early when the last worker ends or a stop comes.
            std::unique_lock<std::mutex> lock(PollMutex);
            PollCv.wait_for(lock, 50ms, [this] { return RunningCount() == 0 || StopRequested; });
        }
        while (Stopping) std::this_thread::sleep_for(50ms);
        // Every worker has ended its walk or been told to stop: wait for all of them before
        // their lists are combined.
        for (auto& h : Handles)
            if (h.joinable()) h.join();
        // Workers that never walked are done with the read-ahead too; the helpers themselves
        // end once the result is handed over.
        for (auto& t : Threads) t->Walker->LeaveReadAhead();
        if (ReadAhead) ReadAhead->StopHelpers();
        UpdateProgress();
        Finish();
    } catch (const std::exception& e) {
        std::string text = std::string("ThreadHandler.Execute: ") + e.what();
        Ui().Events->RunOnUiThread([text] { Ui().Messages->ErrorText(text); });
    }
    {
        std::lock_guard<std::mutex> lock(EndMutex);
        Ended = true;
    }
    EndCv.notify_all();
    // The helpers are done; their memory is given back while the caller goes on.
    ReadAhead.reset();
}

StorageSources& ParallelSearch::Storage() {
    static StorageSources sources;
    return sources;
}

std::vector<std::string> ParallelSearch::FoldersOf(const SearchWorker& worker) {
    std::vector<std::string> folders;
    if (worker.DirList)
        for (const auto& folder : *worker.DirList) folders.push_back(folder.Path);
    return folders;
}

bool ParallelSearch::WalksSeekBound(const SearchWorker& worker, SeekBoundCheck& storage) {
    for (const auto& folder : FoldersOf(worker))
        if (storage.IsSeekBound(folder)) return true;
    return false;
}

// The gap before the next worker, after the one at `started` has been started: 100 ms, cut
// short when every worker started so far has ended (nothing left to compete with) or when,
// at a look 10 ms in, the next worker's disks have completed no read since `before` was read
// and have none in flight. A walk that needs the disk asks for its first folders within a
// fraction of a millisecond (the read-ahead helpers from the start of the run), and a read on
// a rotational disk takes several milliseconds: after 10 ms such a read has completed or is
// still in flight. Reads of other processes keep the gap too. Without the disks' statistics
// (a network file system) only the end of the workers cuts it short. True when the whole gap
// was waited.
bool ParallelSearch::WaitBeforeNext(size_t started, const std::optional<DeviceReads>& before,
                                    const std::vector<std::string>& folders,
                                    SeekBoundCheck& storage) {
    using namespace std::chrono_literals;
    const auto from = std::chrono::steady_clock::now();
    auto cut = [&] {
        if (StopRequested) return true;
        for (size_t j = 0; j <= started; ++j)
            if (Threads[j]->Running) return false;
        return true;
    };
    std::unique_lock<std::mutex> lock(PollMutex);
    if (before) {
        if (PollCv.wait_until(lock, from + 10ms, cut)) return false;
        const std::optional<DeviceReads> now = storage.SeekBoundReads(folders);
        if (now && now->Completed == before->Completed && now->InFlight == 0) return false;
    }
    return !PollCv.wait_until(lock, from + 100ms, cut);
}

void ParallelSearch::WakePolling() {
    { std::lock_guard<std::mutex> lock(PollMutex); }
    PollCv.notify_all();
}

void ParallelSearch::UpdateProgress() {
    IProgressView* pv = Ui().Progress;
    if (StopRequested) return;
    uint64_t f = 0, d = 0;
    for (const auto& t : Threads) {
        f += t->Walker->Counters.Found;
        d += t->Walker->Counters.Folders;
    }
    if (!Options().ShowProgress) return;
    auto step = [](uint64_t v, uint64_t& s, uint64_t& w) {
        if (v <= 50) {
            s = 1, w = 1;
        } else if (v <= 300) {
            s = 5, w = 1;
        } else if (v <= 1000) {
            s = 10, w = 5;
        } else {
            s = 50, w = 10;
        }
    };
    uint64_t s, w;
    bool showF = false, showD = false;
    if (static_cast<int64_t>(f) != LastFound) {
        LastFound = static_cast<int64_t>(f);
        step(f, s, w);
        showF = f % s <= w || !ShownNonZero;
        if (showF && f > 0) ShownNonZero = true;
    }
    if (static_cast<int64_t>(d) != LastFolders) {
        LastFolders = static_cast<int64_t>(d);
        step(d, s, w);
        showD = d % s <= w;
    }
    if (showF || showD)
        Ui().Events->RunOnUiThread([pv, f, d, showF, showD] {
            if (showF) pv->ShowFound(f);
            if (showD) pv->ShowSearchedDirs(d);
        });
}

void ParallelSearch::StopAll() {
    Stopping = true;
    StopRequested = true;
    std::lock_guard<std::mutex> lock(ThreadsMutex);
    try {
        for (auto& t : Threads) t->Stop();
    } catch (...) {
    }
    Stopping = false;
    WakePolling();
}

bool ParallelSearch::Combine() {
    try {
        if (Threads.empty()) return false;
        std::unique_ptr<RecordList> target = Threads[0]->TakeRecords();
        if (!target) return false;
        if (Threads.size() > 1) {
            std::vector<RecordList*> sources;
            for (size_t i = 1; i < Threads.size(); ++i)
                if (Threads[i]->Records) sources.push_back(Threads[i]->Records.get());
            RecordList::MoveLists(*target, sources, true);
        }
        Operation->Records = std::move(target);
        return true;
    } catch (const std::exception& e) {
        // The workers' lists could not be joined: what is shown is not all that was found.
        std::string text = std::string("ThreadHandler.Combine: ") + e.what();
        Operation->NoteLoss(text);
        Ui().Events->RunOnUiThread([text] { Ui().Messages->ErrorText(text); });
        return false;
    }
}

void ParallelSearch::Finish() {
    const bool combine = !(StopRequested && Operation->Kind == ListKind::Duplicates);
    if (combine)
        Ui().Events->RunOnUiThread([] { Ui().Progress->ShowState("Combining found files..."); });
    {
        // The walks' lists become the operation's, and the walks go, in one step for a
        // program that takes what was found (SeizeFound).
        WriteGate::Pass pass(Operation->ListsGate);
        if (!combine) {
            if (!Threads.empty()) Operation->Records = Threads[0]->TakeRecords();
        } else {
            Combined = Combine();
        }
        std::lock_guard<std::mutex> lock(ThreadsMutex);
        Threads.clear();
        Finished = true;
    }
    SearchOperation* op = Operation;
    Ui().Events->RunOnUiThread([op] { op->SearchDone(); });
}

} // namespace skr

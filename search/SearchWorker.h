// TSearchThread: one walk over a list of folders, with its own walker and record list. In a
// single-threaded run Execute is called directly on the calling thread.
#pragma once

#include "search/SearchOperation.h"
#include "search/FolderWalker.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class TSearchThread {
public:
    TSearchThread(uint32_t kind, TFunc* operation, const std::vector<TDirlistEntry>* dirList,
                  const TExtPar* ext, const TEasyPar* easy, bool easyPage, bool singleMode,
                  int index);
    virtual ~TSearchThread() = default;

    void SetCallbacks(TmySearch::FolderFn onFolder, TmySearch::FileFn onFile,
                      TmySearch::FilterFn onFilter, TmySearch::FoundFn onFound) {
        // A filter of the search's own may look at more than the name: read every entry.
        if (onFilter) Walker->SetNamePrefilter(false);
        Walker->SetCallbacks(std::move(onFolder), std::move(onFile), std::move(onFilter),
                             std::move(onFound));
    }
    // Walks the folder list; `acquire`/`release` take and give back a slot of the run's
    // semaphore in a multi-threaded run.
    void Execute();
    // Hands the folder list to the read-ahead pool of the run, before the walk starts.
    void ShareReadAhead(FolderPrefetcher& pool);
    void Stop();
    // Builds the found-file record and appends it to `list`.
    virtual void AddFound(TVLM& list, const std::string& folder, const TWalkRec& rec);
    void FoldCounters();
    // Takes the record list out of the thread (thread 0's becomes the operation's).
    std::unique_ptr<TVLM> TakeRecords() { return std::move(Records); }

    int Index;
    TFunc* Operation;
    uint32_t Kind;
    bool SingleMode;
    std::atomic<bool> Stopped{false};
    bool CountersFolded = false;
    std::unique_ptr<TmySearch> Walker;
    std::unique_ptr<TVLM> Records;
    const std::vector<TDirlistEntry>* DirList;
    std::atomic<bool> Running{false};
    std::atomic<bool> Finished{false};
    std::string CurrentFolder;
    bool FromSimplePage;
    const TEasyPar* EasyCriteria;
    const TExtPar* ExtCriteria;
    // Multi-threaded runs: the semaphore around the walk.
    std::function<void()> Acquire, Release;

private:
    std::vector<std::pair<std::string, bool>> Folders() const;
};

} // namespace skr

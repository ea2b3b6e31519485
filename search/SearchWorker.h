// SearchWorker: one walk over a list of folders, with its own walker and record list. In a
// single-threaded run Execute is called directly on the calling thread.
#pragma once

#include "base/WriteGate.h"
#include "search/FolderWalker.h"
#include "search/SearchOperation.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class SearchWorker {
public:
    SearchWorker(ListKind kind, SearchOperation* operation,
                 const std::vector<FolderListEntry>* dirList, const ExtendedCriteria* ext,
                 const SimpleCriteria* simple, bool simplePage, bool singleMode, int index);
    virtual ~SearchWorker() = default;

    void SetCallbacks(FolderWalker::FolderFn onFolder, FolderWalker::FileFn onFile,
                      FolderWalker::FilterFn onFilter, FolderWalker::FoundFn onFound) {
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
    virtual void AddFound(RecordList& list, const std::string& folder, const WalkEntry& rec);
    void FoldCounters();
    // Takes the record list out of the thread (thread 0's becomes the operation's).
    std::unique_ptr<RecordList> TakeRecords() { return std::move(Records); }

    int Index;
    SearchOperation* Operation;
    ListKind Kind;
    bool SingleMode;
    std::atomic<bool> Stopped{false};
    bool CountersFolded = false;
    std::unique_ptr<FolderWalker> Walker;
    std::unique_ptr<RecordList> Records;
    // Held while a found record goes to Records, so that a program that must end now can take
    // the list as it stands (SearchOperation::SeizeFound).
    WriteGate Gate;
    const std::vector<FolderListEntry>* DirList;
    std::atomic<bool> Running{false};
    std::atomic<bool> Finished{false};
    std::string CurrentFolder;
    bool FromSimplePage;
    const SimpleCriteria* Simple;
    const ExtendedCriteria* Extended;
    // Multi-threaded runs: the semaphore around the walk.
    std::function<void()> Acquire, Release;

private:
    std::vector<std::pair<std::string, bool>> Folders() const;
};

} // namespace skr

// SearchOperation: the search operation every search derives from. It holds the criteria, the walk
// over the chosen folders, the counters and the record list of found files, and fixes the order of
// the steps; derived searches override single steps.
#pragma once

#include "base/WriteGate.h"
#include "frontend/RunSkips.h"
#include "frontend/SearchCounters.h"
#include "records/KeyedList.h"
#include "records/ListKind.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace skr {
class RegexList;
}

namespace skr {

class SearchWorker;
class ParallelSearch;

// What a search hands to the result page when it ends: the list to show (a duplicate search
// gives its duplicate list) and whether a text search's line rows go with it.
struct HandedList {
    RecordList* Records = nullptr;
    bool TextLineRows = false;
    // FileIdentityRecords of the records, in list order, where the search kept them (the
    // duplicate search); null otherwise.
    RecordList* Identities = nullptr;
};

// What a run has found so far, taken by a program that must end now (SeizeFound): the lists
// in the order they are shown, each whole. `Whole` is false when a list could not be taken in
// time and is left out.
struct SeizedLists {
    std::vector<RecordList*> Lists;
    bool Whole = true;
};

// One folder of a folder list.
struct FolderListEntry {
    std::string Path; // with trailing "/"
    bool Subfolders;
};

class SearchOperation {
public:
    SearchOperation(ListKind kind, bool simplePage, const ExtendedCriteria* ext,
                    const SimpleCriteria* simple);
    virtual ~SearchOperation();
    SearchOperation(const SearchOperation&) = delete;
    SearchOperation& operator=(const SearchOperation&) = delete;

    virtual void ShowProgress();
    virtual void InstallCallbacks() {}
    // Runs the search; returns the found count, or 0 for a multi-threaded run still going.
    virtual uint64_t Go();
    virtual void SearchDone();
    // "Stop": ends the walk (a duplicate search its comparison too); returns the found count.
    virtual uint64_t Stop();
    virtual void ShowResult();
    // Hands `list` to the result page, which takes it from Handed when it shows the list.
    void HandOver(RecordList* list);
    void UpdateItemName(int64_t index, const std::string& newFolder, const std::string& newName);
    int ItemKind(int64_t index);

    // Called by the walker of a single-threaded run after it copied its counters.
    virtual void UpdateProgress();
    // The derived search's own found count (duplicates and text); Counters.Found otherwise.
    virtual uint64_t FoundCount() const { return Counters.Found; }

    bool ListsByDisk = false;
    std::atomic<bool> Stopped{false};
    ListKind Kind;
    std::unique_ptr<RecordList> Records;
    // The list this search gave to the result page when it ended.
    HandedList Handed;
    bool FromSimplePage;
    const SimpleCriteria* Simple;
    const ExtendedCriteria* Extended;
    // File name regular expressions beside the criteria's masks (none: the masks alone).
    std::shared_ptr<const RegexList> NameRegexes;
    std::atomic<bool> MultiThreaded{false};
    std::unique_ptr<SearchWorker> SingleThread;
    SearchCounters Counters;
    // What the run passed over (archive entries it could not read, ...), said at its end.
    RunSkips Skips;
    // Says it: below the message of a search that found nothing (`nothingText`), else on the
    // result page's status line. Nothing when nothing was passed over.
    void ShowSkips(const std::string& nothingText = {});
    std::mutex Lock; // guards Counters while threads fold theirs in

    // The run ended without part of what it found (records lost for want of room in the work
    // folder, a sort that failed): NoteLoss keeps the first message the user was given for it,
    // from whichever thread met the loss; Loss is empty while the run is whole.
    void NoteLoss(const std::string& message);
    std::string Loss() const;

    // For a program that must end now, while the run may be stuck for good in a call that
    // never returns: takes what the run has found as it stands, waiting until `until` at most
    // for a change in progress. From then on nothing of the run changes those lists (a thread
    // of the run that would stops there), so that they can be written from this thread. A
    // file search gives its list, or, before the walks' lists are joined, each walk's list;
    // a duplicate search its duplicate list, groups whole.
    virtual SeizedLists SeizeFound(std::chrono::steady_clock::time_point until);
    // Held while the lists of the run change hands (a walk's list becomes the operation's,
    // the walks go) and, in a duplicate search, while groups go to the duplicate list.
    WriteGate ListsGate;

    // Multi-threaded runs.
    std::vector<std::unique_ptr<SearchWorker>> Threads;
    std::vector<std::vector<FolderListEntry>> DirLists;
    std::unique_ptr<ParallelSearch> Handler;
    bool InitFunc();
    int PrepDirListsPhysical();
    int PrepDirListsDrives();
    int PrepDirListsFolders();
    void CreateThreads();
    // Waits until a multi-threaded run has ended (its SearchDone has run); returns at once for a
    // single-threaded run, which ends inside Go.
    void WaitForRun();
    // Whether the run is over: a single-threaded run once Go has returned, a multi-threaded one
    // once its coordinator has ended. Asked on the thread that called Go.
    virtual bool RunEnded();

protected:
    mutable std::mutex LossLock;
    std::string LossMessage; // under LossLock
    uint64_t RunSingle();
    uint64_t RunThreads();
    // The folder list of a single-threaded run: the search walk list in slot order.
    std::vector<FolderListEntry> SearchFolderList() const;
    void ShowNothingFound();
    // A search that could not run: the status line shows why, "Stop" goes, "Main Window" comes.
    void ShowFailed(const std::string& text);
    // When the found list lost records for want of room in the work folder: the counters are
    // set to what the list holds and "Disk is full!" is shown with the work folder (and noted
    // as the run's loss).
    void ReportShortList();
    // Closes the progress window, shows the list on the "Found Files" page with the found
    // count and size of the counters, and the deleted and selected labels at "0".
    void ShowFoundList();
};

// The file search.
class FileSearch : public SearchOperation {
public:
    FileSearch(bool simplePage, const ExtendedCriteria* ext, const SimpleCriteria* simple)
        : SearchOperation(ListKind::Files, simplePage, ext, simple) {}
    uint64_t Go() override;
};

// The process-wide current search operation (the one whose list is shown); owned here.
SearchOperation* CurrentSearch();
void SetCurrentSearch(std::unique_ptr<SearchOperation> op);
void FreeCurrentSearch();

} // namespace skr

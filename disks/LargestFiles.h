// LargestFiles: the largest-files search. It walks one folder with all its subfolders and keeps
// the N largest files seen so far; the result is a list of kind LargestFiles, largest first.
#pragma once

#include "records/KeyedList.h"
#include "search/FolderWalker.h"
#include "search/SearchOperation.h"

#include <memory>
#include <mutex>

namespace skr {

class LargestFiles : public SearchOperation {
public:
    // `criteria`: the simple-page record with the mask and the one folder to walk.
    LargestFiles(int wanted, const SimpleCriteria& criteria);
    // The same search with every criterion of an "Ext.Parameters" record (masks, excluded
    // masks and folders, size, date, attributes) as the filter, over the walk lists made from
    // it (the command line's criteria).
    LargestFiles(int wanted, const ExtendedCriteria& criteria);
    ~LargestFiles() override;

    void InstallCallbacks() override;
    uint64_t Go() override;
    void SearchDone() override;
    // The largest files kept so far, in the list's order.
    SeizedLists SeizeFound(std::chrono::steady_clock::time_point until) override;

    bool AcceptFile(const WalkEntry& rec);
    void AddFile(const std::string& folder, const WalkEntry& rec);

    // The status line while searching: "Searching for largest file." or
    // "Searching for N largest files.".
    static std::string StateText(int wanted);

    int Wanted;
    KeyedList Candidates; // holders of FoundRecord copies keyed by size ("%20s")
    int64_t MinSize = -1;
    int MinIndex = -1;
    SimpleCriteria Criteria;
    std::unique_ptr<ExtendedCriteria> ExtCriteria; // with the second constructor

private:
    void RecomputeMin();
    // Puts the kept candidates into Records, largest first.
    void FillRecords();
    bool listed_ = false; // Records holds the result (under ListsGate)
    std::timed_mutex candidatesLock_;
    WholePaths paths_; // of the candidates whose texts did not fit (dropped with them)
    WildcardMask mask_;
};

// The simple-page criteria of a largest-files search of `folder` (mask "*", with subfolders).
SimpleCriteria LargeFilesCriteria(const std::string& folder);

} // namespace skr

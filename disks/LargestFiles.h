// TFindLarge: the largest-files search. It walks one folder with all its subfolders and keeps
// the N largest files seen so far; the result is a list of kind 6, largest first.
#pragma once

#include "search/SearchOperation.h"
#include "records/KeyedList.h"
#include "search/FolderWalker.h"

#include <mutex>

namespace skr {

class TFindLarge : public TFunc {
public:
    // `criteria`: the simple-page record with the mask and the one folder to walk.
    TFindLarge(int wanted, const TEasyPar& criteria);
    ~TFindLarge() override;

    void InstallCallbacks() override;
    uint64_t Go() override;
    void SearchDone() override;

    bool AcceptFile(const TWalkRec& rec);
    void AddFile(const std::string& folder, const TWalkRec& rec);

    // The status line while searching: "Searching for largest file." or
    // "Searching for N largest files.".
    static std::string StateText(int wanted);

    int Wanted;
    TmyHashlist Candidates; // holders of TFoundRec copies keyed by size ("%20s")
    int64_t MinSize = -1;
    int MinIndex = -1;
    TEasyPar Criteria;

private:
    void RecomputeMin();
    std::mutex candidatesLock_;
    TMask mask_;
};

// The simple-page criteria of a largest-files search of `folder` (mask "*", with subfolders).
TEasyPar LargeFilesCriteria(const std::string& folder);

} // namespace skr

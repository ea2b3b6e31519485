// DuplicateSetSearch: duplicates by set. Two walks, first over the source set and then
// over the search set, each a DuplicateSetWalk; when the second has ended, the comparison worker
// lists the files of the search set that duplicate files of the source set.
//
// The list: only files of the search set, never a file of the source set (so deleting every
// listed file keeps every source file). Each group holds the search files that duplicate one
// source file; groups are numbered 1, 2, 3, ... in the order of the source files they
// duplicate (by size, largest first, then by name, when contents count; by name when only
// names count), and a group lists its files in the order of the sorted search list. A search
// file that is itself a file of the source set (the same device and inode, reached through
// overlapping sets or a hard link) is never listed.
#pragma once

#include "duplicates/DuplicateOperation.h"

#include <memory>
#include <string>

namespace skr {

class DuplicateSetSearch;
class DuplicateSetWorker;

// One side of a duplicates-by-set search (kind DuplicateSetSide): a walk over the source or the
// search folders with the set's own file filters.
class DuplicateSetWalk : public SearchOperation {
public:
    DuplicateSetWalk();
    // Builds the criteria record and the walk lists of its side from the set's parameters.
    void Prepare(bool isSource, const DuplicateSetCriteria& params, const std::string& setName,
                 DuplicateSetSearch* owner);
    // Walks with its own walk lists (multi-threaded when the options ask for it).
    uint64_t Go() override;
    // The walk has ended: the owner goes on.
    void SearchDone() override;

    bool IsSource = false;
    std::unique_ptr<DuplicateSetCriteria> Params;
    std::unique_ptr<ExtendedCriteria> Criteria;
    DuplicateSetSearch* Owner = nullptr;
    std::string SetName;
    WalkListSet Lists;
};

class DuplicateSetSearch : public DuplicateOperation {
public:
    explicit DuplicateSetSearch(const DuplicateSetCriteria& params);
    ~DuplicateSetSearch() override;

    uint64_t Go() override;
    void SearchDone() override;
    // Stops both walks and the comparison.
    void StopCompare();
    uint64_t Stop() override;
    // Waits until both walks (and so the comparison that follows them) are over; for front
    // ends without an event loop.
    void WaitForWalks();
    // Both walks are over (the search walk, when there is one, starts as the source walk ends).
    bool RunEnded() override;
    // A walk has ended: after the source walk the search walk starts, after the search walk
    // the comparison runs.
    void WalkDone(DuplicateSetWalk& walk);

    std::unique_ptr<DuplicateSetWalk> SourceSearch;
    std::unique_ptr<DuplicateSetWalk> TargetSearch;
    std::unique_ptr<DuplicateSetWorker> Worker;
    std::unique_ptr<DuplicateSetCriteria> Params;

private:
    void StartWalk(bool source);
};

} // namespace skr

// What the two duplicate searches (by content or name, and by set) share: their options, the
// duplicate list with its totals, the comparison buffers, and how the progress window shows
// the end of the walk.
#pragma once

#include "duplicates/CompareBuffers.h"
#include "search/SearchOperation.h"

#include <cstdint>
#include <memory>

namespace skr {

class DuplicateOperation : public SearchOperation {
public:
    DuplicateOperation(ListKind kind, bool simplePage, const ExtendedCriteria* ext,
                       const SimpleCriteria* simple);

    void ShowResult() override;
    uint64_t FoundCount() const override { return static_cast<uint64_t>(DupFiles); }
    // The duplicate list, with the groups formed so far.
    SeizedLists SeizeFound(std::chrono::steady_clock::time_point until) override;

    bool SameContent = false;
    bool SameName = false;
    bool IgnoreExtension = false;
    std::unique_ptr<RecordList> DupList;
    // The FileIdentityRecord of each record of the duplicate list, in its order, where the
    // comparison keeps them (the duplicate search; empty for duplicates by set).
    std::unique_ptr<RecordList> DupIdentities;
    int64_t DupFiles = 0;
    int64_t DupGroups = 0;
    int64_t DupSize = 0;
    CompareBuffers Buffers; // Buffer, Buffer2 and HalfSize
    // The list ShowResult gave to the result list handler.
    RecordList* Shown = nullptr;

protected:
    // Empties the duplicate list before a comparison.
    void ClearDuplicates();
    // The walk has ended. With `nothingToCompare` (stopped, or no file found) an open progress
    // window says "Search stopped." and offers "Main Window"; otherwise its information line
    // goes and the comparison's progress starts from 0.
    void ShowWalkEnd(bool nothingToCompare);
};

} // namespace skr

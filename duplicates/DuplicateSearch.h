// DuplicateSearch: the duplicate search. The walk of the search operation fills the found
// list; then the comparison worker sorts it and writes every member of every group of duplicates,
// with its group number, to the duplicate list: groups in the order they are formed, each
// group's first file first, the others in found-list order.
#pragma once

#include "duplicates/DuplicateOperation.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace skr {

class DuplicateComparison;

class DuplicateSearch : public DuplicateOperation {
public:
    // The three options come from the page record in use.
    DuplicateSearch(bool simplePage, const ExtendedCriteria* ext, const SimpleCriteria* simple);
    ~DuplicateSearch() override;

    uint64_t Go() override;
    void SearchDone() override;
    // Stops the walk's operation and the comparison.
    void StopCompare();
    uint64_t Stop() override;
    bool AllocBuffers() { return Buffers.Alloc(); }

    std::unique_ptr<DuplicateComparison> Worker; // made and looked at under workerLock_

private:
    // A stop may come from another thread than the one that makes the comparison (the command
    // line stops from its main thread while the run's coordinator goes on to compare).
    std::mutex workerLock_;
};

} // namespace skr

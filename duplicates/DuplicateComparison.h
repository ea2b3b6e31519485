// DuplicateComparison: the comparison stage of the duplicate search. Its Execute runs on the
// user-interface thread (it is never started as a thread) and keeps the window alive by
// processing pending events at fixed points.
#pragma once

#include "duplicates/ContentComparer.h"
#include "duplicates/StoreMemory.h"

#include <cstdint>

namespace skr {

class DuplicateSearch;

class DuplicateComparison : public ContentComparer {
public:
    explicit DuplicateComparison(DuplicateSearch& owner);

    void Execute();
    bool IsStopped() const override;

    // Whether the run of `cnt` files of `size` bytes from `start` goes through the comparison
    // store; `fit` receives how many of its files the store keeps in memory.
    static bool CanOptimiseGroup(int64_t size, int64_t cnt, int64_t& fit);

    DuplicateSearch& Owner;
    RecordList* Found; // the owner's found list

protected:
    void Join(RunMember& r, RunMember& c, int64_t size) override;

private:
    void CompareContents();
    bool CompareThroughStore(std::vector<RunMember>& run, int64_t start, int64_t size, int64_t fit);
    void NameComparison();
    void ContentFinish();
    void Finish();

    // The comparison stores' block, kept from one store to the next.
    StoreMemory StoreBlocks;
};

} // namespace skr

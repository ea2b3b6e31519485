// TSameFilesThread: the comparison stage of the duplicate search. Its Execute runs on the
// user-interface thread (it is never started as a thread) and keeps the window alive by
// processing pending events at fixed points.
#pragma once

#include "duplicates/ContentComparer.h"

#include <cstdint>

namespace skr {

class TSame;

class TSameFilesThread : public TSameCompare {
public:
    explicit TSameFilesThread(TSame& owner);

    void Execute();
    bool IsStopped() const override;

    // Whether the run of `cnt` files of `size` bytes from `start` goes through the comparison
    // store; `fit` receives how many of its files the store keeps in memory.
    static bool CanOptimiseGroup(int64_t size, int64_t cnt, int64_t& fit);

    TSame& Owner;
    TVLM* Found; // the owner's found list

protected:
    void Join(TRunMember& r, TRunMember& c, int64_t size) override;

private:
    void CompareContents();
    bool CompareThroughStore(std::vector<TRunMember>& run, int64_t start, int64_t size,
                             int64_t fit);
    void NameComparison();
    void ContentFinish();
    void Finish();
};

} // namespace skr

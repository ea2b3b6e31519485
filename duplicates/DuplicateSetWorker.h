// TDupSetWorker: the comparison of duplicates by set. Both found lists are sorted (by size and
// name when contents count, by name otherwise); runs of one size found in both lists are
// compared with the source files as references and the search files as candidates.
#pragma once

#include "duplicates/ContentComparer.h"

namespace skr {

class TDupSet;

class TDupSetWorker : public TSameCompare {
public:
    explicit TDupSetWorker(TDupSet& owner);
    void Execute();
    bool IsStopped() const override;

    TDupSet& Owner;

protected:
    void Join(TRunMember& r, TRunMember& c, int64_t size) override;
    void DropSecondPaths(std::vector<TRunMember>& run) override;

private:
    void CompareContents(TVLM& source, TVLM& search);
    void CompareNames(TVLM& source, TVLM& search);
    void Finish();
};

} // namespace skr

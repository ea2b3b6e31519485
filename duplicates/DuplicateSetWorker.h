// DuplicateSetWorker: the comparison of duplicates by set. Both found lists are sorted (by size and
// name when contents count, by name otherwise); runs of one size found in both lists are
// compared with the source files as references and the search files as candidates.
#pragma once

#include "duplicates/ContentComparer.h"

namespace skr {

class DuplicateSetSearch;

class DuplicateSetWorker : public ContentComparer {
public:
    explicit DuplicateSetWorker(DuplicateSetSearch& owner);
    void Execute();
    bool IsStopped() const override;

    DuplicateSetSearch& Owner;

protected:
    void Join(RunMember& r, RunMember& c, int64_t size) override;
    void DropSecondPaths(std::vector<RunMember>& run) override;

private:
    void CompareContents(RecordList& source, RecordList& search);
    void CompareNames(RecordList& source, RecordList& search);
    void Finish();
};

} // namespace skr

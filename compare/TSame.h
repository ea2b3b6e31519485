// TSame: the duplicate search (kind 2). The walk of the search operation fills the found list;
// then the comparison worker sorts it and writes every member of every group of duplicates,
// with its group number, to the duplicate list: groups in the order they are formed, each
// group's first file first, the others in found-list order.
#pragma once

#include "compare/TSameBuffers.h"
#include "engine/TFunc.h"

#include <cstdint>
#include <memory>

namespace skr {

class TSameFilesThread;

class TSame : public TFunc {
public:
    // The three options come from the page record in use.
    TSame(bool easyPage, const TExtPar* ext, const TEasyPar* easy);
    ~TSame() override;

    uint64_t Go() override;
    void SearchDone() override;
    void ShowResult() override;
    uint64_t FoundCount() const override { return static_cast<uint64_t>(DupFiles); }
    // Stops the walk's operation and the comparison.
    void StopCompare();
    uint64_t Stop() override;
    bool AllocBuffers() { return Buffers.Alloc(); }

    bool SameContent;
    bool SameName;
    bool IgnoreExtension;
    std::unique_ptr<TSameFilesThread> Worker;
    std::unique_ptr<TVLM> DupList;
    int64_t DupFiles = 0;
    int64_t DupGroups = 0;
    int64_t DupSize = 0;
    TCompareBuffers Buffers; // Buffer, Buffer2 and HalfSize
    // The list ShowResult gave to the result list handler.
    TVLM* Shown = nullptr;
};

} // namespace skr

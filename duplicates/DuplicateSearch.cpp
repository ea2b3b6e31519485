#include "duplicates/DuplicateSearch.h"

#include "duplicates/ContentComparer.h"
#include "duplicates/DuplicateComparison.h"
#include "frontend/CoreUi.h"
#include "base/Messages.h"
#include "settings/SearchContext.h"
#include "search/ParallelSearch.h"

namespace skr {

TSame::TSame(bool easyPage, const TExtPar* ext, const TEasyPar* easy)
    : TDupOperation(kKindSame, easyPage, ext, easy) {
    if (easyPage && easy) {
        SameContent = easy->SameContent != 0;
        SameName = easy->SameFilename != 0;
        IgnoreExtension = easy->IgnoreExtension != 0;
    } else if (ext) {
        SameContent = ext->SameContent != 0;
        SameName = ext->SameFilename != 0;
        IgnoreExtension = ext->IgnoreExtension != 0;
    } else {
        SameContent = true;
        SameName = IgnoreExtension = false;
    }
}

TSame::~TSame() {
    // The walk's threads may still refer to the operation: let them end first.
    Handler.reset();
    Worker.reset();
}

uint64_t TSame::Go() {
    if (!Buffers.Allocated() && !AllocBuffers()) return 0;
    ShowProgress();
    Ui().Progress->ShowState("Searching duplicate files...");
    return TFunc::Go();
}

uint64_t TSame::Stop() {
    uint64_t found = TFunc::Stop();
    StopCompare();
    return found;
}

void TSame::StopCompare() {
    Stopped = true;
    if (Worker) Worker->Stopped = true;
}

void TSame::SearchDone() {
    ReportShortList();
    ShowWalkEnd(Counters[0] == 0 || Stopped);
    if (Stopped) return;
    if (Counters[0] >= 1) {
        Ui().Progress->ShowInfo("");
        ClearDuplicates();
        Worker = std::make_unique<TSameFilesThread>(*this);
        Worker->Execute();
    }
    Ui().Events->ProcessPendingEvents();
}

} // namespace skr

#include "duplicates/DuplicateOperation.h"

#include "frontend/CoreUi.h"
#include "base/Messages.h"
#include "settings/SearchContext.h"
#include "records/RecordList.h"

namespace skr {

TDupOperation::TDupOperation(int kind, bool easyPage, const TExtPar* ext, const TEasyPar* easy)
    : TFunc(kind, easyPage, ext, easy),
      DupList(std::make_unique<TVLM>(Tuning().ItemsInMem, kFoundRecSize)) {}

void TDupOperation::ShowResult() {
    HandOver(DupList.get());
    Shown = DupList.get();
}

void TDupOperation::ClearDuplicates() {
    DupList->Clear();
    DupFiles = DupGroups = DupSize = 0;
    Shown = nullptr;
}

void TDupOperation::ShowWalkEnd(bool nothingToCompare) {
    IProgressView* pv = Ui().Progress;
    if (nothingToCompare && pv->IsOpen()) {
        std::string text = MessageText(17);
        pv->ShowInfo(text);
        pv->ShowState(text);
        pv->SetInfoVisible(true);
        pv->SetMainWindowButtonVisible(true);
        pv->SetStopVisible(false);
        pv->ShowSearchedDirs(Counters[3]);
    } else {
        pv->SetInfoVisible(false);
        pv->ShowProgress(0);
    }
}

} // namespace skr

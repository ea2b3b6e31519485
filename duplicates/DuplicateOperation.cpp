/*
 * Keeps the duplicate list and a second list of file identities, and passes them on for display.
 * Where identities are kept, the two lists are matched by position alone, so they are emptied
 * together under ListsGate. ShowWalkEnd sets the progress window for the comparison, or for a
 * search that ends without one.
 */
#include "duplicates/DuplicateOperation.h"

#include "base/Messages.h"
#include "frontend/CoreUi.h"
#include "records/RecordList.h"
#include "settings/SearchContext.h"

namespace skr {

DuplicateOperation::DuplicateOperation(ListKind kind, bool simplePage, const ExtendedCriteria* ext,
                                       const SimpleCriteria* simple)
    : SearchOperation(kind, simplePage, ext, simple),
      DupList(std::make_unique<RecordList>(Tuning().ItemsInMem, kFoundRecSize)),
      DupIdentities(std::make_unique<RecordList>(
          Tuning().ItemsInMem, static_cast<uint16_t>(sizeof(FileIdentityRecord)))) {}

void DuplicateOperation::ShowResult() {
    HandOver(DupList.get());
    Shown = DupList.get();
    // Only a whole set of identities goes with the list.
    bool whole = DupIdentities->Count() > 0 && DupIdentities->Count() == DupList->Count() &&
                 !DupIdentities->Failed();
    // With 10 records and 9 identities, an index could lead to the wrong file's identity, so null
    // goes out instead; an empty identity list gives null too.
    Handed.Identities = whole ? DupIdentities.get() : nullptr;
}

SeizedLists DuplicateOperation::SeizeFound(std::chrono::steady_clock::time_point until) {
    SeizedLists found;
    // When the gate is not obtained by `until`, the result holds no list and Whole is false, which
    // tells this apart from an empty duplicate list.
    if (ListsGate.Seize(until))
        found.Lists.push_back(DupList.get());
    else
        found.Whole = false;
    return found;
}

void DuplicateOperation::ClearDuplicates() {
    WriteGate::Pass pass(ListsGate);
    DupList->Clear();
    DupIdentities->Clear();
    DupFiles = DupGroups = DupSize = 0;
    Shown = nullptr;
}

void DuplicateOperation::ShowWalkEnd(bool nothingToCompare) {
    IProgressView* pv = Ui().Progress;
    if (nothingToCompare && pv->IsOpen()) {
        std::string text = MessageText(Msg::NoDuplicatesFound);
        pv->ShowInfo(text);
        pv->ShowState(text);
        pv->SetInfoVisible(true);
        pv->SetMainWindowButtonVisible(true);
        pv->SetStopVisible(false);
        pv->ShowSearchedDirs(Counters.Folders);
    } else {
        pv->SetInfoVisible(false);
        pv->ShowProgress(0);
    }
}

} // namespace skr

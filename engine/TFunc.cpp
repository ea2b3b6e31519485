/*
 * Runs a search and reports it to the progress and main views. RunSingle collects the folders,
 * calls Execute on one TSearchThread directly, takes over its records and lets SearchDone choose
 * between the "nothing found" display and the result page. The Counters are shared by these steps:
 * 0 holds the hits, 1 their size and 3 the folders searched. One file-level pointer owns the
 * current operation.
 */
#include "engine/TFunc.h"

#include "engine/CoreUi.h"
#include "engine/Messages.h"
#include "engine/SearchContext.h"
#include "engine/TSearchThread.h"
#include "engine/TextSlots.h"
#include "engine/Texts.h"

#include <cstring>

namespace skr {

TFunc::TFunc(uint32_t kind, bool easyPage, const TExtPar* ext, const TEasyPar* easy)
    : Kind(kind), EasyPage(easyPage), EasyCriteria(easy), ExtCriteria(ext) {}

TFunc::~TFunc() {
    Records.reset();
    SingleThread.reset();
}

void TFunc::ShowProgress() {
    IMainView* mv = Ui().Main;
    IProgressView* pv = Ui().Progress;
    mv->HideFoundTab();
    mv->HideMainWindow();
    pv->Open(static_cast<int>(Kind));
    pv->ShowProgress(0);
    pv->SetCompareVisible(false);
    pv->SetFileProgressVisible(false);
    pv->SetMainWindowButtonVisible(false);
    Ui().Events->ProcessPendingEvents();
}

uint64_t TFunc::Go() {
    // An exception of any kind ends the search with 0; the searcher has already been released by
    // the Cleanup object in RunSingle.
    try {
        return RunSingle();
    } catch (...) {
        return 0;
    }
}

std::vector<TDirlistEntry> TFunc::SearchFolderList() const {
    std::vector<TDirlistEntry> list;
    const TWalkFolders& w = WalkLists().Search;
    // The first empty slot ends the list, so the slots must be filled without gaps: with only
    // slots 0 and 2 set, slot 0 alone is searched.
    for (int i = 0; i < kSlots && !w.Folders[i].empty(); ++i)
        list.push_back({w.Folders[i], w.Subdir[i] != 0});
    return list;
}

uint64_t TFunc::RunSingle() {
    MultiThreaded = false;
    Records.reset();
    std::vector<TDirlistEntry> folders = SearchFolderList();
    IProgressView* pv = Ui().Progress;
    pv->ShowState("Searching files...");
    pv->ShowProgress(0);
    pv->ShowFound(0);
    pv->ShowSearchedDirs(0);
    // Runs on return and on an exception. The searcher was given the address of the local folder
    // list, so it must be gone before that list is; being declared later, this object is destroyed
    // first.
    struct Cleanup {
        TFunc* f;
        ~Cleanup() { f->SingleThread.reset(); }
    } cleanup{this};
    SingleThread = std::make_unique<TSearchThread>(Kind, this, &folders, ExtCriteria, EasyCriteria,
                                                   EasyPage, true, 0);
    InstallCallbacks();
    SingleThread->Execute();
    // Must come before SearchDone, so that the records are already held here when the result is
    // shown.
    Records = SingleThread->TakeRecords();
    SearchDone();
    return Counters[0];
}

void TFunc::UpdateProgress() {
    if (!SingleThread || !Options().ShowProgress) return;
    IProgressView* pv = Ui().Progress;
    bool shown = false;
    uint64_t n = Counters[0];
    // The step grows with the count to save redraws: 40 is shown, 275 is shown as a multiple of 5,
    // 985 is not a multiple of 10 and is passed over.
    uint64_t s = n <= 50 ? 1 : n <= 300 ? 5 : n <= 1000 ? 10 : 50;
    if (n % s == 0) {
        pv->ShowFound(n);
        shown = true;
    }
    n = Counters[3];
    s = n <= 50 ? 1 : n <= 300 ? 5 : 10;
    // Up to 300 the step is at most 5, so the test holds for each count. Above that the last digit
    // decides: 312 is shown, 317 is not.
    if (n % s < 5) {
        pv->ShowSearchedDirs(n);
        shown = true;
    }
    if (shown) Ui().Events->ProcessPendingEvents();
}

void TFunc::ShowNothingFound() {
    IProgressView* pv = Ui().Progress;
    std::string text = MessageText(Kind == kKindText ? 22 : 5);
    pv->ShowInfo(text);
    pv->ShowState(text);
    pv->SetMainWindowButtonVisible(true);
    pv->SetStopVisible(false);
    pv->SetInfoVisible(true);
    pv->ShowSearchedDirs(Counters[3]);
}

void TFunc::SearchDone() {
    // A find is judged by its counter, the other two kinds by FoundCount(). A kKindSame search
    // with results takes neither branch below, so its progress view is not closed here.
    bool nothing = (Kind == kKindFind && Counters[0] == 0) ||
                   ((Kind == kKindSame || Kind == kKindText) && FoundCount() == 0);
    if (nothing) {
        ShowNothingFound();
    } else if (Kind == kKindFind || Kind == kKindText) {
        Ui().Progress->Close();
        ShowResult();
        IMainView* mv = Ui().Main;
        mv->ShowMainWindow();
        mv->ShowFoundPage();
        mv->SetFoundLabel(CountText(static_cast<int64_t>(Counters[0])));
        mv->SetSizeLabel(SizeText(static_cast<int64_t>(Counters[1])));
        mv->SetDeletedLabel("0");
        mv->SetDeletedSizeLabel("0");
        mv->SetSelectedLabel("0");
        if (Kind == kKindText) mv->SetFoundTextLabel(CountText(static_cast<int64_t>(FoundCount())));
    }
    Ui().Events->ProcessPendingEvents();
}

uint64_t TFunc::Stop() {
    // Only sets the flag and does not wait for the search to end.
    Stopped = true;
    if (!MultiThreaded) return Counters[0];
    return 0;
}

void TFunc::ShowResult() {}

void TFunc::UpdateItemName(int64_t index, const std::string& newFolder,
                           const std::string& newName) {
    if (!Records) return;
    uint8_t* p = Records->Get(index);
    if (!p) return;
    TFoundRec r;
    std::memcpy(&r, p, sizeof r);
    if (r.Kind != kRecFile) return;
    SetShortString(r.Folder, sizeof r.Folder, newFolder);
    SetShortString(r.Name, sizeof r.Name, newName);
    // Only the file part of the record changes; a text record keeps its found line.
    std::vector<uint8_t> full(p, p + Records->RecordSize());
    std::memcpy(full.data(), &r, sizeof r);
    Records->Put(full.data(), index);
}

int TFunc::ItemKind(int64_t index) {
    if (!Records) return -1;
    uint8_t* p = Records->Get(index);
    if (!p) return -1;
    return p[offsetof(TFoundRec, Kind)];
}

uint64_t TFind::Go() {
    // The view has to be opened first, because the search writes its state and counts to it.
    ShowProgress();
    Ui().Progress->ShowState("Searching Files...");
    return TFunc::Go();
}

namespace {
// Owns the operation. Pointers from CurrentSearch() become invalid once it is replaced or freed.
std::unique_ptr<TFunc> gCurrent;
}

TFunc* CurrentSearch() {
    return gCurrent.get();
}
void SetCurrentSearch(std::unique_ptr<TFunc> op) {
    gCurrent = std::move(op);
}
void FreeCurrentSearch() {
    gCurrent.reset();
}

} // namespace skr

/*
 * Runs a search from the choice of threads to the result page. Go picks either one walk on the
 * calling thread or several under a ParallelSearch; both take their folders from SearchFolderList
 * and walk them with SearchWorker objects. A single run then moves the worker's list into Records
 * and calls SearchDone, which shows the list or a nothing-found message. ListsGate is held while a
 * run makes workers or moves their list, so that SeizeFound can take the lists from outside.
 * Stopped may be set before any walk exists, so both run methods test it before they start one.
 */
#include "search/SearchOperation.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/MountTable.h"
#include "base/TextCase.h"
#include "frontend/CoreUi.h"
#include "search/ParallelSearch.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"

#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>

#include <cstring>

namespace skr {

SearchOperation::SearchOperation(ListKind kind, bool simplePage, const ExtendedCriteria* ext,
                                 const SimpleCriteria* simple)
    : Kind(kind), FromSimplePage(simplePage), Simple(simple), Extended(ext) {}

// The coordinator works on Threads by reference, so it must have ended before the workers are
// destroyed.
SearchOperation::~SearchOperation() {
    Handler.reset(); // waits for the coordinator
    Records.reset();
    Threads.clear();
    SingleThread.reset();
}

void SearchOperation::ShowProgress() {
    IMainView* mv = Ui().Main;
    IProgressView* pv = Ui().Progress;
    mv->HideFoundTab();
    mv->HideMainWindow();
    pv->Open(Kind);
    pv->ShowProgress(0);
    pv->SetCompareVisible(false);
    pv->SetFileProgressVisible(false);
    pv->SetMainWindowButtonVisible(false);
    Ui().Events->ProcessPendingEvents();
}

// An exception from either run becomes a message on the progress window and a count of 0. A
// multi-threaded run that started well returns 0 too, so the return value alone does not tell a
// failure from a run still going.
uint64_t SearchOperation::Go() {
    try {
        // Text searches always run on one thread.
        if (Options().MultiThreaded && Kind != ListKind::Text) return RunThreads();
        return RunSingle();
    } catch (const std::exception& e) {
        std::string text = std::string("TFunc.Go: ") + e.what();
        Ui().Messages->ErrorText(text);
        ShowFailed(text);
        return 0;
    } catch (...) {
        ShowFailed(MessageText(Msg::InitFailed));
        return 0;
    }
}

void SearchOperation::ShowFailed(const std::string& text) {
    // The progress window lets the user go back instead of showing a search that never ends.
    IProgressView* pv = Ui().Progress;
    pv->ShowState(text);
    pv->SetStopVisible(false);
    pv->SetMainWindowButtonVisible(true);
}

void SearchOperation::WaitForRun() {
    if (Handler) Handler->Wait();
}

bool SearchOperation::RunEnded() {
    return !Handler || Handler->WaitFor(std::chrono::milliseconds(0));
}

// The order is folder lists, workers, callbacks, coordinator: InstallCallbacks runs when the
// workers exist and before a walk has started, so an override can reach all of Threads.
uint64_t SearchOperation::RunThreads() {
    MultiThreaded = true;
    if (!InitFunc()) {
        Ui().Messages->ErrorMsg(Msg::InitFailed);
        ShowFailed(MessageText(Msg::InitFailed));
        return 0;
    }
    // ListsByDisk was set by the PrepDirLists method that ran last, so the limit fits the lists
    // really in use.
    int limit = ListsByDisk ? Tuning().MaxThreads : Tuning().MaxFolderThreads;
    InstallCallbacks();
    Handler = std::make_unique<ParallelSearch>(this, Threads, limit);
    if (Stopped) Handler->StopAll(); // asked for while the folder lists were made
    Handler->Start();
    // The run goes on in the background: its count is known only when it has ended.
    return 0;
}

bool SearchOperation::InitFunc() {
    try {
        Counters = {};
        int n = Tuning().MTByPhysical ? PrepDirListsPhysical() : PrepDirListsDrives();
        // One group would mean one walk, so the work is split by folder instead. Folders on two
        // drives give n = 2 and keep their groups; folders all on one drive get new lists here.
        if (n == 1) n = PrepDirListsFolders();
        if (n <= 0) return false;
        CreateThreads();
        Ui().Events->ProcessPendingEvents();
        return true;
    } catch (const std::exception& e) {
        Ui().Messages->ErrorText(std::string("TFunc.InitFunc: ") + e.what());
        return false;
    }
}

namespace {
// Groups the walk folders by a key, in the order the keys are first met.
int GroupFolders(const std::vector<FolderListEntry>& folders,
                 const std::function<std::string(const std::string&)>& keyOf,
                 std::vector<std::vector<FolderListEntry>>& out) {
    out.clear();
    std::map<std::string, size_t> groups;
    for (const auto& f : folders) {
        std::string key = keyOf(f.Path);
        auto it = groups.find(key);
        // A new key gets the index its list is about to have, so out.size() is read before the
        // list is added. Keys met as a, b, a give the indexes 0, 1, 0: two lists, the first with
        // two folders.
        if (it == groups.end()) {
            it = groups.emplace(key, out.size()).first;
            out.emplace_back();
        }
        out[it->second].push_back(f);
    }
    return static_cast<int>(out.size());
}
} // namespace

int SearchOperation::PrepDirListsPhysical() {
    ListsByDisk = true;
    // The drive list's numbers: the position of each mounted volume; folders on no listed
    // volume share one group.
    std::vector<MountEntry> mounts;
    for (auto& m : ReadMountTable())
        if (!IsPseudoFileSystem(m.FsType)) mounts.push_back(m);
    // Listed volumes use the keys 0 to size - 1, so size itself is free for the shared group: with
    // three mounts it is 3.
    std::string other = std::to_string(mounts.size());
    return GroupFolders(
        SearchFolderList(),
        [&](const std::string& path) {
            std::string mp = MountPointOf(path, mounts);
            for (size_t i = 0; i < mounts.size(); ++i)
                if (mounts[i].MountPoint == mp) return std::to_string(i);
            return other;
        },
        DirLists);
}

int SearchOperation::PrepDirListsDrives() {
    ListsByDisk = true;
    return GroupFolders(
        SearchFolderList(), [](const std::string& path) { return DriveOfPath(path); }, DirLists);
}

// Gives each chosen folder its own list, but splits a lone folder searched with subfolders so that
// two walks can share it. The workers keep pointers to the elements of DirLists, so this must run
// before CreateThreads.
int SearchOperation::PrepDirListsFolders() {
    ListsByDisk = false;
    DirLists.clear();
    std::vector<FolderListEntry> folders = SearchFolderList();
    for (const auto& f : folders) DirLists.push_back({f});
    if (DirLists.size() <= 1 && !folders.empty() && folders[0].Subfolders) {
        // One folder: its own entries and the first half of its subfolders in one list, the
        // other half in a second.
        const std::string& F = folders[0].Path;
        std::vector<std::string> subs;
        if (DIR* d = opendir(F.c_str())) {
            while (struct dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                bool dir = e->d_type == DT_DIR;
                // Some file systems leave d_type unknown, so the entry is looked up.
                // AT_SYMLINK_NOFOLLOW keeps a link to a folder from counting as a folder, in line
                // with the DT_DIR test above.
                if (e->d_type == DT_UNKNOWN) {
                    struct stat st;
                    dir = fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISDIR(st.st_mode);
                }
                if (dir) subs.push_back(n);
            }
            closedir(d);
        }
        // readdir promises no order; sorting keeps the split from depending on it.
        std::stable_sort(subs.begin(), subs.end(), [](const std::string& a, const std::string& b) {
            return UpperUtf8(a) < UpperUtf8(b);
        });
        // Five subfolders give h = 2: the first list gets subfolders 0 and 1, the second 2, 3 and
        // 4. A single subfolder gives h = 0 and goes to the second list. The halves are cut before
        // exclusions are tested, so either may end up shorter.
        size_t n = subs.size(), h = n / 2;
        DirLists.clear();
        // The folder is walked without its subfolders because they become walk roots of their own
        // and would otherwise be searched twice.
        DirLists.push_back({{F, false}});
        // A subfolder made a walk root is still subject to the folder exclusions, as it would
        // be when the walk entered it.
        FolderWalker probe(Kind, Options(), Extended, Simple, FromSimplePage, false, WalkLists());
        auto add = [&](std::vector<FolderListEntry>& list, size_t i) {
            std::string p = F + subs[i] + "/";
            if (!probe.IsFolderExcluded(p)) list.push_back({p, true});
        };
        for (size_t i = 0; i < h; ++i) add(DirLists[0], i);
        if (n - h > 0) {
            DirLists.emplace_back();
            for (size_t i = h; i < n; ++i) add(DirLists[1], i);
        }
    }
    return static_cast<int>(DirLists.size());
}

// Each worker keeps a pointer to its element of DirLists, which must not change while the workers
// live. They are built without an operation, from which their constructor would take the name
// expressions, so those are set here.
void SearchOperation::CreateThreads() {
    WriteGate::Pass pass(ListsGate);
    Threads.clear();
    for (size_t i = 0; i < DirLists.size(); ++i) {
        Threads.push_back(std::make_unique<SearchWorker>(Kind, nullptr, &DirLists[i], Extended,
                                                         Simple, FromSimplePage, false,
                                                         static_cast<int>(i)));
        Threads.back()->Walker->SetNameRegexes(NameRegexes);
    }
}

// The deadline is a point in time, so the waits for all gates share it instead of adding up. The
// lists stay owned by the operation or its workers; the caller gets bare pointers.
SeizedLists SearchOperation::SeizeFound(std::chrono::steady_clock::time_point until) {
    SeizedLists found;
    if (!ListsGate.Seize(until)) {
        found.Whole = false;
        return found;
    }
    // Joined (or taken from the single walk): the list is whole, and nothing changes it now.
    if (Records) {
        found.Lists.push_back(Records.get());
        return found;
    }
    // A walk whose gate is not free in time is left out and clears Whole, but the remaining walks
    // are still tried.
    auto take = [&found, until](SearchWorker& walk) {
        if (!walk.Gate.Seize(until))
            found.Whole = false;
        else if (walk.Records)
            found.Lists.push_back(walk.Records.get());
    };
    if (SingleThread)
        take(*SingleThread);
    else
        for (auto& t : Threads) take(*t);
    return found;
}

// Slots are read up to the first empty one. If slot 0 is empty the list is empty, and InitFunc
// then reports a failure.
std::vector<FolderListEntry> SearchOperation::SearchFolderList() const {
    std::vector<FolderListEntry> list;
    const WalkFolders& w = WalkLists().Search;
    for (int i = 0; i < kSlots && !w.Folders[i].empty(); ++i)
        list.push_back({w.Folders[i], w.Subdir[i] != 0});
    return list;
}

uint64_t SearchOperation::RunSingle() {
    MultiThreaded = false;
    {
        WriteGate::Pass pass(ListsGate);
        Records.reset();
    }
    std::vector<FolderListEntry> folders = SearchFolderList();
    IProgressView* pv = Ui().Progress;
    pv->ShowState("Searching files...");
    pv->ShowProgress(0);
    pv->ShowFound(0);
    pv->ShowSearchedDirs(0);
    // Removes the worker on every way out, an exception included. The worker points to the local
    // folder list, which was declared earlier and so is destroyed later.
    struct Cleanup {
        SearchOperation* f;
        ~Cleanup() {
            WriteGate::Pass pass(f->ListsGate);
            f->SingleThread.reset();
        }
    } cleanup{this};
    {
        WriteGate::Pass pass(ListsGate);
        SingleThread = std::make_unique<SearchWorker>(Kind, this, &folders, Extended, Simple,
                                                      FromSimplePage, true, 0);
    }
    // A stop asked for before the walk began (the progress window pumps events first).
    if (Stopped) SingleThread->Stop();
    InstallCallbacks();
    SingleThread->Execute();
    {
        // The list changes owner under the gate, so SeizeFound finds it in the worker or in
        // Records and never in between.
        WriteGate::Pass pass(ListsGate);
        Records = SingleThread->TakeRecords();
    }
    SearchDone();
    return Counters.Found;
}

// The steps widen as the counts grow, and events are pumped only when a number was shown, which
// keeps the display from slowing a long walk. With 123 files found the step is 5 and the next
// number shown is 125; with 1234 it is 50 and the next is 1250.
void SearchOperation::UpdateProgress() {
    if (!SingleThread || !Options().ShowProgress) return;
    IProgressView* pv = Ui().Progress;
    bool shown = false;
    uint64_t n = Counters.Found;
    uint64_t s = n <= 50 ? 1 : n <= 300 ? 5 : n <= 1000 ? 10 : 50;
    if (n % s == 0) {
        pv->ShowFound(n);
        shown = true;
    }
    n = Counters.Folders;
    s = n <= 50 ? 1 : n <= 300 ? 5 : 10;
    // Above 300 folders a count is shown when its last digit is 0 to 4: 1203 is shown, 1207 is
    // not.
    if (n % s < 5) {
        pv->ShowSearchedDirs(n);
        shown = true;
    }
    if (shown) Ui().Events->ProcessPendingEvents();
}

void SearchOperation::ShowNothingFound() {
    IProgressView* pv = Ui().Progress;
    std::string text = MessageText(Kind == ListKind::Text ? Msg::NoTextFound : Msg::NoFilesFound);
    pv->ShowInfo(text);
    pv->ShowState(text);
    pv->SetMainWindowButtonVisible(true);
    pv->SetStopVisible(false);
    pv->SetInfoVisible(true);
    pv->ShowSearchedDirs(Counters.Folders);
    // Writes the info text again with the summary below the message, so it has to follow ShowInfo.
    ShowSkips(text);
}

void SearchOperation::ShowSkips(const std::string& nothingText) {
    if (!Skips.Any()) return;
    if (!nothingText.empty())
        Ui().Progress->ShowInfo(nothingText + "\n" + Skips.Summary());
    else
        Ui().Main->SetStatus(0, Skips.Summary());
}

void SearchOperation::ReportShortList() {
    if (!Records || !Records->Failed()) return;
    // The counters say what the walk found; the list holds less. Count what it holds.
    uint64_t files = 0, bytes = 0;
    // Text lines are skipped, folders count but add no bytes, and a negative size adds 0. A file
    // of 100 bytes, a folder and two text lines give Found = 2 and FoundSize = 100.
    for (int64_t i = 0; i < Records->Count(); ++i) {
        const uint8_t* p = Records->Get(i);
        if (!p) break;
        FoundRecord r;
        std::memcpy(&r, p, sizeof r);
        if (r.Kind == kRecTextLine) continue;
        ++files;
        if (r.Kind != kRecFolder) bytes += static_cast<uint64_t>(std::max<int64_t>(0, r.Size));
    }
    Counters.Found = files;
    Counters.FoundSize = bytes;
    std::string message = MessageText(Msg::DiskFull) + " " + WorkFolder();
    NoteLoss(message);
    Ui().Messages->ErrorText(message);
}

void SearchOperation::NoteLoss(const std::string& message) {
    std::lock_guard<std::mutex> lock(LossLock);
    if (LossMessage.empty()) LossMessage = message;
}

std::string SearchOperation::Loss() const {
    std::lock_guard<std::mutex> lock(LossLock);
    return LossMessage;
}

// ReportShortList comes first because it may bring Counters.Found down to 0, and that count
// decides between the message and the list.
void SearchOperation::SearchDone() {
    ReportShortList();
    bool nothing = (Kind == ListKind::Files && Counters.Found == 0) ||
                   ((Kind == ListKind::Duplicates || Kind == ListKind::Text) && FoundCount() == 0);
    if (nothing) {
        ShowNothingFound();
    } else if (Kind == ListKind::Files || Kind == ListKind::Text) {
        ShowFoundList();
        if (Kind == ListKind::Text)
            Ui().Main->SetFoundTextLabel(CountText(static_cast<int64_t>(FoundCount())));
    }
    Ui().Events->ProcessPendingEvents();
}

void SearchOperation::ShowFoundList() {
    Ui().Progress->Close();
    // The result page takes its list from Handed, so the hand-over comes before ShowFoundPage.
    ShowResult();
    IMainView* mv = Ui().Main;
    mv->ShowMainWindow();
    mv->ShowFoundPage();
    mv->SetFoundLabel(CountText(static_cast<int64_t>(Counters.Found)));
    mv->SetSizeLabel(SizeText(static_cast<int64_t>(Counters.FoundSize)));
    mv->SetDeletedLabel("0");
    mv->SetDeletedSizeLabel("0");
    mv->SetSelectedLabel("0");
    ShowSkips();
}

uint64_t SearchOperation::Stop() {
    Stopped = true;
    if (!MultiThreaded) return Counters.Found;
    // A stop can arrive while the folder lists are being made and there is no coordinator yet.
    // RunThreads then finds Stopped set and passes it on before the start.
    if (!Handler) return 0;
    Handler->StopAll();
    // A negative value is raised to 0 first, since the cast would turn -1 into a huge count.
    return static_cast<uint64_t>(std::max<int64_t>(0, Handler->LastFoundShown()));
}

void SearchOperation::ShowResult() {
    HandOver(Records.get());
}

void SearchOperation::HandOver(RecordList* list) {
    Handed.Records = list;
}

void SearchOperation::UpdateItemName(int64_t index, const std::string& newFolder,
                                     const std::string& newName) {
    if (!Records) return;
    uint8_t* p = Records->Get(index);
    if (!p) return;
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    if (r.Kind != kRecFile) return;
    Records->Paths().SetTexts(r, newFolder, newName);
    // Only the file part of the record changes; a text record keeps its found line.
    std::vector<uint8_t> full(p, p + Records->RecordSize());
    // This relies on FoundRecord lying at the start of the record in both record sizes.
    std::memcpy(full.data(), &r, sizeof r);
    Records->Put(full.data(), index);
}

// Gives -1 when there is no list or no record at the index.
int SearchOperation::ItemKind(int64_t index) {
    if (!Records) return -1;
    uint8_t* p = Records->Get(index);
    if (!p) return -1;
    return p[offsetof(FoundRecord, Kind)];
}

uint64_t FileSearch::Go() {
    ShowProgress();
    Ui().Progress->ShowState("Searching Files...");
    return SearchOperation::Go();
}

namespace {
std::unique_ptr<SearchOperation> gCurrent;
}

SearchOperation* CurrentSearch() {
    return gCurrent.get();
}
// The search replaced here is destroyed, and its destructor waits for a coordinator still at work,
// so this call can block. Pointers got earlier from CurrentSearch are invalid afterwards.
void SetCurrentSearch(std::unique_ptr<SearchOperation> op) {
    gCurrent = std::move(op);
}
void FreeCurrentSearch() {
    gCurrent.reset();
}

} // namespace skr

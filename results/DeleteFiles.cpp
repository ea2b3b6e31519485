/*
 * Deletes the selected rows of the result list one by one and records in the list which entries
 * are gone. Run walks the selection and passes a row to the folder or the file branch, which
 * checks the disk first, asks where an attribute calls for it, and then removes the entry. The
 * answers for all files, the run's counter and the skip reasons start afresh with a run, while the
 * totals add up over several runs. Events are processed between rows, so a cancel request can
 * arrive while the loop is going.
 */
#include "results/DeleteFiles.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "results/FileOps.h"
#include "results/ResultList.h"
#include "results/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace skr {

namespace {

// Stops at one character so that the root stays "/": "/a/b//" becomes "/a/b", but "/" is kept. The
// callers compare the result with "/" to keep the root from being removed.
std::string NoTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Indexed by the enum below. The attr array in DeleteFileRow and yesAll_ and noAll_ use the same
// order, so a change here has to be made in all of them.
const char* const kQuestions[3] = {
    "This file has the system attribute set, do you want to delete it?",
    "This file has the read-only attribute set, do you want to delete it?",
    "This file has the hidden attribute set, do you want to delete it?"};

enum { kSystem = 0, kReadOnly = 1, kHidden = 2 };

} // namespace

// The selection is counted once, here. Progress and the decision to close the dialog after a run
// both measure against this number.
DeleteFiles::DeleteFiles(ResultList& list)
    : list_(list), view_(&NoDialogView()), selectedCount_(list.SelectedCount()) {}

void DeleteFiles::SetRecycle(bool on) {
    recycle_ = on;
    if (on) secure_ = false;
}

void DeleteFiles::SetSecure(bool on) {
    secure_ = on;
    if (on) recycle_ = false;
}

// The percentage is of entries deleted, not of rows visited: 3 deleted out of 8 selected shows 37,
// and skipped rows do not move the bar.
void DeleteFiles::ShowProgress() {
    view_->SetDoneCount(runCount_);
    if (selectedCount_ > 0) view_->SetProgress(static_cast<int>(runCount_ * 100 / selectedCount_));
}

bool DeleteFiles::RemoveEntry(const std::string& path, bool folder) {
    if (recycle_) return Trash().MoveToTrash(path);
    if (folder) {
        PathAt at(path);
        // AT_REMOVEDIR makes this an rmdir, which fails on a folder that is not empty. A file
        // created after the caller's emptiness check therefore keeps its folder.
        return unlinkat(at.Dir(), at.Name(), AT_REMOVEDIR) == 0;
    }
    return ForceDeleteFile(path);
}

// Turns the five answers into a step and flags. A plain Yes changes no flag, so the next file with
// the attribute asks again; the two "to all" answers set the caller's entry for this one
// attribute.
DeleteFiles::Step DeleteFiles::Ask(const std::string& question, const std::string& path,
                                   bool& yesAll, bool& noAll, bool& skip) {
    switch (Ui().Messages->AskFive("Delete Files", question + "\n" + path)) {
    case Answer::Cancel:
        return Step::Stop;
    case Answer::No:
        skip = true;
        break;
    case Answer::NoToAll:
        noAll = true;
        skip = true;
        break;
    case Answer::YesToAll:
        yesAll = true;
        break;
    case Answer::Yes:
        break;
    }
    return Step::Next;
}

namespace {
// A regular file that another hard link shares: overwriting it would change what that other
// name shows.
bool HasOtherLinks(const std::string& path) {
    struct stat st;
    PathAt at(path);
    // The link itself is examined, so a symbolic link is not a regular file here and gives false,
    // as does a path that cannot be read.
    return fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_nlink > 1;
}
} // namespace

// Goes over the whole selection before anything is deleted, so one answer covers the run. The
// answer is first reset to false, which leaves linked files in place if none was found now but one
// turns up later.
void DeleteFiles::AskAboutLinkedFiles() {
    deleteLinkedPlainly_ = false;
    std::vector<std::string> linked;
    const RowSelection& sel = list_.Selection();
    for (int64_t i = sel.Next(0); i >= 0; i = sel.Next(i + 1)) {
        FoundRecord rec;
        if (!list_.GetRecord(i, rec)) break;
        if (rec.Kind != kRecFile || !list_.Paths().Whole(rec)) continue;
        const std::string path = list_.Paths().Path(rec);
        if (HasOtherLinks(path)) linked.push_back(path);
    }
    if (linked.empty()) return;
    std::string text = std::to_string(linked.size()) +
                       (linked.size() == 1 ? " selected file has" : " selected files have") +
                       " another hard link, a second name that shows the same data. Overwriting "
                       "would destroy that data too, so these files are not overwritten:\n";
    // At most ten paths are listed to keep the message short: with 13 linked files, ten are named
    // and "... and 3 more" follows.
    for (size_t i = 0; i < linked.size() && i < 10; ++i) text += linked[i] + "\n";
    if (linked.size() > 10) text += "... and " + std::to_string(linked.size() - 10) + " more\n";
    text += "\nDelete these names without overwriting them (the data stays under the other "
            "names)? No leaves them in place.";
    deleteLinkedPlainly_ = Ui().Messages->YesNo(text);
}

void DeleteFiles::Run() {
    runCount_ = 0;
    skips_.Clear();
    view_->SetBusy(true);
    busy_ = true;
    cancelRequested_ = false;
    for (int a = 0; a < 3; ++a) yesAll_[a] = noAll_[a] = false;
    // The closing work sits in a destructor so that it happens however the loop ends, by its end,
    // a cancel or a record that cannot be read. busy_ is already false when the message appears
    // and the dialog is told to close, so CanClose answers true by then.
    struct End {
        DeleteFiles& d;
        ~End() {
            d.view_->SetProgress(0);
            d.view_->SetStatus("");
            d.view_->SetBusy(false);
            d.busy_ = false;
            d.totalCount_ += d.runCount_;
            d.view_->SetDoneCount(d.runCount_);
            std::string text = MessageText(Msg::DeletedFiles) + " " + std::to_string(d.runCount_);
            if (d.skips_.Any()) text += "\n" + d.skips_.Summary();
            Ui().Messages->InfoText(text);
            if (d.runCount_ > 0) d.clearSelectionOnClose_ = true;
            // Closes the dialog when every selected row was deleted; one skipped or failed row
            // keeps it open.
            if (d.runCount_ == d.selectedCount_) d.view_->CloseDialog();
        }
    } end{*this};

    if (secure_) AskAboutLinkedFiles();
    const RowSelection& sel = list_.Selection();
    for (int64_t i = sel.Next(0); i >= 0; i = sel.Next(i + 1)) {
        Ui().Events->ProcessPendingEvents();
        if (cancelRequested_) break;
        FoundRecord rec;
        if (!list_.GetRecord(i, rec)) break;
        if (!list_.Paths().Whole(rec)) { // a cut text is never acted on
            skips_.Add(SkipReason::NameNotKept);
            continue;
        }
        Step s = Step::Next;
        if (rec.Kind == kRecFolder)
            s = DeleteFolderRow(i, rec);
        else if (rec.Kind == kRecFile)
            s = DeleteFileRow(i, rec);
        // A Cancel answer to an attribute question comes back as Stop and ends the run; rows
        // already deleted stay deleted and counted.
        if (s == Step::Stop) break;
    }
}

// A folder row is acted on when RemoveEmptyFolders is set and the folder is empty at this moment,
// so files deleted earlier in the same run may have made it so. Otherwise the row is passed over
// without a skip reason.
DeleteFiles::Step DeleteFiles::DeleteFolderRow(int64_t index, FoundRecord& rec) {
    if (!RemoveEmptyFolders) return Step::Next;
    std::string path = NoTrailingSlash(list_.Paths().Folder(rec));
    if (path == "/" || !EntryExists(path) || !IsFolderEmpty(path)) return Step::Next;
    // Success is believed when the entry has also vanished from the disk; otherwise the row stays
    // a folder and nothing is counted.
    if (RemoveEntry(path, true) && !EntryExists(path)) {
        ++runCount_;
        totalSize_ += rec.Size;
        rec.Kind = kRecDeleted;
        list_.PutRecord(index, rec);
        ShowProgress();
    }
    return Step::Next;
}

DeleteFiles::Step DeleteFiles::DeleteFileRow(int64_t index, FoundRecord& rec) {
    const std::string folder = list_.Paths().Folder(rec);
    const std::string name = list_.Paths().Name(rec);
    const std::string path = folder + name;
    view_->SetStatus(name);
    // A file already gone is marked as deleted but not counted, since this run did not remove it.
    if (!EntryExists(path)) {
        rec.Kind = kRecDeleted;
        list_.PutRecord(index, rec);
        return Step::Next;
    }
    // A file that changed since the search (other size or time) may no longer be what the
    // user chose, a duplicate for instance: it is left alone.
    if (!MatchesRecord(path, rec)) {
        skips_.Add(SkipReason::ChangedSinceSearch);
        return Step::Next;
    }

    const bool attr[3] = {(rec.Attributes & kAttrSystem) != 0,
                          (rec.Attributes & kAttrReadOnly) != 0,
                          (rec.Attributes & kAttrHidden) != 0};
    // Earlier "No to all" answers are applied before any question, so a system file that is also
    // read-only is not asked about when read-only files are to be left. The hidden answer decides
    // here when hidden is the sole attribute of the three.
    if (attr[kHidden] && !attr[kSystem] && !attr[kReadOnly] && noAll_[kHidden]) return Step::Next;
    if (attr[kSystem] && noAll_[kSystem]) return Step::Next;
    if (attr[kReadOnly] && noAll_[kReadOnly]) return Step::Next;
    // A file with several attributes gets a question for each one not yet answered with "Yes to
    // all", and a single No leaves it in place.
    for (int a : {kSystem, kReadOnly, kHidden}) {
        if (!attr[a] || yesAll_[a]) continue;
        bool skip = false;
        if (Ask(kQuestions[a], path, yesAll_[a], noAll_[a], skip) == Step::Stop) return Step::Stop;
        if (skip) return Step::Next;
    }

    bool ok;
    // The links are looked up again at the moment of deletion, because another name may have been
    // added since the question before the run.
    const bool linked = secure_ && HasOtherLinks(path);
    if (linked && !deleteLinkedPlainly_) {
        skips_.Add(SkipReason::NotOverwritten); // left in place, as the user chose
        return Step::Next;
    }
    if (recycle_)
        ok = Trash().MoveToTrash(path);
    else if (linked)
        ok = ForceDeleteFile(path);
    else if (secure_)
        ok = SecureDeleteFile(path, [this] {
            // Processing events during the overwriting lets a cancel request set the flag that is
            // returned right after.
            Ui().Events->ProcessPendingEvents();
            return cancelRequested_.load();
        });
    else
        ok = ForceDeleteFile(path);
    // The disk decides about the row, the call's result about the count: a file that has vanished
    // although the call reported failure is marked deleted but not counted.
    const bool gone = !EntryExists(path);
    if (ok && gone) {
        ++runCount_;
        totalSize_ += rec.Size;
        if (linked) skips_.Add(SkipReason::DeletedNotOverwritten);
    }
    if (gone) {
        rec.Kind = kRecDeleted;
        list_.PutRecord(index, rec);
    }
    // The parent folder is tried after the file, even if the file could not be deleted; it goes
    // the same way, to the trash or by rmdir, and is not counted.
    if (RemoveEmptyFolders) {
        std::string f = NoTrailingSlash(folder);
        if (f != "/" && IsFolderEmpty(f)) RemoveEntry(f, true);
    }
    ShowProgress();
    return Step::Next;
}

} // namespace skr

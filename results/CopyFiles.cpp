#include "results/CopyFiles.h"

#include "archives/ArchiveReader.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "results/FileOps.h"
#include "results/ResultList.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace skr {

namespace {

// Without any trailing "/" ("/" itself becomes empty, so that "/" + path stays one slash).
std::string NoTrailingSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}

std::string BaseName(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

bool IsFolder(const std::string& path) {
    struct stat st;
    PathAt at(path);
    return fstatat(at.Dir(), at.Name(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CopyFiles::CopyFiles(ResultList& list, bool copyMode)
    : list_(list), view_(&NoDialogView()), copyMode_(copyMode),
      selectedCount_(list.SelectedCount()) {}

void CopyFiles::Load(const CopyFilesRecord& rec) {
    lastTarget_ = GetZ(rec.LastTarget);
    TargetText = lastTarget_;
    Targets.clear();
    for (const auto& slot : rec.History) {
        std::string t = GetZ(slot);
        if (!TrimBlanks(t).empty()) Targets.push_back(t);
    }
    nextSlot_ = std::min<uint16_t>(rec.NextSlot, kMaxTargets);
}

CopyFilesRecord CopyFiles::Save() const {
    CopyFilesRecord rec;
    std::memset(&rec, 0, sizeof rec);
    SetZ(rec.LastTarget, lastTarget_);
    for (size_t i = 0; i < Targets.size() && i < static_cast<size_t>(kSlots); ++i)
        SetZ(rec.History[i], Targets[i]);
    rec.NextSlot = nextSlot_;
    return rec;
}

std::string CopyFiles::Caption() const {
    return copyMode_ ? "Copy Files" : "Move Files";
}

std::string CopyFiles::Explanation() const {
    return std::string("All selected files will be ") + (copyMode_ ? "copied" : "moved") +
           " to the folder below. If you do not want to keep the directory structure of the "
           "selected files, deselect the checkbox below.";
}

std::string CopyFiles::DoneCaption() const {
    return copyMode_ ? "Files copied:" : "Files moved:";
}

std::string CopyFiles::NotDoneCaption() const {
    return copyMode_ ? "Files not copied:" : "Files not moved:";
}

std::string CopyFiles::ActionCaption() const {
    return copyMode_ ? "&Copy" : "&Move";
}

void CopyFiles::RememberTarget(const std::string& folder) {
    lastTarget_ = folder;
    // Linux paths are case-sensitive: a target differing only in case is another folder.
    if (std::find(Targets.begin(), Targets.end(), folder) != Targets.end()) return;
    if (Targets.size() < static_cast<size_t>(kMaxTargets)) {
        Targets.push_back(folder);
        return;
    }
    if (nextSlot_ >= kMaxTargets) nextSlot_ = 0;
    Targets[nextSlot_] = folder;
    ++nextSlot_;
}

bool CopyFiles::Pump() {
    Ui().Events->ProcessPendingEvents();
    return cancelRequested_;
}

void CopyFiles::Run() {
    IMessages* msg = Ui().Messages;
    std::string text = TrimBlanks(TargetText);
    // Only a full path says where the files go; a relative one would depend on where the
    // program happened to be started.
    if (text.empty() || text[0] != '/') {
        msg->ErrorMsg(Msg::EnterTargetFolder);
        view_->FocusInput();
        return;
    }
    const std::string target = WithTrailingSlash(text);
    RememberTarget(target);
    if (!IsFolder(target)) {
        if (EntryExists(NoTrailingSlash(target))) { // a file of that name is in the way
            msg->ErrorMsg(Msg::CannotCreateTargetFolder);
            return;
        }
        if (!msg->YesNo(MessageText(Msg::AskCreateTargetFolder))) return;
        if (!MakeFolders(target)) {
            msg->ErrorMsg(Msg::CannotCreateTargetFolder);
            return;
        }
    }
    if (!IsFolderWritable(target)) {
        msg->ErrorMsg(Msg::CannotWriteFolder);
        view_->FocusInput();
        return;
    }

    view_->SetBusy(true);
    busy_ = true;
    cancelRequested_ = false;
    skips_.Clear();
    answerForAll_ = false;
    yesToAll_ = false;
    struct End {
        CopyFiles& c;
        ~End() {
            c.view_->SetProgress(0);
            c.view_->SetStatus("");
            c.view_->SetBusy(false);
            c.busy_ = false;
            c.notDoneCount_ = std::max<int64_t>(0, c.selectedCount_ - c.doneCount_);
            c.view_->SetNotDoneCount(c.notDoneCount_);
            std::string text = c.DoneCaption() + " " + std::to_string(c.doneCount_);
            if (c.skips_.Any()) text += "\n" + c.skips_.Summary();
            Ui().Messages->InfoText(text);
            if (c.doneCount_ >= c.selectedCount_) c.view_->CloseDialog();
        }
    } end{*this};

    const RowSelection& sel = list_.Selection();
    for (int64_t i = sel.Next(0); i >= 0; i = sel.Next(i + 1)) {
        if (Pump()) break;
        FoundRecord rec;
        if (!list_.GetRecord(i, rec)) break;
        if (rec.Kind != kRecFile && rec.Kind != kRecArchived) continue;
        // A cut text without its whole path is never acted on.
        if (!list_.Paths().Whole(rec)) {
            skips_.Add(SkipReason::NameNotKept);
            continue;
        }
        if (CopyRow(i, rec, target) == Step::Stop) break;
    }
}

CopyFiles::Step CopyFiles::CopyRow(int64_t index, const FoundRecord& rec,
                                   const std::string& target) {
    IMessages* msg = Ui().Messages;
    const std::string folder = list_.Paths().Folder(rec);
    const std::string name = list_.Paths().Name(rec);
    std::string source = folder + name;

    std::string destFolder = NoTrailingSlash(target);
    if (KeepFolders) {
        destFolder += NoTrailingSlash(PathWithoutDrive(folder));
        if (!MakeFolders(destFolder.empty() ? "/" : destFolder)) {
            msg->ErrorMsg(Msg::CannotCreateTargetFolder);
            return Step::Stop;
        }
    }
    if (Pump()) return Step::Stop;

    // A file inside an archive is extracted into a private folder first; the extracted file
    // goes when this row is finished, whatever became of it.
    Extraction extraction;
    std::string dest;
    int32_t mode = -1; // an entry's copy takes the entry's stored mode
    if (rec.Kind == kRecArchived) {
        std::string entry = GetShortString(rec.Entry.Name, sizeof rec.Entry.Name);
        ArchiveReader archive(source);
        if (!archive.ExtractEntry(entry, extraction)) {
            // Encrypted, damaged, an unknown method, or too large.
            skips_.Add(extraction.SkipOf(entry));
            return Step::Next;
        }
        std::string extracted = extraction.PathOf(entry);
        if (extracted.empty()) return Step::Next;
        dest = destFolder + "/" + BaseName(extracted);
        mode = extraction.ModeOf(entry);
        if (mode < 0) mode = 0666; // none stored: as a new file
        // The archive itself is never overwritten by one of its entries.
        if (SameFile(source, dest)) return Step::Next;
        source = extracted;
    } else {
        dest = destFolder + "/" + name;
        // Tested on the final destination: with the structure kept below "/" it is the
        // source itself, which must never be written.
        if (SameFile(source, dest)) return Step::Next;
        // A file that changed since the search is not the file the user chose to move.
        if (!copyMode_ && !MatchesRecord(source, rec)) {
            skips_.Add(SkipReason::ChangedSinceSearch);
            return Step::Next;
        }
    }

    view_->SetStatus(BaseName(source));
    bool replace = false;
    if (EntryExists(dest)) {
        if (!answerForAll_) {
            Answer a = msg->AskFive(
                "A file with the same name exists in the target directory.",
                "File with the same name exists in the target directory, do you want to "
                "overwrite it?\n" +
                    BaseName(dest) + "\nFile details in source directory: " + FileInfoText(source) +
                    "\nFile details in target directory: " + FileInfoText(dest));
            switch (a) {
            case Answer::Cancel:
                return Step::Stop;
            case Answer::No:
                return Step::Next;
            case Answer::NoToAll:
                answerForAll_ = true;
                yesToAll_ = false;
                return Step::Next;
            case Answer::YesToAll:
                answerForAll_ = true;
                yesToAll_ = true;
                break;
            case Answer::Yes:
                break;
            }
        } else if (!yesToAll_) {
            return Step::Next;
        }
        replace = true;
    }

    WorkPump pump = [this] { return Pump(); };
    int32_t code = (copyMode_ || rec.Kind == kRecArchived)
                       ? CopyFileData(source, dest, replace, pump, false, mode)
                       : MoveOrCopyFile(source, dest, replace, pump);
    if (code == kCopyCancelled) return Step::Stop;
    if (code == kCopyDiskFull) {
        msg->ErrorMsg(Msg::DiskFull);
        return Step::Stop;
    }
    if (code != kCopyDone && code != kCopySourceStays) {
        msg->InfoText(std::to_string(code) + ":" + source + "***" + dest);
        return Step::Next;
    }
    // A row done again in a later run of this dialog is counted once.
    if (doneRows_.insert(index).second) ++doneCount_;
    view_->SetDoneCount(doneCount_);
    if (selectedCount_ > 0) view_->SetProgress(static_cast<int>(doneCount_ * 100 / selectedCount_));
    if (!copyMode_ && rec.Kind == kRecFile) {
        FoundRecord moved = rec;
        std::string newFolder = (destFolder.empty() ? "" : destFolder) + "/";
        list_.Records()->Paths().SetTexts(moved, newFolder, name);
        list_.PutRecord(index, moved);
    }
    Ui().Events->ProcessPendingEvents();
    return Step::Next;
}

} // namespace skr

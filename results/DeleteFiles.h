// The delete dialog's core: deletes every selected file row to the trash, by overwriting it
// first, or plainly; optionally removes folders left empty. Files with the system, read-only
// or hidden attribute are deleted only after a question that can be answered for all of them.
// Deleted rows stay in the list as kRecDeleted records. A file with a second hard link is
// never overwritten (that would destroy the data its other name shows): the user is told
// before the run and chooses between deleting such names plainly and leaving them in place.
#pragma once

#include "frontend/RunSkips.h"
#include "results/FileDialogs.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace skr {

class ResultList;
struct FoundRecord;

class DeleteFiles {
public:
    explicit DeleteFiles(ResultList& list);
    void SetView(IDialogView* view) { view_ = view ? view : &NoDialogView(); }

    // The check boxes: ticking "recycle" unticks "overwrite" and the other way round.
    bool Recycle() const { return recycle_; }
    bool Secure() const { return secure_; }
    bool RemoveEmptyFolders = false;
    void SetRecycle(bool on);
    void SetSecure(bool on);

    // The "&Delete" button.
    void Run();
    void RequestCancel() { cancelRequested_ = true; }
    bool CanClose() const { return !busy_; }

    bool Busy() const { return busy_; }
    int64_t SelectedCount() const { return selectedCount_; }
    int64_t RunCount() const { return runCount_; }
    int64_t TotalCount() const { return totalCount_; }
    int64_t TotalSize() const { return totalSize_; }
    bool ClearSelectionOnClose() const { return clearSelectionOnClose_; }
    // What the last run passed over, by reason (its summary ends the run's message).
    const RunSkips& Skips() const { return skips_; }

private:
    enum class Step { Next, Stop };
    Step DeleteFolderRow(int64_t index, FoundRecord& rec);
    Step DeleteFileRow(int64_t index, FoundRecord& rec);
    // The question for one attribute; Stop ends the run, `skip` leaves the file.
    Step Ask(const std::string& question, const std::string& path, bool& yesAll, bool& noAll,
             bool& skip);
    bool RemoveEntry(const std::string& path, bool folder);
    void ShowProgress();
    // Before an overwriting run: the selected files that another hard link shares, and the
    // question whether to delete those names without overwriting them.
    void AskAboutLinkedFiles();

    ResultList& list_;
    IDialogView* view_;
    bool recycle_ = true;
    bool secure_ = false;
    int64_t selectedCount_ = 0;
    int64_t runCount_ = 0;
    int64_t totalCount_ = 0;
    int64_t totalSize_ = 0;
    std::atomic<bool> busy_{false};
    bool clearSelectionOnClose_ = false;
    std::atomic<bool> cancelRequested_{false};
    bool yesAll_[3] = {}, noAll_[3] = {}; // system, read-only, hidden
    bool deleteLinkedPlainly_ = false;    // the answer of AskAboutLinkedFiles
    RunSkips skips_;
};

} // namespace skr

// The copy/move dialog's core: copies or moves every selected file row (files, and files
// inside archives, which are extracted first and never removed from their archive) into one
// target folder, optionally below the file's own folder path; remembers the targets.
#pragma once

#include "frontend/RunSkips.h"
#include "records/SettingsRecords.h"
#include "results/FileDialogs.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace skr {

class ResultList;
struct FoundRecord;

constexpr int kMaxTargets = 100;

class CopyFiles {
public:
    // `copyMode` true copies, false moves. SelectedCount is the list's selection now.
    CopyFiles(ResultList& list, bool copyMode);
    void SetView(IDialogView* view) { view_ = view ? view : &NoDialogView(); }

    // The stored "copyFiles" record, loaded when the dialog opens and saved when it closes.
    void Load(const CopyFilesRecord& rec);
    CopyFilesRecord Save() const;

    // The texts of the mode.
    std::string Caption() const;
    std::string Explanation() const;
    std::string DoneCaption() const;
    std::string NotDoneCaption() const;
    std::string ActionCaption() const;

    std::string TargetText;           // "Target folder:" as typed or chosen
    std::vector<std::string> Targets; // its drop-down list, in slot order
    bool KeepFolders = true;          // "Keep directory structure"

    // The target into the last-target field and, when new, into the list (oldest replaced
    // first once 100 are held).
    void RememberTarget(const std::string& folder);

    // The "&Copy"/"&Move" button.
    void Run();
    // "Cancel" while a run is going: it stops before the next file (a copy under way is
    // abandoned and leaves nothing behind).
    void RequestCancel() { cancelRequested_ = true; }
    bool CanClose() const { return !busy_; }

    bool CopyMode() const { return copyMode_; }
    bool Busy() const { return busy_; }
    int64_t SelectedCount() const { return selectedCount_; }
    // The rows copied (moved) in this dialog, each once however many runs it took part in;
    // not done: the selected rows that are not.
    int64_t DoneCount() const { return doneCount_; }
    int64_t NotDoneCount() const { return notDoneCount_; }
    const std::string& LastTarget() const { return lastTarget_; }
    // What the last run passed over, by reason (its summary ends the run's message).
    const RunSkips& Skips() const { return skips_; }
    uint16_t NextSlot() const { return nextSlot_; }

private:
    enum class Step { Next, Stop };
    Step CopyRow(int64_t index, const FoundRecord& rec, const std::string& target);
    bool Pump();

    ResultList& list_;
    IDialogView* view_;
    bool copyMode_;
    int64_t selectedCount_ = 0;
    int64_t doneCount_ = 0;
    std::unordered_set<int64_t> doneRows_;
    RunSkips skips_;
    int64_t notDoneCount_ = 0;
    std::atomic<bool> busy_{false};
    bool answerForAll_ = false;
    bool yesToAll_ = false;
    std::atomic<bool> cancelRequested_{false};
    std::string lastTarget_;
    uint16_t nextSlot_ = 0;
};

} // namespace skr

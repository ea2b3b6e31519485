// The dialog windows of the result list as the core sees them. Each dialog's checks and its run
// are core objects (CopyFiles, DeleteFiles, RenameFile, Selections); a front end shows a window
// around such an object: it gives the object its view, passes the user's input to it and
// returns when the window closes. Without a front end the dialogs close at once.
#pragma once

#include <cstdint>
#include <string>

namespace skr {

class CopyFiles;
class DeleteFiles;
class DuplicateReplacement;
class RenameFile;
class Selections;

// What a dialog's run shows in its window.
class IDialogView {
public:
    virtual ~IDialogView() = default;
    // A run starts (inputs disabled; the selections dialog shows "&STOP" on its button and hides
    // "C&lose") or ends (everything back).
    virtual void SetBusy(bool busy) { (void)busy; }
    // Status bar panel 0: the entry being handled.
    virtual void SetStatus(const std::string& text) { (void)text; }
    // Status bar panel 1: the progress bar, 0..100.
    virtual void SetProgress(int percent) { (void)percent; }
    // The done counter (files copied or moved, deleted, rows selected).
    virtual void SetDoneCount(int64_t count) { (void)count; }
    // The not-done counter of the copy dialog.
    virtual void SetNotDoneCount(int64_t count) { (void)count; }
    // Gives the focus to the dialog's main input field.
    virtual void FocusInput() {}
    // The run finished its work completely: the window closes.
    virtual void CloseDialog() {}
};

// The silent view used until a window gives its own.
IDialogView& NoDialogView();

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Each shows its dialog modally around the core object and returns when it closes. The
    // copy dialog's window loads the stored "copyFiles" record into it when it opens
    // (CopyFiles::Load) and stores CopyFiles::Save when it closes; closing is refused while
    // the object is busy (CanClose).
    virtual void RunCopy(CopyFiles& dialog) { (void)dialog; }
    virtual void RunDelete(DeleteFiles& dialog) { (void)dialog; }
    virtual void RunRename(RenameFile& dialog) { (void)dialog; }
    virtual void RunSelections(Selections& dialog) { (void)dialog; }
    // The replacement of duplicates by hard links or clones: its plan (which file of each
    // group is kept, the space to gain), then its run with "Stop" and counters.
    virtual void RunReplace(DuplicateReplacement& dialog) { (void)dialog; }
};

// The dialogs in use; never null.
IFileDialogs& FileDialogs();
void SetFileDialogs(IFileDialogs* dialogs);

} // namespace skr

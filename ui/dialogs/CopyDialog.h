// "Copy Files" / "Move Files": the window around the copy/move run (CopyFiles): the target
// folder with its history, "Keep directory structure", the counters and "&Copy"/"&Move" and
// "Cancel". The target history is kept in the record "copyFiles".
#pragma once

#include "ui/dialogs/RunDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace skr {

// Not included here: its record layout must stay out of the headers the settings use.
class CopyFiles;

class CopyDialog : public RunDialog {
    Q_OBJECT
public:
    CopyDialog(QWidget* parent, CopyFiles& run);
    void SetBusy(bool busy) override;
    void SetDoneCount(int64_t count) override;
    void SetNotDoneCount(int64_t count) override;
    void FocusInput() override;
    QComboBox* TargetField() const { return edPath_; }
    void CopyClick();
    void CancelClick();

protected:
    void done(int r) override;

private:
    CopyFiles& run_;
    QComboBox* edPath_;
    QCheckBox* cbKeepFolders_;
    QLabel *labelCopied_, *labelNotCopied_;
    QPushButton *btnCopy_, *btnAdd1_, *btnCancel_;
    bool saved_ = false;
};

} // namespace skr

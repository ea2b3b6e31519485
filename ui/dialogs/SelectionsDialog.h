// "Selections": selects result rows by file name and folder patterns (wildcards * and ?);
// the pass itself is the core's (Selections).
#pragma once

#include "results/Selections.h"
#include "ui/dialogs/RunDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace skr {

class SelectionsDialog : public RunDialog {
    Q_OBJECT
public:
    SelectionsDialog(QWidget* parent, Selections& run);
    void SetBusy(bool busy) override;
    void SetDoneCount(int64_t count) override;
    void FocusInput() override;
    QLineEdit* FileField() const { return edFile_; }
    QLineEdit* PathField() const { return edPath_; }
    QCheckBox* KeepField() const { return cbKeepSel_; }
    QString SelectionsText() const;
    void SelectClick();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    Selections& run_;
    QLineEdit *edFile_, *edPath_;
    QCheckBox* cbKeepSel_;
    QLabel* lSelections_;
    QPushButton *btnSelect_, *btnClose_, *btnFile_, *btnPath_;
    QString selectCaption_;
};

} // namespace skr

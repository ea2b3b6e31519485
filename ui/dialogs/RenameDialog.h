// "Rename": the old name, the new one ("To:", at most 149 characters), "&Rename" and
// "Can&cel"; the rename itself is the core's (RenameFile), run on the run thread so that a
// hung folder never holds the window; the dialog cannot close while it goes.
#pragma once

#include "results/RenameFile.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace skr {

class RenameDialog : public QDialog {
    Q_OBJECT
public:
    RenameDialog(QWidget* parent, RenameFile& run);
    QLineEdit* NewNameField() const { return edFile_; }
    void RenameClick();
    bool Renaming() const { return renaming_; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    RenameFile& run_;
    bool renaming_ = false;
    QLineEdit* edFile_;
    QPushButton* ok_;
};

} // namespace skr

// "Rename": the old name, the new one ("To:", at most 149 characters), "&Rename" and
// "Can&cel"; the rename itself is the core's (RenameFile).
#pragma once

#include "results/RenameFile.h"

#include <QDialog>

class QLineEdit;

namespace skr {

class RenameDialog : public QDialog {
    Q_OBJECT
public:
    RenameDialog(QWidget* parent, RenameFile& run);
    QLineEdit* NewNameField() const { return edFile_; }
    void RenameClick();

private:
    RenameFile& run_;
    QLineEdit* edFile_;
};

} // namespace skr

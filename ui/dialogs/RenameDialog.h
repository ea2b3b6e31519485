// "Rename": the old name, the new one ("To:", at most 149 characters), "&Rename" and
// "Can&cel"; the rename itself is the core's (TRename).
#pragma once

#include "results/RenameFile.h"

#include <QDialog>

class QLineEdit;

namespace skr {

class TfrmRename : public QDialog {
    Q_OBJECT
public:
    TfrmRename(QWidget* parent, TRename& run);
    QLineEdit* NewNameField() const { return edFile_; }
    void RenameClick();

private:
    TRename& run_;
    QLineEdit* edFile_;
};

} // namespace skr

// "Delete Files": the window around the delete run (DeleteFiles): the trash, overwrite and
// empty-folder options, the counters and "&Delete"/"Cancel".
#pragma once

#include "results/DeleteFiles.h"
#include "ui/dialogs/RunDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace skr {

class DeleteDialog : public RunDialog {
    Q_OBJECT
public:
    DeleteDialog(QWidget* parent, DeleteFiles& run);
    void SetBusy(bool busy) override;
    void SetDoneCount(int64_t count) override;
    void DeleteClick();
    void CancelClick();

private:
    DeleteFiles& run_;
    QCheckBox *cbRecycle_, *cbDelEmpty_, *cbSecureDel_;
    QLabel* labelDeleted_;
    QPushButton *btnDelete_, *btnCancel_;
};

} // namespace skr

/*
 * Shows the options of a delete run, starts and cancels the run, and displays its progress. The
 * check boxes are filled from the run and write each change straight back to it, so the run holds
 * the options and DeleteClick has nothing to collect. SetBusy and SetDoneCount update the window
 * while CancelClick either stops the run or closes the window. The run is held by reference and
 * must outlive the dialog.
 */
#include "ui/dialogs/DeleteDialog.h"

#include "base/NumberTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

DeleteDialog::DeleteDialog(QWidget* parent, DeleteFiles& run) : RunDialog(parent), run_(run) {
    setObjectName(QStringLiteral("frmDelFiles"));
    setWindowTitle(tr("Delete Files"));
    // Asks the run each time it is called, so the answer follows the run's current state.
    CanClose = [this] { return run_.CanClose(); };
    auto* b = Body();
    b->addWidget(new QLabel(tr("All selected files will be deleted."), this));
    auto* form = new QFormLayout;
    // The selected count is read once, here; only labelDeleted_ is updated later, through
    // SetDoneCount.
    auto* lSel = new QLabel(QString::fromStdString(CountText(run.SelectedCount())), this);
    lSel->setObjectName(QStringLiteral("lSelFiles"));
    form->addRow(tr("Selected Files:"), lSel);
    labelDeleted_ = new QLabel(QStringLiteral("0"), this);
    labelDeleted_->setObjectName(QStringLiteral("labelDeleted"));
    form->addRow(tr("Deleted Files:"), labelDeleted_);
    b->addLayout(form);
    cbRecycle_ = new QCheckBox(tr("Move deleted files to the trash"), this);
    cbRecycle_->setObjectName(QStringLiteral("cbRecycle"));
    b->addWidget(cbRecycle_);
    auto* note =
        new QLabel(tr("This option does <b><i>not</i></b> work on volumes where no trash folder "
                      "can be made (read-only media such as CD-ROMs, some external disks and "
                      "network shares); such files are then left in place."),
                   this);
    note->setWordWrap(true);
    note->setContentsMargins(22, 0, 0, 4);
    b->addWidget(note);
    cbDelEmpty_ = new QCheckBox(tr("Remove empty folders"), this);
    cbDelEmpty_->setObjectName(QStringLiteral("cbDelEmpty"));
    b->addWidget(cbDelEmpty_);
    cbSecureDel_ = new QCheckBox(tr("Overwrite deleted files"), this);
    cbSecureDel_->setObjectName(QStringLiteral("cbSecureDel"));
    b->addWidget(cbSecureDel_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnDelete_ = new QPushButton(tr("&Delete"), this);
    btnDelete_->setObjectName(QStringLiteral("btnDelete"));
    btnCancel_ = new QPushButton(tr("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnDelete_);
    row->addWidget(btnCancel_);
    b->addLayout(row);

    // Set before the signals are connected, so that loading the options does not write them back
    // to the run.
    cbRecycle_->setChecked(run.Recycle());
    cbSecureDel_->setChecked(run.Secure());
    cbDelEmpty_->setChecked(run.RemoveEmptyFolders);
    // Ticking one of trash and overwrite unticks the other.
    connect(cbRecycle_, &QCheckBox::toggled, this, [this](bool on) {
        // The other box is set from what the run now reports, not simply inverted. This cannot go
        // round endlessly: setChecked emits toggled only on a change, so the exchange stops once
        // both boxes match the run.
        run_.SetRecycle(on);
        cbSecureDel_->setChecked(run_.Secure());
    });
    connect(cbSecureDel_, &QCheckBox::toggled, this, [this](bool on) {
        run_.SetSecure(on);
        cbRecycle_->setChecked(run_.Recycle());
    });
    connect(cbDelEmpty_, &QCheckBox::toggled, this,
            [this](bool on) { run_.RemoveEmptyFolders = on; });
    connect(btnDelete_, &QPushButton::clicked, this, &DeleteDialog::DeleteClick);
    connect(btnCancel_, &QPushButton::clicked, this, &DeleteDialog::CancelClick);
    // Comes after the widgets are made, since SetBusy and SetDoneCount use them.
    run.SetView(RunView());
    setMinimumWidth(460);
}

// btnCancel_ is left out, because it is the way to stop a run that is under way.
void DeleteDialog::SetBusy(bool busy) {
    for (QWidget* w : {static_cast<QWidget*>(cbRecycle_), static_cast<QWidget*>(cbDelEmpty_),
                       static_cast<QWidget*>(cbSecureDel_), static_cast<QWidget*>(btnDelete_)})
        w->setEnabled(!busy);
}

void DeleteDialog::SetDoneCount(int64_t count) {
    labelDeleted_->setText(QString::fromStdString(CountText(count)));
}

// A second click does nothing while a run is going. The base class gets the run and its cancel
// request as two separate callbacks.
void DeleteDialog::DeleteClick() {
    if (run_.Busy() || RunGoing()) return;
    StartRun([this] { run_.Run(); }, [this] { run_.RequestCancel(); });
}

// During a run this only requests the cancel and leaves the window open; otherwise it closes the
// window.
void DeleteDialog::CancelClick() {
    if (run_.Busy())
        run_.RequestCancel();
    else
        reject();
}

} // namespace skr

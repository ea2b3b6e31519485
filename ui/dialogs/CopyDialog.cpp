/*
 * Puts a window on a CopyFiles run, which supplies the captions, counts and target history. The
 * constructor loads the stored record into the run and fills the widgets from it; CopyClick()
 * passes the user's input back and starts the work. The run then reports through the Set...
 * methods. Closing goes through done(), which refuses while work is going and otherwise stores the
 * run's record once.
 */
#include "ui/dialogs/CopyDialog.h"

#include "results/CopyFiles.h"

#include "base/NumberTexts.h"
#include "settings/CopyFilesStore.h"
#include "ui/adapters/QtCoreUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

// The run is held by reference and must outlive the dialog.
CopyDialog::CopyDialog(QWidget* parent, CopyFiles& run) : RunDialog(parent), run_(run) {
    setObjectName(QStringLiteral("frmCopyFiles"));
    CanClose = [this] { return run_.CanClose(); };
    // The stored targets.
    CopyFilesRecord rec{};
    // This comes before the widgets are built, since they read the targets and the check box state
    // from the run. If no record can be loaded, the run keeps the values it came with.
    if (LoadCopyFilesBytes(&rec, sizeof rec)) run_.Load(rec);
    setWindowTitle(UiText(run.Caption()));
    auto* b = Body();
    auto* text = new QLabel(Q(run.Explanation()), this);
    text->setObjectName(QStringLiteral("ltText"));
    text->setWordWrap(true);
    b->addWidget(text);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(new QLabel(tr("Target folder:"), this));
    edPath_ = new QComboBox(this);
    edPath_->setObjectName(QStringLiteral("edPath"));
    edPath_->setEditable(true);
    // Enter in the field adds nothing to the list, which only mirrors the run's Targets.
    edPath_->setInsertPolicy(QComboBox::NoInsert);
    edPath_->setToolTip(tr("Enter or select target folder for selected files."));
    edPath_->setMinimumWidth(320);
    for (const auto& t : run.Targets) edPath_->addItem(Q(t));
    // Set after the items, because adding the first item to an empty box selects it and overwrites
    // the edit text.
    edPath_->setEditText(Q(run.LastTarget()));
    targetRow->addWidget(edPath_, 1);
    btnAdd1_ = new QPushButton(QStringLiteral("..."), this);
    btnAdd1_->setObjectName(QStringLiteral("btnAdd1"));
    btnAdd1_->setToolTip(tr("Add Drive or Folder"));
    targetRow->addWidget(btnAdd1_);
    b->addLayout(targetRow);
    cbKeepFolders_ = new QCheckBox(tr("Keep directory structure"), this);
    cbKeepFolders_->setObjectName(QStringLiteral("cbKeepFolders"));
    cbKeepFolders_->setChecked(run.KeepFolders);
    b->addWidget(cbKeepFolders_);
    auto* form = new QFormLayout;
    auto* lSel = new QLabel(Q(CountText(run.SelectedCount())), this);
    lSel->setObjectName(QStringLiteral("lSelFiles"));
    form->addRow(tr("Selected Files:"), lSel);
    labelCopied_ = new QLabel(Q(CountText(run.DoneCount())), this);
    labelCopied_->setObjectName(QStringLiteral("labelCopied"));
    form->addRow(UiText(run.DoneCaption()), labelCopied_);
    labelNotCopied_ = new QLabel(Q(CountText(run.NotDoneCount())), this);
    labelNotCopied_->setObjectName(QStringLiteral("labelNotCopied"));
    form->addRow(UiText(run.NotDoneCaption()), labelNotCopied_);
    b->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btnCopy_ = new QPushButton(UiText(run.ActionCaption()), this);
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    btnCopy_->setDefault(true);
    btnCancel_ = new QPushButton(tr("Cancel"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(btnCopy_);
    row->addWidget(btnCancel_);
    b->addLayout(row);
    connect(btnCopy_, &QPushButton::clicked, this, &CopyDialog::CopyClick);
    connect(btnCancel_, &QPushButton::clicked, this, &CopyDialog::CancelClick);
    connect(btnAdd1_, &QPushButton::clicked, this, [this] {
        QString d =
            QFileDialog::getExistingDirectory(this, tr("Target folder"), edPath_->currentText());
        // An empty string means the folder dialog was cancelled, and the old text stays. Otherwise
        // the path ends in exactly one added slash at most: "/data/out" becomes "/data/out/",
        // while "/" stays as it is.
        if (!d.isEmpty())
            edPath_->setEditText(d.endsWith(QLatin1Char('/')) ? d : d + QLatin1Char('/'));
    });
    // The run gets its view only now, as the view methods use labels and buttons that must exist
    // by then.
    run.SetView(RunView());
    setMinimumWidth(520);
}

// Cancel is left out on purpose of what is disabled: during a run it is the button that asks for
// the stop.
void CopyDialog::SetBusy(bool busy) {
    edPath_->setEnabled(!busy);
    cbKeepFolders_->setEnabled(!busy);
    btnCopy_->setEnabled(!busy);
    btnAdd1_->setEnabled(!busy);
}

void CopyDialog::SetDoneCount(int64_t count) {
    labelCopied_->setText(Q(CountText(count)));
}

void CopyDialog::SetNotDoneCount(int64_t count) {
    labelNotCopied_->setText(Q(CountText(count)));
}

void CopyDialog::FocusInput() {
    edPath_->setFocus();
}

void CopyDialog::CopyClick() {
    // A second start is ignored while the run is busy or the dialog still has one going.
    if (run_.Busy() || RunGoing()) return;
    // The input is copied into the run before the start, so the work itself need not touch the
    // widgets.
    run_.TargetText = edPath_->currentText().toStdString();
    run_.KeepFolders = cbKeepFolders_->isChecked();
    // Kept separately because clear() below also empties the edit text; the last lambda puts it
    // back after refilling the list.
    QString typed = edPath_->currentText();
    StartRun([this] { run_.Run(); }, [this] { run_.RequestCancel(); },
             [this, typed] {
                 // The run may have added the target to the history.
                 edPath_->clear();
                 for (const auto& t : run_.Targets) edPath_->addItem(Q(t));
                 edPath_->setEditText(typed);
             });
}

// During a run this only requests the stop and leaves the dialog open; a further click, once the
// run is no longer busy, closes it.
void CopyDialog::CancelClick() {
    if (run_.Busy())
        run_.RequestCancel();
    else
        reject();
}

void CopyDialog::done(int r) {
    // Returning without calling the base class keeps the dialog open.
    if (!run_.CanClose() || RunGoing()) return;
    // Closing stores the targets.
    if (!saved_) {
        // The flag is set before the write, so a repeated call of done() does not store again. A
        // path typed or a box ticked without starting a run has not reached run_, and so is not in
        // the record.
        saved_ = true;
        CopyFilesRecord rec = run_.Save();
        SaveCopyFilesBytes(&rec, sizeof rec);
    }
    RunDialog::done(r);
}

} // namespace skr

#include "ui/dialogs/RenameDialog.h"

#include "ui/adapters/RunThread.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <string>

namespace skr {

RenameDialog::RenameDialog(QWidget* parent, RenameFile& run) : QDialog(parent), run_(run) {
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(tr("Rename"));
    setModal(true);
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    QString old = QString::fromStdString(run.OldText());
    auto* lFile = new QLabel(old, this);
    lFile->setObjectName(QStringLiteral("lFile"));
    lFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(tr("Rename file:"), lFile);
    edFile_ = new QLineEdit(old, this);
    edFile_->setObjectName(QStringLiteral("edFile"));
    // A whole Linux name (255 bytes are at most 255 characters); a folder's path has no limit
    // of its own. The field never cuts what it is given.
    edFile_->setMaxLength(run.IsFolder() ? 32767 : std::max(255, static_cast<int>(old.size())));
    edFile_->setMinimumWidth(360);
    form->addRow(tr("To:"), edFile_);
    box->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = ok_ = new QPushButton(tr("&Rename"), this);
    ok->setObjectName(QStringLiteral("btnRename"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Can&cel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &RenameDialog::RenameClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The name without its extension is selected, ready to be typed over.
    int dot = old.lastIndexOf(QLatin1Char('.'));
    edFile_->setSelection(0, dot > 0 && !run.IsFolder() ? dot : old.size());
}

void RenameDialog::RenameClick() {
    if (renaming_) return;
    renaming_ = true;
    ok_->setEnabled(false);
    edFile_->setReadOnly(true);
    auto typed = std::make_shared<std::string>(edFile_->text().toStdString());
    auto closes = std::make_shared<bool>(false);
    auto job = [this, typed, closes] { *closes = run_.Rename(*typed); };
    // The dialog closes only when the rename was made.
    auto done = [this, closes] {
        renaming_ = false;
        ok_->setEnabled(true);
        edFile_->setReadOnly(false);
        if (*closes)
            accept();
        else
            edFile_->setFocus();
    };
    // Another run holds the thread (it cannot, while this modal window is up): rename here.
    if (!RunThread::Instance().Start(job, this, done)) {
        job();
        done();
    }
}

void RenameDialog::reject() {
    // The rename in progress refers to this dialog's core: it ends first.
    if (!renaming_) QDialog::reject();
}

void RenameDialog::closeEvent(QCloseEvent* e) {
    if (renaming_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

} // namespace skr

#include "ui/dialogs/RenameDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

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
    auto* ok = new QPushButton(tr("&Rename"), this);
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
    // The dialog closes only when the rename was made.
    if (run_.Rename(edFile_->text().toStdString()))
        accept();
    else
        edFile_->setFocus();
}

} // namespace skr

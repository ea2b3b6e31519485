/*
 * Builds the note on deleting duplicates as a modal dialog and keeps the user's choice to see it
 * again. ShowAtStart is the way in: it checks ShowDupNote, runs the dialog and passes an accepted
 * one to OkClick, which writes the option back.
 */
#include "compare/TfrmDupWarning.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

TfrmDupWarning::TfrmDupWarning(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dupWarning"));
    setWindowTitle(QStringLiteral("Seekraft"));
    // The layout and widgets have the dialog as parent, so Qt deletes them with it.
    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lNote"));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setText(QStringLiteral(
        "<p><b>NOTE on Find Duplicate File function and file deletions:</b></p>"
        "<p>Please note that although Seekraft can find duplicate files either by content and/or "
        "name, it has no means of determining which files can be safely deleted. The same "
        "applies to moving and renaming files: a program or document may need the very copy "
        "you remove. It is recommended that you make a backup of your files before deleting "
        "them.</p>"));
    box->addWidget(note);
    cbDontShow = new QCheckBox(QStringLiteral("Don't show again"), this);
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    box->addWidget(cbDontShow);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(ok, 0, Qt::AlignCenter);
    setMinimumWidth(460);
}

void TfrmDupWarning::OkClick(TOptionsRec& options) {
    // A ticked box stores 0, which makes the next ShowAtStart return at once.
    options.ShowDupNote = cbDontShow->isChecked() ? 0 : 1;
}

void TfrmDupWarning::ShowAtStart(TOptionsRec& options, QWidget* parent) {
    if (!options.ShowDupNote) return;
    TfrmDupWarning note(parent);
    // Closing the note with Escape leaves the option unchanged, even with the box ticked.
    if (note.exec() == QDialog::Accepted) note.OkClick(options);
}

} // namespace skr

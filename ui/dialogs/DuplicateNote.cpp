/*
 * Shows a modal note and records whether it should appear again. ShowAtStart asks
 * DuplicateNoteState whether the note is due, runs the dialog and passes the check box on through
 * OkClick.
 */
#include "ui/dialogs/DuplicateNote.h"

#include "duplicates/DuplicateNoteState.h"
#include "ui/adapters/QtCoreUi.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

DuplicateNote::DuplicateNote(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dupWarning"));
    setWindowTitle(QStringLiteral("Seekraft"));
    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lNote"));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    // Both texts are escaped, so a "<" or "&" in them is shown as typed and not read as markup.
    note->setText(QStringLiteral("<p><b>%1</b></p><p>%2</p>")
                      .arg(UiText(DuplicateNoteState::Heading()).toHtmlEscaped(),
                           UiText(DuplicateNoteState::Text()).toHtmlEscaped()));
    box->addWidget(note);
    cbDontShow = new QCheckBox(tr("Don't show again"), this);
    cbDontShow->setObjectName(QStringLiteral("cbDontShow"));
    box->addWidget(cbDontShow);
    auto* ok = new QPushButton(tr("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(ok, 0, Qt::AlignCenter);
    setMinimumWidth(460);
}

void DuplicateNote::OkClick(OptionsRecord& options) {
    DuplicateNoteState w;
    w.DontShowAgain = cbDontShow->isChecked();
    w.Ok(options);
}

// Closing the note without OK leaves `options` unchanged, even if the box was ticked.
void DuplicateNote::ShowAtStart(OptionsRecord& options, QWidget* parent) {
    if (!DuplicateNoteState::ShowAtStart(options)) return;
    DuplicateNote note(parent);
    if (note.exec() == QDialog::Accepted) note.OkClick(options);
}

} // namespace skr

#include "ui/dialogs/DuplicateNote.h"

#include "duplicates/DuplicateNoteState.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

TfrmDupWarning::TfrmDupWarning(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dupWarning"));
    setWindowTitle(QStringLiteral("Seekraft"));
    auto* box = new QVBoxLayout(this);
    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("lNote"));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);
    note->setText(QStringLiteral("<p><b>%1</b></p><p>%2</p>")
                      .arg(QString::fromUtf8(DupWarning::Heading()).toHtmlEscaped(),
                           QString::fromUtf8(DupWarning::Text()).toHtmlEscaped()));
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
    DupWarning w;
    w.DontShowAgain = cbDontShow->isChecked();
    w.Ok(options);
}

void TfrmDupWarning::ShowAtStart(TOptionsRec& options, QWidget* parent) {
    if (!DupWarning::ShowAtStart(options)) return;
    TfrmDupWarning note(parent);
    if (note.exec() == QDialog::Accepted) note.OkClick(options);
}

} // namespace skr

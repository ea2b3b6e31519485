/*
 * Asks a modal question with five answers and returns the one clicked. The two-argument
 * constructor sets only the title and modality; the other constructors lay out their own content
 * and finish with AddButtons. Each button stores its answer in answer_ and closes the dialog, and
 * the static Ask functions run the dialog and read the answer through Result.
 */
#include "ui/dialogs/FiveAnswerQuestion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

// Installs no layout, so that FileConflictQuestion can build its own body. An empty caption falls
// back to the program's name.
FiveAnswerQuestion::FiveAnswerQuestion(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Seekraft") : caption);
    setModal(true);
}

FiveAnswerQuestion::FiveAnswerQuestion(QWidget* parent, const QString& caption, const QString& text)
    : FiveAnswerQuestion(parent, caption) {
    setObjectName(QStringLiteral("frmYesNoAll"));
    auto* body = new QVBoxLayout(this);
    // The first line becomes the question and the rest, joined again, the bold text below it. A
    // text without a line break gets no second label, and an empty one still yields an empty
    // question.
    QStringList lines = text.split(QLatin1Char('\n'));
    auto* question = new QLabel(lines.value(0), this);
    question->setObjectName(QStringLiteral("lQuestion"));
    question->setWordWrap(true);
    body->addWidget(question);
    if (lines.size() > 1) {
        auto* path = new QLabel(lines.mid(1).join(QLatin1Char('\n')), this);
        path->setObjectName(QStringLiteral("lFile"));
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = path->font();
        f.setBold(true);
        path->setFont(f);
        path->setWordWrap(true);
        body->addWidget(path);
    }
    AddButtons(body);
}

// Appends to the end of `body`, so it is called after the other content has been added.
void FiveAnswerQuestion::AddButtons(QVBoxLayout* body) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    const std::pair<const char*, Answer> buttons[] = {{QT_TR_NOOP("&Yes"), Answer::Yes},
                                                      {QT_TR_NOOP("&No"), Answer::No},
                                                      {QT_TR_NOOP("Yes to &All"), Answer::YesToAll},
                                                      {QT_TR_NOOP("N&o to All"), Answer::NoToAll},
                                                      {QT_TR_NOOP("Cancel"), Answer::Cancel}};
    for (const auto& [caption, answer] : buttons) {
        auto* b = new QPushButton(tr(caption), this);
        // Named after the untranslated caption, so the names stay the same in every language: "Yes
        // to &All" gives btnYestoAll and "N&o to All" gives btnNotoAll.
        b->setObjectName(
            QStringLiteral("btn") +
            QString::fromUtf8(caption).remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
        // A plain copy for the lambda, since C++17 does not allow capturing a structured binding.
        Answer a = answer;
        connect(b, &QPushButton::clicked, this, [this, a] {
            // Every button ends the dialog as Accepted, Cancel included, so the exec result does
            // not tell the answers apart; only answer_ does.
            answer_ = a;
            done(QDialog::Accepted);
        });
        row->addWidget(b);
        if (a == Answer::Yes) b->setDefault(true);
    }
    body->addSpacing(8);
    body->addLayout(row);
}

Answer FiveAnswerQuestion::Ask(QWidget* parent, const QString& caption, const QString& text) {
    FiveAnswerQuestion dlg(parent, caption, text);
    // Escape or closing the window bypasses the buttons and leaves answer_ at its initial value,
    // Cancel.
    dlg.exec();
    return dlg.Result();
}

// Uses the constructor without a text, because the other one would already have installed a
// layout. `source` and `dest` are finished descriptions and are shown as passed.
FileConflictQuestion::FileConflictQuestion(QWidget* parent, const QString& file,
                                           const QString& source, const QString& dest)
    : FiveAnswerQuestion(parent, QString::fromUtf8(kCaption)) {
    setObjectName(QStringLiteral("frmFileInfo"));
    auto* body = new QVBoxLayout(this);
    auto* q = new QLabel(tr("File with the same name exists in the target directory, "
                            "do you want to overwrite it?"),
                         this);
    q->setWordWrap(true);
    body->addWidget(q);
    auto* lFile = new QLabel(file, this);
    lFile->setObjectName(QStringLiteral("lFile"));
    QFont bold = lFile->font();
    bold.setBold(true);
    lFile->setFont(bold);
    body->addWidget(lFile);
    body->addWidget(new QLabel(tr("File details in source directory:"), this));
    auto* lSource = new QLabel(source, this);
    lSource->setObjectName(QStringLiteral("lSource"));
    body->addWidget(lSource);
    body->addWidget(new QLabel(tr("File details in target directory:"), this));
    auto* lDest = new QLabel(dest, this);
    lDest->setObjectName(QStringLiteral("lDest"));
    body->addWidget(lDest);
    AddButtons(body);
}

// Hides the base class's Ask, so the call made through this class shows the details of both files.
Answer FileConflictQuestion::Ask(QWidget* parent, const QString& file, const QString& source,
                                 const QString& dest) {
    FileConflictQuestion dlg(parent, file, source, dest);
    dlg.exec();
    return dlg.Result();
}

} // namespace skr

/*
 * Edits the options of a text search and keeps combinations that exclude each other from being
 * ticked together. FormShow fills the controls from a TextOptionsInput, the click handlers adjust
 * which boxes are available, and Input reads the controls back. OkClick checks that input and, if
 * it passes, stores the search block in result_ and the regular expression choice in regexResult_.
 * The two travel separately through the dialog, so callers of Edit have to keep both.
 */
#include "ui/dialogs/TextOptionsDialog.h"

#include "frontend/CoreUi.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/CriterionLayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace skr {

namespace {
QCheckBox* Check(const QString& text, const char* name, const QString& hint, QWidget* parent) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) c->setToolTip(hint);
    return c;
}
QLabel* Note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setIndent(24);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}
// A one-digit number box, "1" at first.
QLineEdit* DigitBox(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(QStringLiteral("1"), parent);
    e->setObjectName(QString::fromLatin1(name));
    // An empty box is accepted too and later reads as the count 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d?")), e));
    e->setMaxLength(1);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12);
    e->setAlignment(Qt::AlignCenter);
    return e;
}
} // namespace

// result_ and regexResult_ start with the values given, so they hold usable values even if the
// dialog is never accepted.
TextOptionsDialog::TextOptionsDialog(const TextSearchBlock& block, QWidget* parent, bool regex)
    : QDialog(parent), result_(block), regexResult_(regex) {
    setObjectName(QStringLiteral("textFrm"));
    setWindowTitle(tr("Text Search"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    auto* box = new QVBoxLayout(this);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(tr("Text"), this));
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    edText->setMaxLength(static_cast<int>(kMaxSearchText));
    edText->setMinimumWidth(320);
    textRow->addWidget(edText, 1);
    box->addLayout(textRow);

    cbHex = Check(tr("Hex codes"), "cbHex", tr("Select this option if you want to enter hex codes"),
                  this);
    box->addWidget(cbHex);
    cbRegex = Check(tr("Regular expression"), "cbRegex",
                    tr("The text is a regular expression, matched in each line (no "
                       "back-references or look-around)"),
                    this);
    box->addWidget(cbRegex);
    cbFast = Check(tr("Fast Text Search"), "cbFast", QString(), this);
    box->addWidget(cbFast);
    box->addWidget(
        Note(tr("Fastest search. Some of the other options will not be available."), this));
    cbCase = Check(tr("Match case"), "cbCase", tr("Perform a case-sensitive search"), this);
    box->addWidget(cbCase);
    cbWord = Check(tr("Whole words only"), "cbWord", QString(), this);
    box->addWidget(cbWord);
    cbOne = Check(tr("First occurrence in each file only"), "cbOne",
                  tr("Stop search within a file as soon as text is found, makes searches faster."),
                  this);
    box->addWidget(cbOne);
    box->addWidget(Note(tr("This option will make searches faster."), this));
    auto* lineRow = new QHBoxLayout;
    cbLine = Check(tr("Show found line"), "cbLine", QString(), this);
    cbLineNr = Check(tr("Show line number"), "cbLineNr",
                     tr("Shows line numbers, may not be accurate for non-text files."), this);
    lineRow->addWidget(cbLine);
    lineRow->addWidget(cbLineNr);
    lineRow->addStretch();
    box->addLayout(lineRow);
    auto* counts = new QGridLayout;
    cbBefore = Check(tr("Lines shown before text location (max. 9)"), "cbBefore", QString(), this);
    edBefore = DigitBox("edBefore", this);
    cbAfter = Check(tr("Lines shown after text location (max. 9)"), "cbAfter", QString(), this);
    edAfter = DigitBox("edAfter", this);
    counts->addWidget(cbBefore, 0, 0);
    counts->addWidget(edBefore, 0, 1);
    counts->addWidget(cbAfter, 1, 0);
    counts->addWidget(edAfter, 1, 1);
    counts->setColumnStretch(2, 1);
    box->addLayout(counts);

    AddOkCancel(this, box, [this] { return OkClick(); },
                {QT_TRANSLATE_NOOP("CriterionLayout", "O&K"), "btnCont", "AdvGlowButton1"});
    // These handlers use clicked, which setChecked() does not emit. Changes made in code thus set
    // off no further handlers, and FormShow has to apply the same rules itself.
    connect(cbFast, &QCheckBox::clicked, this, &TextOptionsDialog::cbFastClick);
    // For cbFast this is the second handler. Qt calls slots in the order of connection, so
    // cbFastClick runs first and EnableRegex then has the last word on cbWord.
    for (QCheckBox* c : {cbHex, cbFast, cbRegex})
        connect(c, &QCheckBox::clicked, this, &TextOptionsDialog::EnableRegex);
    connect(cbLine, &QCheckBox::clicked, this, &TextOptionsDialog::cbLineClick);
    connect(cbLineNr, &QCheckBox::clicked, this, &TextOptionsDialog::cbLineNrClick);
    // A count of 0 unchecks its box, any other count checks it.
    connect(edBefore, &QLineEdit::textEdited, this,
            [this](const QString& t) { cbBefore->setChecked(t.toInt() != 0); });
    // textEdited comes from typing and not from setText(), so FormShow can put a default count
    // into the box without ticking the option. Emptying the box reads as 0 and clears the tick.
    connect(edAfter, &QLineEdit::textEdited, this,
            [this](const QString& t) { cbAfter->setChecked(t.toInt() != 0); });
    // The regular expression choice comes from the separate argument and is added to what the
    // block yields.
    TextOptionsInput in = TextOptionsOf(block);
    in.Regex = regex;
    FormShow(in);
}

// Keeps two rules: a regular expression goes with neither hex codes nor the fast search, and whole
// words do not go with a regular expression. A box that becomes unavailable also loses its tick,
// since Input reads disabled boxes like the others.
void TextOptionsDialog::EnableRegex() {
    bool allowed = !cbHex->isChecked() && !cbFast->isChecked();
    cbRegex->setEnabled(allowed);
    if (!allowed) cbRegex->setChecked(false);
    // In the fast search cbWord is already disabled by FormShow or cbFastClick, and enabling it
    // here would undo that.
    if (!cbFast->isChecked()) {
        cbWord->setEnabled(!cbRegex->isChecked());
        if (cbRegex->isChecked()) cbWord->setChecked(false);
    }
}

void TextOptionsDialog::FormShow(const TextOptionsInput& in) {
    edText->setText(QString::fromStdString(in.Text));
    cbHex->setChecked(in.Hex);
    cbWord->setChecked(in.WholeWords);
    cbOne->setChecked(in.FirstOnly);
    cbLine->setChecked(in.ShowLine);
    cbLineNr->setChecked(in.LineNumbers);
    cbCase->setChecked(in.MatchCase);
    cbFast->setChecked(in.Fast);
    // A block without counts shows the boxes' default.
    edBefore->setText(QString::number(in.BeforeCount ? in.BeforeCount : 1));
    edAfter->setText(QString::number(in.AfterCount ? in.AfterCount : 1));
    cbBefore->setChecked(in.LinesBefore);
    cbAfter->setChecked(in.LinesAfter);
    bool fast = in.Fast;
    // Runs after the values are set, so the fast search wins over options that came with it in the
    // input.
    for (QCheckBox* c : {cbHex, cbOne, cbWord, cbLineNr, cbLine, cbBefore, cbAfter}) {
        c->setEnabled(!fast);
        if (fast) c->setChecked(false);
    }
    edBefore->setEnabled(!fast);
    edAfter->setEnabled(!fast);
    // Has to follow the loop, which enables cbLineNr without looking at cbLine; line numbers are
    // offered only with the found line.
    if (!fast) cbLineNr->setEnabled(cbLine->isChecked());
    cbRegex->setChecked(RegexChosen(in));
    // Comes after cbHex, cbFast and cbRegex have their final state, because it reads all three.
    EnableRegex();
    edText->setFocus();
}

// Ticks removed when the fast search is switched on do not come back when it is switched off; the
// boxes are then just available again.
void TextOptionsDialog::cbFastClick() {
    bool fast = cbFast->isChecked();
    for (QCheckBox* c : {cbHex, cbWord, cbLineNr, cbLine, cbBefore, cbAfter}) {
        c->setEnabled(!fast);
        if (fast) c->setChecked(false);
    }
    edBefore->setEnabled(!fast);
    edAfter->setEnabled(!fast);
    cbOne->setEnabled(true);
    if (!fast) cbLineNr->setEnabled(cbLine->isChecked());
}

void TextOptionsDialog::cbLineClick() {
    cbLineNr->setEnabled(cbLine->isChecked());
}

void TextOptionsDialog::cbLineNrClick() {
    // Covers the other direction of cbLineClick: a line number is shown with its line.
    if (cbLineNr->isChecked()) cbLine->setChecked(true);
}

// Reads the controls as they stand and checks nothing; an empty count box gives 0. OkClick passes
// the result to CheckTextOptions before using it.
TextOptionsInput TextOptionsDialog::Input() const {
    TextOptionsInput in;
    in.Text = edText->text().toStdString();
    in.Hex = cbHex->isChecked();
    in.Regex = cbRegex->isChecked();
    in.Fast = cbFast->isChecked();
    in.MatchCase = cbCase->isChecked();
    in.WholeWords = cbWord->isChecked();
    in.FirstOnly = cbOne->isChecked();
    in.ShowLine = cbLine->isChecked();
    in.LineNumbers = cbLineNr->isChecked();
    in.LinesBefore = cbBefore->isChecked();
    in.BeforeCount = edBefore->text().toInt();
    in.LinesAfter = cbAfter->isChecked();
    in.AfterCount = edAfter->text().toInt();
    return in;
}

bool TextOptionsDialog::OkClick() {
    TextOptionsInput in = Input();
    TextOptionsError e = CheckTextOptions(in);
    if (!e.Ok()) {
        // Message, when set, names a message for ErrorMsg; otherwise Detail is shown as plain
        // text.
        if (e.Message)
            Ui().Messages->ErrorMsg(*e.Message);
        else
            Ui().Messages->ErrorText(e.Detail);
        if (e.Field == TextOptionsField::Before) {
            edBefore->setFocus();
        } else if (e.Field == TextOptionsField::After) {
            edAfter->setFocus();
        } else {
            edText->setFocus();
            if (e.SelLength) {
                // The offending hex digit: byte offsets into the text's UTF-8 form.
                QByteArray bytes = edText->text().toUtf8();
                // Byte offsets are turned into QString positions by decoding the part before the
                // selection and the selection itself. For "é 4G" with SelStart 4 and SelLength 1,
                // the first four bytes decode to three characters, so `from` is 3 and `len` is 1,
                // which marks the "G". Using 4 directly would miss it, as "é" takes two bytes.
                int from = QString::fromUtf8(bytes.left(static_cast<qsizetype>(e.SelStart))).size();
                int len = QString::fromUtf8(bytes.mid(static_cast<qsizetype>(e.SelStart),
                                                      static_cast<qsizetype>(e.SelLength)))
                              .size();
                edText->setSelection(from, len);
            } else if (RegexChosen(in)) {
                edText->selectAll(); // the pattern the message is about
            }
        }
        // Nothing has been stored at this point, so the earlier result stays and the user can
        // correct the marked field.
        return false;
    }
    result_ = FillTextSearchParams(in);
    // RegexChosen is used here as in FormShow, so the stored choice follows the same test as the
    // one shown.
    regexResult_ = RegexChosen(in);
    accepted_ = true;
    return true;
}

// Both arguments change together or not at all: after a cancel the block and the flag keep their
// former values.
bool TextOptionsDialog::Edit(TextSearchBlock& block, bool& regex, QWidget* parent) {
    TextOptionsDialog dlg(block, parent, regex);
    CenterOn(&dlg, parent);
    dlg.exec();
    if (!dlg.Accepted()) return false;
    block = dlg.Result();
    regex = dlg.RegexResult();
    return true;
}

} // namespace skr

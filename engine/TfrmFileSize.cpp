/*
 * Lets the user edit a file size condition in a modal dialog: one size with a comparison, a range,
 * or no condition. Edit builds the dialog on a copy of the caller's data, and the constructor
 * creates the controls, connects them and loads them from that copy. OkClick reads the controls
 * into a new record and keeps it only when the check passes. The caller's data is written last,
 * and only after an accepted OK, so Cancel leaves it as it was.
 */
#include "engine/TfrmFileSize.h"

#include "config/SizeDateChecks.h"
#include "engine/CoreUi.h"
#include "engine/SizeDateWords.h"
#include "ui/QtCoreUi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace skr {

namespace {
QLineEdit* NumberBox(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(QString::fromLatin1(name));
    // Digits only, at most six: the largest value is 999,999 GB.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), e));
    e->setMaxLength(6);
    e->setFixedWidth(90);
    e->setAlignment(Qt::AlignRight);
    return e;
}
QComboBox* UnitBox(const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The position in this list is the unit number, from 0 for Bytes to 3 for GB: LoadControls
    // uses the stored unit as the index. Keep the order.
    c->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB"),
                 QStringLiteral("GB")});
    return c;
}
int UnitOf(const QComboBox* c) {
    // "Bytes" reads as the byte unit.
    QString t = c->currentText();
    if (t == QLatin1String("Bytes")) return 0;
    // A word that is not recognised counts as bytes.
    return MeasureFromWord(t.toStdString()).value_or(0);
}
} // namespace

TfrmFileSize::TfrmFileSize(const TSizeCriterion& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("frmFileSize"));
    setWindowTitle(QStringLiteral("File size"));
    auto* box = new QVBoxLayout(this);

    rbSpecific = new QRadioButton(QStringLiteral("Specific file size"), this);
    rbSpecific->setObjectName(QStringLiteral("rbSpecific"));
    box->addWidget(rbSpecific);
    auto* single = new QHBoxLayout;
    single->setContentsMargins(24, 0, 0, 0);
    // The comparison buttons get this box as their parent. Qt makes radio buttons exclusive among
    // siblings, so choosing "equal" does not clear the choice between specific, range and ignore,
    // whose parent is the dialog.
    auto* cmp = new QGroupBox(this);
    cmp->setObjectName(QStringLiteral("rbSizeGrp"));
    auto* cmpRow = new QHBoxLayout(cmp);
    cmpRow->setContentsMargins(6, 2, 6, 2);
    rbLarger = new QRadioButton(QStringLiteral("larger"), cmp);
    rbEqual = new QRadioButton(QStringLiteral("equal"), cmp);
    rbSmaller = new QRadioButton(QStringLiteral("smaller"), cmp);
    for (auto* r : {rbLarger, rbEqual, rbSmaller}) cmpRow->addWidget(r);
    single->addWidget(cmp);
    edSize = NumberBox("edSize", this);
    comSize = UnitBox("comSize", this);
    single->addWidget(edSize);
    single->addWidget(comSize);
    single->addStretch();
    box->addLayout(single);

    rbRange = new QRadioButton(QStringLiteral("File size range"), this);
    rbRange->setObjectName(QStringLiteral("rbRange"));
    box->addWidget(rbRange);
    grpRange = new QGroupBox(this);
    grpRange->setObjectName(QStringLiteral("grpRange"));
    auto* g = new QGridLayout(grpRange);
    // These controls are children of grpRange, so EnableChoice can switch them all through the
    // group box.
    edfromSize = NumberBox("edfromSize", grpRange);
    fromSizeType = UnitBox("fromSizeType", grpRange);
    edToSize = NumberBox("edToSize", grpRange);
    toSizeType = UnitBox("toSizeType", grpRange);
    g->addWidget(new QLabel(QStringLiteral("between"), grpRange), 0, 0);
    g->addWidget(edfromSize, 0, 1);
    g->addWidget(fromSizeType, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("and"), grpRange), 1, 0);
    g->addWidget(edToSize, 1, 1);
    g->addWidget(toSizeType, 1, 2);
    g->setColumnStretch(3, 1);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->setContentsMargins(24, 0, 0, 0);
    rangeRow->addWidget(grpRange);
    box->addLayout(rangeRow);

    rbIgnore = new QRadioButton(QStringLiteral("Ignore file size"), this);
    rbIgnore->setObjectName(QStringLiteral("rbIgnore"));
    box->addWidget(rbIgnore);
    auto* choice = new QButtonGroup(this);
    for (auto* r : {rbSpecific, rbRange, rbIgnore}) choice->addButton(r);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = buttons->addButton(QStringLiteral("Can&cel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    box->addWidget(buttons);
    // OK is not connected to accept() directly: when the check fails the dialog stays open with
    // the user's input.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OkClick()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Changing the choice toggles two buttons, so EnableChoice runs twice. It only reads the
    // present state, so the repeat does no harm.
    for (auto* r : {rbSpecific, rbRange, rbIgnore})
        connect(r, &QRadioButton::toggled, this, &TfrmFileSize::EnableChoice);
    // Comes last because it needs each control to exist.
    LoadControls();
}

// Type 1 is a specific size, 2 a range, and any other value shows as ignore. Comparison 0 is
// equal, 2 smaller, and any other value shows as larger. OkClick must write the same numbers.
void TfrmFileSize::LoadControls() {
    (data_.Type == 1 ? rbSpecific : data_.Type == 2 ? rbRange : rbIgnore)->setChecked(true);
    edSize->setText(QString::number(data_.Value));
    // The box has four entries, so a stored unit above 3 is shown as Bytes.
    comSize->setCurrentIndex(data_.Unit <= 3 ? data_.Unit : 0);
    (data_.Comparison == 0   ? rbEqual
     : data_.Comparison == 2 ? rbSmaller
                             : rbLarger)
        ->setChecked(true);
    edfromSize->setText(QString::number(data_.Lower));
    fromSizeType->setCurrentIndex(data_.LowerUnit <= 3 ? data_.LowerUnit : 0);
    edToSize->setText(QString::number(data_.Upper));
    toSizeType->setCurrentIndex(data_.UpperUnit <= 3 ? data_.UpperUnit : 0);
    // Called outright because Qt sends toggled only when a button's state changes.
    EnableChoice();
}

void TfrmFileSize::EnableChoice() {
    bool single = rbSpecific->isChecked(), range = rbRange->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{edSize, comSize, rbLarger, rbEqual, rbSmaller})
        w->setEnabled(single);
    grpRange->setEnabled(range);
}

bool TfrmFileSize::OkClick() {
    // Starting from the old record keeps the fields that are not set below, and data_ stays
    // untouched until the check has passed.
    TSizeCriterion c = data_;
    c.Type = rbSpecific->isChecked() ? 1 : rbRange->isChecked() ? 2 : 0;
    // A 32-bit number widened to 64 bits.
    c.Value = static_cast<int64_t>(edSize->text().toUInt());
    c.Unit = static_cast<uint8_t>(UnitOf(comSize));
    // The button's label is also the word that gets translated, so changing a label, or adding "&"
    // to it, can break the lookup. An unknown word gives 1, which LoadControls shows as larger.
    QString word = rbEqual->isChecked()     ? rbEqual->text()
                   : rbSmaller->isChecked() ? rbSmaller->text()
                                            : rbLarger->text();
    c.Comparison = static_cast<uint8_t>(SizeCompareFromWord(word.toStdString()).value_or(1));
    // The range is read even when it is not the chosen type, so its numbers are still there when
    // the dialog is next opened with this data.
    c.Lower = static_cast<int64_t>(edfromSize->text().toUInt());
    c.LowerUnit = static_cast<uint8_t>(UnitOf(fromSizeType));
    c.Upper = static_cast<int64_t>(edToSize->text().toUInt());
    c.UpperUnit = static_cast<uint8_t>(UnitOf(toSizeType));
    DialogCheck check = CheckSizeDialog(c);
    if (!check.Ok()) {
        // The message comes before the focus change, so that the cursor is in the box to correct
        // once it is closed. Any focus name other than "edSize" leads to the upper limit.
        Ui().Messages->ErrorMsg(check.Message);
        (check.Focus == "edSize" ? edSize : edToSize)->setFocus();
        return false;
    }
    data_ = c;
    accepted_ = true;
    return true;
}

bool TfrmFileSize::Edit(TSizeCriterion& data, QWidget* parent) {
    TfrmFileSize dlg(data, parent);
    CenterOn(&dlg, parent);
    // Blocks until the dialog closes. Its return value is not used: the flag set by OkClick
    // decides.
    dlg.exec();
    if (!dlg.Accepted()) return false;
    data = dlg.Data();
    return true;
}

} // namespace skr

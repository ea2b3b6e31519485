/*
 * Edits a copy of a size criterion and gives it back when the checks pass. The constructor has
 * BuildCriterionLayout create the controls, and LoadControls fills them from data_. The three main
 * radio buttons drive EnableChoice, which enables the controls of the chosen kind. OkClick gathers
 * the controls into a new criterion, has CheckSizeDialog judge it and stores it in data_ only on
 * success; Edit wraps the whole course for callers.
 */
#include "ui/dialogs/SizeCriterionDialog.h"

#include "frontend/CoreUi.h"
#include "settings/SizeDateChecks.h"
#include "settings/SizeDateWords.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/CriterionLayout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace skr {

namespace {
// The pattern also accepts an empty box, which OkClick reads as 0 because toUInt() returns 0 for
// it.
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
    // The order has to match the unit codes, because UnitIndex uses a code directly as the
    // position in this list.
    c->addItems({QCoreApplication::translate("SizeCriterionDialog", "Bytes"), QStringLiteral("KB"),
                 QStringLiteral("MB"), QStringLiteral("GB")});
    return c;
}
int UnitOf(const QComboBox* c) {
    // "Bytes" reads as the byte unit.
    QString t = c->currentText();
    if (t == QLatin1String("Bytes")) return kUnitBytes;
    // A word that MeasureFromWord does not know counts as bytes; that also covers a translated
    // "Bytes" caption it cannot read.
    return MeasureFromWord(t.toStdString()).value_or(kUnitBytes);
}
// The unit boxes list the units in the order of their codes.
int UnitIndex(uint8_t unit) {
    // A code above kUnitGB has no entry in the list and is shown as "Bytes", so setCurrentIndex
    // gets a valid position for any stored byte.
    if (unit > kUnitGB) return kUnitBytes;
    return unit;
}
} // namespace

SizeCriterionDialog::SizeCriterionDialog(const SizeCriterion& data, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("frmFileSize"));
    setWindowTitle(tr("File size"));
    // Makes a function that creates one number box and its unit box. The names are captured by
    // value, the member pointers by reference, so the call sets members such as edSize and also
    // hands both widgets to the layout code. LoadControls relies on these pointers being set.
    auto pair = [](const char* value, const char* unit, QLineEdit*& v, QComboBox*& u) {
        return [=, &v, &u](QWidget* parent, QWidget*& first, QWidget*& second) {
            first = v = NumberBox(value, parent);
            second = u = UnitBox(unit, parent);
        };
    };
    CriterionLayout l =
        BuildCriterionLayout(this,
                             {QT_TRANSLATE_NOOP("CriterionLayout", "Specific file size"),
                              "rbSizeGrp",
                              {QT_TRANSLATE_NOOP("CriterionLayout", "larger"),
                               QT_TRANSLATE_NOOP("CriterionLayout", "equal"),
                               QT_TRANSLATE_NOOP("CriterionLayout", "smaller")},
                              QT_TRANSLATE_NOOP("CriterionLayout", "File size range"),
                              QT_TRANSLATE_NOOP("CriterionLayout", "Ignore file size")},
                             pair("edSize", "comSize", edSize, comSize),
                             pair("edfromSize", "fromSizeType", edfromSize, fromSizeType),
                             pair("edToSize", "toSizeType", edToSize, toSizeType));
    rbSpecific = l.Specific;
    rbRange = l.Range;
    rbIgnore = l.Ignore;
    // The indexes follow the order of the captions given above: larger, equal, smaller. Changing
    // one order means changing the other.
    rbLarger = l.Compare[0];
    rbEqual = l.Compare[1];
    rbSmaller = l.Compare[2];
    grpRange = l.RangeGroup;
    AddOkCancel(this, l.Box, [this] { return OkClick(); });
    for (auto* r : {rbSpecific, rbRange, rbIgnore})
        connect(r, &QRadioButton::toggled, this, &SizeCriterionDialog::EnableChoice);
    LoadControls();
}

// An unknown Type falls to "Ignore file size" and an unknown Comparison to "larger", so one button
// of each group ends up checked.
void SizeCriterionDialog::LoadControls() {
    (data_.Type == kCriterionSingle  ? rbSpecific
     : data_.Type == kCriterionRange ? rbRange
                                     : rbIgnore)
        ->setChecked(true);
    edSize->setText(QString::number(data_.Value));
    comSize->setCurrentIndex(UnitIndex(data_.Unit));
    (data_.Comparison == kSizeEquals    ? rbEqual
     : data_.Comparison == kSizeSmaller ? rbSmaller
                                        : rbLarger)
        ->setChecked(true);
    edfromSize->setText(QString::number(data_.Lower));
    fromSizeType->setCurrentIndex(UnitIndex(data_.LowerUnit));
    edToSize->setText(QString::number(data_.Upper));
    toSizeType->setCurrentIndex(UnitIndex(data_.UpperUnit));
    // Needed even though toggled is connected: a button that already has the wanted state emits no
    // signal.
    EnableChoice();
}

// With "Ignore file size" both flags are false and the controls of both kinds are disabled. It
// reads the buttons afresh, so being called twice for one switch, once per changed button, does no
// harm.
void SizeCriterionDialog::EnableChoice() {
    bool single = rbSpecific->isChecked(), range = rbRange->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{edSize, comSize, rbLarger, rbEqual, rbSmaller})
        w->setEnabled(single);
    grpRange->setEnabled(range);
}

bool SizeCriterionDialog::OkClick() {
    // Works on a copy, so a failed check leaves data_ as it was.
    SizeCriterion c = data_;
    c.Type = rbSpecific->isChecked() ? kCriterionSingle
             : rbRange->isChecked()  ? kCriterionRange
                                     : kCriterionNone;
    // A 32-bit number widened to 64 bits.
    c.Value = static_cast<int64_t>(edSize->text().toUInt());
    c.Unit = static_cast<uint8_t>(UnitOf(comSize));
    // By the button, not its caption, which is in the window's language.
    c.Comparison = rbEqual->isChecked()     ? kSizeEquals
                   : rbSmaller->isChecked() ? kSizeSmaller
                                            : kSizeLarger;
    // The range is read even when a single size is chosen, and the other way round. Values of the
    // kind not in use are therefore kept and shown again the next time.
    c.Lower = static_cast<int64_t>(edfromSize->text().toUInt());
    c.LowerUnit = static_cast<uint8_t>(UnitOf(fromSizeType));
    c.Upper = static_cast<int64_t>(edToSize->text().toUInt());
    c.UpperUnit = static_cast<uint8_t>(UnitOf(toSizeType));
    DialogCheck check = CheckSizeDialog(c);
    if (!check.Ok()) {
        // A Focus other than "edSize" puts the cursor into the upper limit of the range.
        Ui().Messages->ErrorMsg(check.Message);
        (check.Focus == "edSize" ? edSize : edToSize)->setFocus();
        return false;
    }
    data_ = c;
    accepted_ = true;
    return true;
}

// Accepted() decides, not the result of exec(); after a cancel `data` is left untouched.
bool SizeCriterionDialog::Edit(SizeCriterion& data, QWidget* parent) {
    SizeCriterionDialog dlg(data, parent);
    CenterOn(&dlg, parent);
    dlg.exec();
    if (!dlg.Accepted()) return false;
    data = dlg.Data();
    return true;
}

} // namespace skr

/*
 * Edits a copy of a date criterion and gives it back only after a successful check. The
 * constructor builds the controls through BuildCriterionLayout, and LoadControls fills them from
 * data_. OkClick reads them back, checks the result and stores it in data_ with accepted_ set.
 * Edit runs this as a modal dialog and copies the result to the caller. Dates and times are
 * doubles, with whole days counted from kDayZero and the time as a fraction of a day.
 */
#include "ui/dialogs/DateCriterionDialog.h"

#include "base/DateTime.h"
#include "frontend/CoreUi.h"
#include "settings/SizeDateChecks.h"
#include "settings/SizeDateWords.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/CriterionLayout.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace skr {

namespace {
// Day 0 of the stored dates: 45000 stands for 2023-03-15. ToDate and FromDate must count from the
// same day, or a criterion would shift each time it is edited.
const QDate kDayZero(1899, 12, 30);

// Infinity and NaN cannot be converted to an integer day, so the current date takes their place.
// The floor drops a time of day: 45000.75 gives the same date as 45000.
QDate ToDate(double d) {
    if (!std::isfinite(d)) d = NowDateTime();
    return kDayZero.addDays(static_cast<qint64>(std::floor(d)));
}
// Rounds to whole minutes: 0.9375 * 1440 is 1350, which is 22:30. A fraction such as 0.9999 rounds
// up to 1440; the modulo turns that into 00:00, because QTime has no hour 24.
QTime ToTime(double t) {
    if (!std::isfinite(t)) t = 0;
    double frac = t - std::floor(t);
    int minutes = static_cast<int>(std::lround(frac * 1440.0)) % 1440;
    return QTime(minutes / 60, minutes % 60);
}
double FromDate(const QDate& d) {
    return static_cast<double>(kDayZero.daysTo(d));
}
double FromTime(const QTime& t) {
    return EncodeTime(t.hour(), t.minute());
}
QDateEdit* DateBox(const char* name, QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}
QTimeEdit* TimeBox(const char* name, QWidget* parent) {
    auto* t = new QTimeEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}
} // namespace

DateCriterionDialog::DateCriterionDialog(const DateCriterion& data, double now, QWidget* parent)
    : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("frmFileDate"));
    setWindowTitle(tr("File Modification Date & Time"));
    // Makes a callback that creates one date and time pair. `d` and `t` are captured by reference,
    // so the dialog's own members are set while BuildCriterionLayout runs the callback.
    auto pair = [](const char* date, const char* time, QDateEdit*& d, QTimeEdit*& t) {
        return [=, &d, &t](QWidget* parent, QWidget*& first, QWidget*& second) {
            first = d = DateBox(date, parent);
            second = t = TimeBox(time, parent);
        };
    };
    CriterionLayout l = BuildCriterionLayout(
        this,
        {QT_TRANSLATE_NOOP("CriterionLayout", "Specific file modification date/time"),
         "rbDateGrp",
         {QT_TRANSLATE_NOOP("CriterionLayout", "after"),
          QT_TRANSLATE_NOOP("CriterionLayout", "equals"),
          QT_TRANSLATE_NOOP("CriterionLayout", "before")},
         QT_TRANSLATE_NOOP("CriterionLayout", "File modification date/time range"),
         QT_TRANSLATE_NOOP("CriterionLayout", "Ignore file modification date")},
        pair("dtSpecific", "edTime", dtSpecific, edTime),
        pair("dtFrom", "edTimeFrom", dtFrom, edTimeFrom), pair("dtTo", "edTimeTo", dtTo, edTimeTo));
    // These members must be set before the connections and LoadControls below, which use them.
    rbSpecific = l.Specific;
    rbRange = l.Range;
    rbIgnore = l.Ignore;
    rbAfter = l.Compare[0];
    rbEquals = l.Compare[1];
    rbBefore = l.Compare[2];
    grpRange = l.RangeGroup;
    l.Box->addWidget(new QLabel(tr("Tip: Leave file time 00:00 if you want to ignore it."), this));
    l.Box->addWidget(new QLabel(tr("Time format is 00-24 (e.g. 22:30 is 10:30pm)"), this));
    AddOkCancel(this, l.Box, [this] { return OkClick(); });
    for (auto* r : {rbSpecific, rbRange, rbIgnore})
        connect(r, &QRadioButton::toggled, this, &DateCriterionDialog::EnableChoice);
    LoadControls(now);
}

// Works on a copy, so the values shown for an empty criterion do not reach data_ unless OK is
// clicked. A Type other than single or range selects rbIgnore, and a Comparison other than after
// or before selects rbEquals.
void DateCriterionDialog::LoadControls(double now) {
    DateCriterion c = data_;
    (c.Type == kCriterionSingle  ? rbSpecific
     : c.Type == kCriterionRange ? rbRange
                                 : rbIgnore)
        ->setChecked(true);
    if (c.Type == kCriterionNone) {
        // No criterion yet: today, the range from midnight.
        c.Date = c.FirstDate = c.LastDate = std::floor(now);
        // With `now` at 45000.75, Date is 45000 and Time 0.75, shown as 2023-03-15 18:00; both
        // ends of the range show that day at 00:00.
        c.Time = now - std::floor(now);
        c.FirstTime = c.LastTime = 0;
    }
    (c.Comparison == kDateAfter    ? rbAfter
     : c.Comparison == kDateBefore ? rbBefore
                                   : rbEquals)
        ->setChecked(true);
    dtSpecific->setDate(ToDate(c.Date));
    edTime->setTime(ToTime(c.Time));
    dtFrom->setDate(ToDate(c.FirstDate));
    edTimeFrom->setTime(ToTime(c.FirstTime));
    dtTo->setDate(ToDate(c.LastDate));
    edTimeTo->setTime(ToTime(c.LastTime));
    EnableChoice();
}

// Reads the buttons' present state instead of the signal's argument, because changing the choice
// emits toggled for the button going off as well as for the one going on.
void DateCriterionDialog::EnableChoice() {
    bool single = rbSpecific->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{rbAfter, rbEquals, rbBefore, dtSpecific, edTime})
        w->setEnabled(single);
    grpRange->setEnabled(rbRange->isChecked());
}

// Reads the controls of the single value and of the range whichever choice is checked. When the
// check fails, data_ and accepted_ stay as they were, and false keeps the dialog open.
bool DateCriterionDialog::OkClick() {
    DateCriterion c = data_;
    c.Type = rbSpecific->isChecked() ? kCriterionSingle
             : rbRange->isChecked()  ? kCriterionRange
                                     : kCriterionNone;
    c.Date = FromDate(dtSpecific->date());
    c.Time = FromTime(edTime->time());
    // By the button, not its caption, which is in the window's language.
    c.Comparison = rbAfter->isChecked()    ? kDateAfter
                   : rbBefore->isChecked() ? kDateBefore
                                           : kDateEquals;
    c.FirstDate = FromDate(dtFrom->date());
    c.FirstTime = FromTime(edTimeFrom->time());
    c.LastDate = FromDate(dtTo->date());
    c.LastTime = FromTime(edTimeTo->time());
    DialogCheck check = CheckDateDialog(c);
    if (!check.Ok()) {
        Ui().Messages->ErrorMsg(check.Message);
        dtFrom->setFocus();
        return false;
    }
    data_ = c;
    accepted_ = true;
    return true;
}

// `data` is written only after an accepted OK; on false the caller's criterion is unchanged.
bool DateCriterionDialog::Edit(DateCriterion& data, QWidget* parent) {
    DateCriterionDialog dlg(data, NowDateTime(), parent);
    CenterOn(&dlg, parent);
    dlg.exec();
    if (!dlg.Accepted()) return false;
    data = dlg.Data();
    return true;
}

} // namespace skr

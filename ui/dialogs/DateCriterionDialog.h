// The dialog "File Modification Date & Time": edits the date criterion of "Ext.Parameters" (no
// date, a single date and time with a comparison, or a range). Its check is CheckDateDialog of
// the settings core.
#pragma once

#include "records/SearchRecords.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QRadioButton;
class QTimeEdit;

namespace skr {

class DateCriterionDialog : public QDialog {
    Q_OBJECT
public:
    // `now` is what a criterion of type "none" shows.
    DateCriterionDialog(const DateCriterion& data, double now, QWidget* parent = nullptr);

    const DateCriterion& Data() const { return data_; }
    bool Accepted() const { return accepted_; }
    bool OkClick();
    static bool Edit(DateCriterion& data, QWidget* parent);

    QRadioButton *rbSpecific, *rbRange, *rbIgnore;
    QRadioButton *rbAfter, *rbEquals, *rbBefore; // rbDateGrp
    QDateEdit* dtSpecific;
    QTimeEdit* edTime;
    QGroupBox* grpRange;
    QDateEdit *dtFrom, *dtTo;
    QTimeEdit *edTimeFrom, *edTimeTo;

private:
    void LoadControls(double now);
    void EnableChoice();
    DateCriterion data_;
    bool accepted_ = false;
};

} // namespace skr

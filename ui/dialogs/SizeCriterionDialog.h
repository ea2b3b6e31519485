// The dialog "File size": edits the size criterion of "Ext.Parameters" (no size, a single value
// with a comparison, or a range). Its checks are CheckSizeDialog of the settings core.
#pragma once

#include "records/SearchRecords.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace skr {

class SizeCriterionDialog : public QDialog {
    Q_OBJECT
public:
    SizeCriterionDialog(const SizeCriterion& data, QWidget* parent = nullptr);

    // The criterion as accepted (the one given while not accepted).
    const SizeCriterion& Data() const { return data_; }
    bool Accepted() const { return accepted_; }
    // "&OK": the checks, then the data from the controls; false when a check failed.
    bool OkClick();
    // Shows the dialog; true and `data` changed when it was accepted.
    static bool Edit(SizeCriterion& data, QWidget* parent);

    QRadioButton *rbSpecific, *rbRange, *rbIgnore;
    QLineEdit* edSize;
    QComboBox* comSize;
    QRadioButton *rbLarger, *rbEqual, *rbSmaller; // rbSizeGrp
    QGroupBox* grpRange;
    QLineEdit *edfromSize, *edToSize;
    QComboBox *fromSizeType, *toSizeType;

private:
    void LoadControls();
    void EnableChoice();
    SizeCriterion data_;
    bool accepted_ = false;
};

} // namespace skr

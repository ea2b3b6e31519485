// The layout that the file size and file date dialogs share: a choice between one value with a
// comparison, a range between two values, and no criterion; and the OK / "Can&cel" row that the
// criterion dialogs share.
#pragma once

#include <QtGlobal>

#include <functional>

class QDialog;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace skr {

// Captions in English, marked for translation in the context "CriterionLayout".
struct CriterionTexts {
    const char* Specific;     // caption of the single-value choice
    const char* CompareGroup; // object name of the comparison's group box
    const char* Compare[3];   // the three comparison words, in their row's order
    const char* Range;        // caption of the range choice
    const char* Ignore;       // caption of "no criterion"
};

struct CriterionLayout {
    QVBoxLayout* Box;
    QRadioButton *Specific, *Range, *Ignore;
    QRadioButton* Compare[3];
    QGroupBox* RangeGroup;
};

// Two value widgets of one row (a value and its unit or time) made under `parent`.
using ValuePairFn = std::function<void(QWidget* parent, QWidget*& first, QWidget*& second)>;

// Lays out the three choices in `dlg`; `single`, `from` and `to` make the value widgets of the
// single value and of the range's two ends, in that order.
CriterionLayout BuildCriterionLayout(QDialog* dlg, const CriterionTexts& texts,
                                     const ValuePairFn& single, const ValuePairFn& from,
                                     const ValuePairFn& to);

// The OK button's caption and the object names of the two buttons.
struct OkCancelNames {
    const char* OkText = QT_TRANSLATE_NOOP("CriterionLayout", "&OK");
    const char* Ok = "btnOK";
    const char* Cancel = "btnCancel";
};

// Adds the OK (default; closes the dialog when `ok` says so) and "Can&cel" buttons.
void AddOkCancel(QDialog* dlg, QVBoxLayout* box, std::function<bool()> ok,
                 const OkCancelNames& names = {});

} // namespace skr

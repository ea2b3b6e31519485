// The dialog "Text Search": the text (or hex codes) to search for and the options of the text
// search. Its checks and the block it fills are those of textsearch/TextOptions; the window
// only moves values between its controls and them.
#pragma once

#include "textsearch/TextOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace skr {

class TextOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Shows `block`: the text search block of the page whose "Change..." was clicked, and
    // whether its text is a regular expression (kept beside the block).
    TextOptionsDialog(const TextSearchBlock& block, QWidget* parent = nullptr, bool regex = false);

    bool Accepted() const { return accepted_; }
    const TextSearchBlock& Result() const { return result_; }
    bool RegexResult() const { return regexResult_; }
    // "O&K": the checks (the first failure is shown, its field focused), then the block.
    bool OkClick();
    // The dialog modally; true and `block` filled when it was accepted.
    static bool Edit(TextSearchBlock& block, bool& regex, QWidget* parent);

    QLineEdit* edText;
    QCheckBox *cbHex, *cbRegex, *cbFast, *cbCase, *cbWord, *cbOne, *cbLine, *cbLineNr, *cbBefore,
        *cbAfter;
    QLineEdit *edBefore, *edAfter;

private:
    void FormShow(const TextOptionsInput& in);
    void cbFastClick();
    // "Regular expression" is greyed (and off) while hex codes or the fast search are chosen;
    // while it is on, "Whole words only" is (a pattern has \b for that).
    void EnableRegex();
    void cbLineClick();
    void cbLineNrClick();
    TextOptionsInput Input() const;
    bool accepted_ = false;
    TextSearchBlock result_;
    bool regexResult_ = false;
};

} // namespace skr

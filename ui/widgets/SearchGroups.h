// The kind groups of the search pages: "Duplicate Files" (the three duplicate check boxes and
// their rules) and "Text to be searched" (the search text and "Change...").
#pragma once

#include "settings/PageStates.h"

#include <QGroupBox>

class QCheckBox;
class QLabel;
class QPushButton;

namespace skr {

class DupGroup : public QGroupBox {
    Q_OBJECT
public:
    // `explain`: with the explanation text of the simple page.
    DupGroup(const QString& prefix, bool explain, QWidget* parent = nullptr);
    void Load(const DupChecks& d);
    DupChecks Value() const;
    QCheckBox *cbContent, *cbName, *cbIgnoreExt;

private:
    // "Same Content" and "Same Filename" are never both off; "Ignore File extension" only
    // with "Same Filename".
    void Clicked(QCheckBox* which);
};

class TextGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TextGroup(const QString& prefix, QWidget* parent = nullptr);
    // Shows the text to search (the hex codes followed by " (Hex)" in hex mode).
    void Show(const TextSearchBlock& t);
    QLabel* Label() const { return label_; }
    QPushButton* ChangeButton() const { return change_; }

Q_SIGNALS:
    void ChangeClicked();

private:
    QLabel* label_;
    QPushButton* change_;
};

// Bold caption of a group box or check box while `on`.
void SetBold(QWidget* w, bool on);

} // namespace skr

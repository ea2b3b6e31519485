// "File list options": the list font, the two duplicate group colours, the colour of selected
// lines and the size form. "&Save" writes them into the list options and the record store.
#pragma once

#include "records/SettingsRecords.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;
class QRadioButton;

namespace skr {

class ListOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Starts with `listFont` (the font of the list's text columns) and the list options `opt`.
    ListOptionsDialog(QWidget* parent, const QFont& listFont, const ListOptionsRecord& opt);
    // The options as chosen (valid after "&Save").
    ListOptionsRecord Result() const;
    QFont ChosenFont() const { return font_; }
    // Takes a font as if chosen in the font dialog.
    void SetChosenFont(const QFont& f);
    // The three colours of the dialog.
    enum Colour : int { kGroupColour1 = 0, kGroupColour2 = 1, kSelectionColour = 2, kColours = 3 };
    void SetColour(int which, const QColor& c); // which: a Colour
    void SetShortSizes(bool on);

private:
    void ShowFont();
    void PaintColour(int which);
    QFont font_;
    QColor colours_[kColours];
    ListOptionsRecord opt_;
    QLabel* lFont_;
    QPushButton* colourButtons_[kColours];
    QRadioButton *rbBytes_, *rbShort_;
};

// The list font of a list options record ("Arial" for a name longer than 200 characters,
// size 8 for 0).
QFont ListFontOf(const ListOptionsRecord& opt);
// Writes a font into a list options record.
void SetListFont(ListOptionsRecord& opt, const QFont& f);

} // namespace skr

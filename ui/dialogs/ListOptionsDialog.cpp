/*
 * Converts a list font to and from the settings record, and lets the user edit that font, three
 * colours and the size format in a dialog. The constructor copies the font and the record into
 * members, and the button handlers change only those members and their previews. The caller's
 * record is not touched: Result() builds a new one from the kept copy and stores the font in it
 * through SetListFont(). The setters update value and display together, so a choice made in code
 * looks the same as one made by hand.
 */
#include "ui/dialogs/ListOptionsDialog.h"

#include "base/TextSlots.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/widgets/FoundListModel.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

namespace skr {

QFont ListFontOf(const ListOptionsRecord& opt) {
    // The name may fill its array without a closing zero, so the read is bounded by the size of
    // the field.
    std::string name(opt.FontName, strnlen(opt.FontName, sizeof opt.FontName));
    QFont f(name.empty() ? QStringLiteral("Arial") : Q(name));
    f.setPointSize(opt.FontSize > 0 ? opt.FontSize : 8);
    f.setBold(opt.FontStyle & kFontBold);
    f.setItalic(opt.FontStyle & kFontItalic);
    f.setUnderline(opt.FontStyle & kFontUnderline);
    f.setStrikeOut(opt.FontStyle & kFontStrikeOut);
    return f;
}

void SetListFont(ListOptionsRecord& opt, const QFont& f) {
    std::string name = S(f.family());
    // size() counts bytes, not letters: a name of 200 bytes is kept, one of 201 is stored as
    // "Arial".
    if (name.size() > 200) name = "Arial";
    // Cleared first, so that a shorter name leaves no tail of a longer old one behind it.
    std::memset(opt.FontName, 0, sizeof opt.FontName);
    std::memcpy(opt.FontName, name.data(), name.size());
    // Qt returns -1 as the point size of a font that was set in pixels; such a font is stored with
    // size 8.
    opt.FontSize = f.pointSize() > 0 ? f.pointSize() : 8;
    // Built up from zero, so style bits of the previous font do not survive.
    uint8_t style = 0;
    if (f.bold()) style |= kFontBold;
    if (f.italic()) style |= kFontItalic;
    if (f.underline()) style |= kFontUnderline;
    if (f.strikeOut()) style |= kFontStrikeOut;
    opt.FontStyle = style;
}

ListOptionsDialog::ListOptionsDialog(QWidget* parent, const QFont& listFont,
                                     const ListOptionsRecord& opt)
    : QDialog(parent), font_(listFont), opt_(opt) {
    setObjectName(QStringLiteral("frmListOptions"));
    setWindowTitle(tr("File list options"));
    // Filled before the buttons are made, because PaintColour() reads these values in the loop
    // below.
    colours_[kGroupColour1] = FromBgr(opt.GroupColour1);
    colours_[kGroupColour2] = FromBgr(opt.GroupColour2);
    colours_[kSelectionColour] = FromBgr(opt.SelectionColour);
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* fontRow = new QHBoxLayout;
    lFont_ = new QLabel(this);
    lFont_->setObjectName(QStringLiteral("lFont"));
    lFont_->setMinimumWidth(180);
    auto* change = new QPushButton(tr("Cha&nge"), this);
    change->setObjectName(QStringLiteral("btnChange"));
    fontRow->addWidget(lFont_, 1);
    fontRow->addWidget(change);
    form->addRow(tr("File List Font:"), fontRow);
    connect(change, &QPushButton::clicked, this, [this] {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, font_, this);
        if (ok) SetChosenFont(f);
    });
    const char* names[kColours] = {QT_TR_NOOP("Color 1 for duplicate files group"),
                                   QT_TR_NOOP("Color 2 for duplicate files group"),
                                   QT_TR_NOOP("Color of of selected lines")};
    // Each handler captures `i` by value, since the loop variable is gone when the button is
    // clicked. PaintColour() comes after the button is created because it sets the style sheet on
    // it.
    for (int i = 0; i < kColours; ++i) {
        colourButtons_[i] = new QPushButton(this);
        colourButtons_[i]->setObjectName(QStringLiteral("btnColour%1").arg(i + 1));
        colourButtons_[i]->setFixedSize(80, 24);
        connect(colourButtons_[i], &QPushButton::clicked, this, [this, i] {
            // A cancelled colour dialog returns an invalid colour, and the old one then stays.
            QColor c = QColorDialog::getColor(colours_[i], this);
            if (c.isValid()) SetColour(i, c);
        });
        form->addRow(tr(names[i]), colourButtons_[i]);
        PaintColour(i);
    }
    box->addLayout(form);
    auto* sizeGroup = new QGroupBox(tr("File Size"), this);
    auto* sg = new QVBoxLayout(sizeGroup);
    // Radio buttons with the same parent exclude each other, so checking one clears the other; the
    // constructor and SetShortSizes() rely on this.
    rbBytes_ = new QRadioButton(tr("Show file size in bytes (e.g. 102,400)"), sizeGroup);
    rbShort_ = new QRadioButton(tr("Show short form file size (e.g. 100K)"), sizeGroup);
    rbBytes_->setObjectName(QStringLiteral("rbBytes"));
    rbShort_->setObjectName(QStringLiteral("rbShort"));
    sg->addWidget(rbBytes_);
    sg->addWidget(rbShort_);
    (opt.ShortSizes ? rbShort_ : rbBytes_)->setChecked(true);
    box->addWidget(sizeGroup);
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btnSave"));
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Accepting only ends the dialog; the caller then fetches the choices with Result().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    ShowFont();
}

void ListOptionsDialog::ShowFont() {
    lFont_->setText(font_.family() + QLatin1Char(' ') + QString::number(font_.pointSize()));
}

void ListOptionsDialog::SetChosenFont(const QFont& f) {
    font_ = f;
    ShowFont();
}

void ListOptionsDialog::PaintColour(int which) {
    colourButtons_[which]->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;")
            .arg(colours_[which].name()));
}

void ListOptionsDialog::SetColour(int which, const QColor& c) {
    colours_[which] = c;
    PaintColour(which);
}

void ListOptionsDialog::SetShortSizes(bool on) {
    (on ? rbShort_ : rbBytes_)->setChecked(true);
}

// Starts from the record given to the constructor, so fields this dialog does not edit keep their
// values.
ListOptionsRecord ListOptionsDialog::Result() const {
    ListOptionsRecord r = opt_;
    SetListFont(r, font_);
    r.ShortSizes = rbShort_->isChecked() ? 1 : 0;
    r.GroupColour1 = ToBgr(colours_[kGroupColour1]);
    r.GroupColour2 = ToBgr(colours_[kGroupColour2]);
    r.SelectionColour = ToBgr(colours_[kSelectionColour]);
    return r;
}

} // namespace skr

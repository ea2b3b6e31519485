/*
 * Builds two group boxes for a search form, one choosing how duplicates are compared and one
 * showing the text to search for. Settings go in through Load and Show, and DupGroup gives its own
 * back through Value. The check boxes themselves hold the state, so Value reads whatever they show
 * at that moment. The caller's prefix starts the object names, which keeps two instances with
 * different prefixes distinguishable.
 */
#include "ui/widgets/SearchGroups.h"

#include "base/TextSlots.h"
#include "ui/adapters/QtCoreUi.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

void SetBold(QWidget* w, bool on) {
    QFont f = w->font();
    // Returning here also leaves the children's fonts untouched when the weight already matches.
    if (f.bold() == on) return;
    f.setBold(on);
    w->setFont(f);
    // The children keep the normal weight; only the caption changes.
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child without its own weight inherits the parent's, so normal weight is set
        // explicitly. Only direct children existing at the time of the call are reached.
        QFont cf = c->font();
        cf.setBold(false);
        c->setFont(cf);
    }
}

DupGroup::DupGroup(const QString& prefix, bool explain, QWidget* parent)
    : QGroupBox(tr("Duplicate Files"), parent) {
    setObjectName(prefix + QStringLiteral("DupGroup"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(6, 2, 6, 4);
    box->setSpacing(2);
    auto* row = new QHBoxLayout;
    cbContent = new QCheckBox(tr("Same Content"), this);
    cbContent->setObjectName(prefix + QStringLiteral("cbSameContent"));
    cbName = new QCheckBox(tr("Same Filename"), this);
    cbName->setObjectName(prefix + QStringLiteral("cbSameName"));
    cbIgnoreExt = new QCheckBox(tr("Ignore File extension"), this);
    cbIgnoreExt->setObjectName(prefix + QStringLiteral("cbIgnoreExt"));
    row->addWidget(cbContent);
    row->addWidget(cbName);
    row->addWidget(cbIgnoreExt);
    row->addStretch();
    box->addLayout(row);
    if (explain) {
        auto* l =
            new QLabel(tr("Select how you want to determine duplicate files: Same Content finds "
                          "files which are exactly the same (byte by byte). Same Filename finds "
                          "files which have the same file name. You can combine both searches "
                          "(same content and same name)."),
                       this);
        l->setWordWrap(true);
        box->addWidget(l);
    }
    // The clicked signal comes from user action, not from setChecked, so neither Load nor the
    // correction in Clicked triggers Clicked again.
    connect(cbContent, &QCheckBox::clicked, this, [this] { Clicked(cbContent); });
    connect(cbName, &QCheckBox::clicked, this, [this] { Clicked(cbName); });
}

void DupGroup::Clicked(QCheckBox* which) {
    QCheckBox* other = which == cbContent ? cbName : cbContent;
    // Keeps at least one criterion ticked: unticking cbContent while cbName is off ticks cbName,
    // and the next line then enables cbIgnoreExt. The enabling must come last to see that change.
    if (!which->isChecked() && !other->isChecked()) other->setChecked(true);
    cbIgnoreExt->setEnabled(cbName->isChecked());
}

void DupGroup::Load(const DupChecks& d) {
    cbContent->setChecked(d.SameContent);
    cbName->setChecked(d.SameFilename);
    cbIgnoreExt->setChecked(d.IgnoreExtension);
    cbIgnoreExt->setEnabled(d.IgnoreExtensionEnabled());
}

// The cbIgnoreExt tick is reported even while that box is disabled.
DupChecks DupGroup::Value() const {
    return {cbContent->isChecked(), cbName->isChecked(), cbIgnoreExt->isChecked()};
}

TextGroup::TextGroup(const QString& prefix, QWidget* parent)
    : QGroupBox(tr("Text to be searched"), parent) {
    setObjectName(prefix + QStringLiteral("TextGroup"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 4);
    label_ = new QLabel(this);
    label_->setObjectName(prefix + QStringLiteral("lText"));
    // Search text containing markup, such as <b>, is shown literally instead of being rendered.
    label_->setTextFormat(Qt::PlainText);
    label_->setMinimumWidth(120);
    QFont f = label_->font();
    f.setBold(true);
    label_->setFont(f);
    row->addWidget(label_, 1);
    change_ = new QPushButton(tr("Change..."), this);
    change_->setObjectName(prefix + QStringLiteral("btnChangeText"));
    row->addWidget(change_);
    connect(change_, &QPushButton::clicked, this, &TextGroup::ChangeClicked);
}

void TextGroup::Show(const TextSearchBlock& t) {
    // Only the field selected by Hex counts: with Hex set and HexText empty, the hint appears even
    // if Text is filled.
    std::string text = t.Hex ? GetZ(t.HexText) : GetZ(t.Text);
    if (text.empty()) {
        label_->setText(tr("* click on change to enter text *"));
        return;
    }
    label_->setText(t.Hex ? Q(text) + tr(" (Hex)") : Q(text));
}

} // namespace skr

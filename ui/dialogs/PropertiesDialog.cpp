/*
 * Lists the properties of a file, folder or volume as a read-only form with a Close button.
 */
#include "ui/dialogs/PropertiesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace skr {

PropertiesDialog::PropertiesDialog(QWidget* parent, const FileProperties& properties)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(tr("Properties"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The core's lines are "label: value".
    for (const auto& line : PropertyLines(properties)) {
        QString l = QString::fromStdString(line);
        // Splits at the first ": " only, so later ones stay in the value: "Type: a: b" gives the
        // label "Type:" and the value "a: b". A line without one becomes a value with an empty
        // label.
        int colon = l.indexOf(QStringLiteral(": "));
        auto* value = new QLabel(colon >= 0 ? l.mid(colon + 2) : l, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(colon >= 0 ? l.left(colon + 1) : QString(), value);
    }
    box->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    setMinimumWidth(420);
}

} // namespace skr

/*
 * Builds the layout pieces shared by the search pages: a scrolling page body, and group boxes that
 * join a folder or mask grid to its buttons. The two grid functions create and connect the
 * buttons, then leave the arrangement to GridBox, which makes the group the parent of grid and
 * buttons alike. The caller supplies the grid, and the buttons act on it directly, without going
 * through the page.
 */
#include "ui/pages/PageSections.h"

#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/MaskGrid.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace skr {

namespace {
// The group with its grid and a row of buttons below it.
QGroupBox* GridBox(const QString& caption, QWidget* grid, QWidget* parent,
                   std::initializer_list<QPushButton*> buttons, const QString& note) {
    auto* g = new QGroupBox(caption, parent);
    auto* box = new QVBoxLayout(g);
    box->setContentsMargins(3, 1, 3, 3);
    box->setSpacing(2);
    if (!note.isEmpty()) box->addWidget(new QLabel(note, g));
    // The grid may arrive with another parent; from here on the group owns it and deletes it.
    grid->setParent(g);
    grid->setMinimumHeight(2 * grid->fontMetrics().height() + 20); // the header and two rows
    box->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    for (auto* b : buttons) {
        // The buttons are created without a parent, and this gives them their owner.
        b->setParent(g);
        row->addWidget(b);
    }
    row->addStretch();
    box->addLayout(row);
    return g;
}
} // namespace

// Installs its own layout on the page, so the page must not have one yet. Controls belong in the
// returned layout, with `content` as their parent; put on the page itself, they would not scroll.
QVBoxLayout* ScrollingContent(QWidget* page, QWidget*& content) {
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    // Makes the content fill the viewport and scroll only once it is smaller than the content's
    // minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Small margins and gaps: at the minimum window size every control fits without scrolling.
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(4);
    return box;
}

QPushButton* NamedButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QGroupBox* FolderGridBox(const QString& caption, FolderGrid* grid, const QString& prefix,
                         QWidget* parent, const QString& note) {
    // A free function has no tr() of its own, so the translation context is named explicitly.
    auto* add = NamedButton(QCoreApplication::translate("PageSections", "Add Drive or Folder"),
                            prefix + QStringLiteral("Add"), nullptr);
    auto* rem = NamedButton(QCoreApplication::translate("PageSections", "Remove selected entry"),
                            prefix + QStringLiteral("Remove"), nullptr);
    QObject::connect(add, &QPushButton::clicked, grid, &FolderGrid::AddFromPicker);
    QObject::connect(rem, &QPushButton::clicked, grid, &FolderGrid::RemoveSelectedRows);
    return GridBox(caption, grid, parent, {add, rem}, note);
}

// Has no add button, unlike the folder version; the single button removes the rows selected in the
// grid.
QGroupBox* MaskGridBox(const QString& caption, MaskGrid* grid, const QString& removeName,
                       QWidget* parent, const QString& note) {
    auto* rem = NamedButton(QCoreApplication::translate("PageSections", "Remove selected entry"),
                            removeName, nullptr);
    QObject::connect(rem, &QPushButton::clicked, grid, &MaskGrid::RemoveSelectedRows);
    return GridBox(caption, grid, parent, {rem}, note);
}

} // namespace skr

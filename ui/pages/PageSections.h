// Pieces that the search pages share: a page whose content scrolls at small window sizes rather
// than squeezing its grids, and the folder and mask grids in their groups with their buttons.
#pragma once

#include <QString>

class QGroupBox;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace skr {

class FolderGrid;
class MaskGrid;

// Fills `page` with a scroll area and returns the layout of the content inside it; `content`
// is the widget that holds it.
QVBoxLayout* ScrollingContent(QWidget* page, QWidget*& content);

QPushButton* NamedButton(const QString& text, const QString& name, QWidget* parent);

// A folder grid in its group with "Add Drive or Folder" (named `prefix` + "Add") and "Remove
// selected entry" (`prefix` + "Remove"); `note` above the grid when given.
QGroupBox* FolderGridBox(const QString& caption, FolderGrid* grid, const QString& prefix,
                         QWidget* parent, const QString& note = QString());
// A mask grid in its group with "Remove selected entry" (named `removeName`).
QGroupBox* MaskGridBox(const QString& caption, MaskGrid* grid, const QString& removeName,
                       QWidget* parent, const QString& note = QString());

} // namespace skr

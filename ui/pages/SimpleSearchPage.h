// "Search Parameters": the file name box with its history, the folder grid, and the group of
// the search kind (duplicate options, text to search), copied to and from the page model of
// the settings core.
#pragma once

#include "settings/PageStates.h"

#include <QWidget>

class QComboBox;
class QPushButton;

namespace skr {

class DupGroup;
class FolderGrid;
class TextGroup;

class SimpleSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit SimpleSearchPage(QWidget* parent = nullptr);

    // Shows a page model for a search kind; takes the widgets' contents back into one.
    void Load(const SimplePageState& page, ListKind kind);
    void Store(SimplePageState& page) const;
    // The file name box's drop-down after a save added to it.
    void LoadHistory(const SimplePageState& page);
    void ShowText(const TextSearchBlock& t);

    void AddFolder(const QString& folder, bool sort);
    // Checks exactly the row of `folder` (both boxes) and unchecks "Search" of every other row.
    void CheckOnly(const QString& folder);
    FolderGrid* Folders() const { return grid_; }
    QComboBox* FileName() const { return edFile_; }
    QPushButton* SearchButton() const { return btnSearch_; }
    DupGroup* Dup() const { return dup_; }
    TextGroup* Text() const { return text_; }

Q_SIGNALS:
    void SearchClicked();
    void ChangeTextClicked();

private:
    QComboBox* edFile_;
    FolderGrid* grid_;
    DupGroup* dup_;
    TextGroup* text_;
    QPushButton* btnSearch_;
};

} // namespace skr

// "Search Parameters": the file name and the folder grid of the simple search page, copied to
// and from the page model of the settings core. The kind groups (duplicate options, text to
// search), the history drop-down rules and dropping of folders come with the other search pages.
#pragma once

#include "config/PageStates.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QTreeWidget;

namespace skr {

class EasySearchPage : public QWidget {
    Q_OBJECT
public:
    explicit EasySearchPage(QWidget* parent = nullptr);

    // Shows a page model; takes the widgets' contents back into one.
    void Load(const EasyPage& page);
    void Store(EasyPage& page) const;

    // Adds a folder (trailing "/" added) unless a row holds exactly this text; both check boxes
    // on; with `sort` the rows are sorted by folder.
    void AddFolder(const QString& folder, bool sort);
    // Checks exactly the row of `folder` (both boxes) and unchecks "Search" of every other row.
    void CheckOnly(const QString& folder);
    QTreeWidget* Folders() const { return grid_; }
    QComboBox* FileName() const { return edFile_; }
    QPushButton* SearchButton() const { return btnSearch_; }

Q_SIGNALS:
    void SearchClicked();

private:
    void RemoveSelected();
    void GreyRow(int row);
    QComboBox* edFile_;
    QTreeWidget* grid_;
    QPushButton* btnSearch_;
};

} // namespace skr

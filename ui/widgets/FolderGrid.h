// A grid of folders: "Search" (check box), "Drive/Folder" (read-only text, always ending in
// "/"), "Subdir." (check box), at most 100 rows. The search pages and the Options page use it
// for their folder lists; it copies to and from the FolderRow lists of the page models.
#pragma once

#include "settings/PageStates.h"

#include <QTreeWidget>

class QMimeData;

#include <functional>

namespace skr {

class FolderGrid : public QTreeWidget {
    Q_OBJECT
public:
    // `greyUnchecked`: rows whose first box is off show their folder in grey. `dropTarget`:
    // folders dropped from a file manager are added. `firstCaption` names the first column.
    FolderGrid(const QString& name, bool greyUnchecked, bool dropTarget,
               const QString& firstCaption = QStringLiteral("Search"), QWidget* parent = nullptr);

    void Load(const std::vector<FolderRow>& rows);
    // The rows that hold a folder, in grid order.
    std::vector<FolderRow> Rows() const;

    // Adds a folder (trailing "/" added) unless a row holds exactly this text; both check
    // boxes on; an empty first row is used first; with `sort` the rows are sorted by folder.
    void AddFolder(const QString& folder, bool sort);
    // Adds folders in order with the 100-row check before each (TooManyFolders and stop), then
    // sorts. False when the grid was full.
    bool AddFolders(const QStringList& folders);
    // Replaces the folder of a row unless another row holds it already.
    void ReplaceFolder(int row, const QString& folder);
    // Clears the selected rows and deletes the empty ones; a last row is emptied instead.
    void RemoveSelectedRows();
    // Folders dropped from a file manager (files are not taken), added with sorting and the
    // 100-row check; nothing on a grid that is no drop target.
    void Drop(const QMimeData* data);
    // "Add": the folder picker, then AddFolders.
    void AddFromPicker();

    int RowCount() const { return topLevelItemCount(); }
    QString FolderAt(int row) const;
    bool SearchAt(int row) const;
    bool SubdirAt(int row) const;
    // Clicks a check box as the user would (the grid's rules apply): col 0 "Search", 2 "Subdir.".
    void ClickCheck(int row, int col);
    // Whether the folder of a row is shown grey.
    bool GreyAt(int row) const;

    // Asks for a folder when a folder cell is double-clicked (preset to the row's folder);
    // replaceable for tests. Empty = cancelled.
    std::function<QString(const QString& preset)> AskFolder;
    // Called after every change the user makes.
    std::function<void()> Changed;

    static constexpr int kColSearch = 0, kColFolder = 1, kColSubdir = 2;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QTreeWidgetItem* NewRow(const QString& folder, bool search, bool subdir);
    void SetChecks(QTreeWidgetItem* it, bool search, bool subdir);
    void Refresh(QTreeWidgetItem* it);
    void SortByFolder();
    void Notify();
    bool grey_;
    bool drop_;
};

} // namespace skr

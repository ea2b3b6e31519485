/*
 * Keeps a list of folders as rows of a tree widget, with a check box on either side of the folder
 * text. Mouse, keyboard, picker and drops lead to a few editing methods, which report through
 * Notify when they have changed something. AddFolder and ReplaceFolder compare folders with the
 * final slash added, refuse doubles and switch both boxes on. AddFolders and Drop check the row
 * limit before they call AddFolder, which does not check it itself. Load fills the rows without
 * calling Changed, and Rows reads them back.
 */
#include "ui/widgets/FolderGrid.h"

#include "base/Messages.h"
#include "frontend/CoreUi.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/FolderPicker.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace skr {

namespace {
// Gives a folder one spelling, so that "/data" and "/data/" count as the same row; a text that
// already ends in a slash stays as it is.
QString WithSlash(QString f) {
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}
// The local folders among dropped items; files are not taken.
QStringList DroppedFolders(const QMimeData* data) {
    QStringList out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& u : data->urls()) {
        if (!u.isLocalFile()) continue;
        QFileInfo fi(u.toLocalFile());
        // isDir asks the file system, so a path that no longer exists is left out just as a file
        // is.
        if (fi.isDir()) out << fi.absoluteFilePath();
    }
    return out;
}
} // namespace

FolderGrid::FolderGrid(const QString& name, bool greyUnchecked, bool dropTarget,
                       const QString& firstCaption, QWidget* parent)
    : QTreeWidget(parent), grey_(greyUnchecked), drop_(dropTarget) {
    setObjectName(name);
    setColumnCount(3);
    setHeaderLabels({firstCaption, tr("Drive/Folder"), tr("Subdir.")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(kColFolder, QHeaderView::Stretch);
    header()->setSectionResizeMode(kColSearch, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kColSubdir, QHeaderView::ResizeToContents);
    setAcceptDrops(dropTarget);
    viewport()->setAcceptDrops(dropTarget);
    if (dropTarget) setDragDropMode(QAbstractItemView::DropOnly);
    if (dropTarget)
        setToolTip(tr("Add folders with \"Add\" or drop them here from a file "
                      "manager. Double-click a folder to change it."));
    // The default asks with Qt's dialog. The member can be set to another function or emptied,
    // which is why the double-click handler tests it before the call.
    AskFolder = [this](const QString& preset) {
        return QFileDialog::getExistingDirectory(this, tr("Select Directory"), preset);
    };
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
        if (col != kColFolder || !AskFolder) return;
        QString f = AskFolder(it->text(kColFolder));
        // An empty answer means the dialog was cancelled, and the row keeps its folder.
        if (!f.isEmpty()) ReplaceFolder(indexOfTopLevelItem(it), f);
    });
}

// Refresh has to come after the boxes are set, because the folder's colour follows the "Search"
// box.
void FolderGrid::SetChecks(QTreeWidgetItem* it, bool search, bool subdir) {
    it->setCheckState(kColSearch, search ? Qt::Checked : Qt::Unchecked);
    it->setCheckState(kColSubdir, subdir ? Qt::Checked : Qt::Unchecked);
    Refresh(it);
}

void FolderGrid::Refresh(QTreeWidgetItem* it) {
    bool on = it->checkState(kColSearch) == Qt::Checked;
    it->setForeground(kColFolder,
                      !grey_ || on ? palette().text() : QBrush(QColor(0xC0, 0xC0, 0xC0)));
}

QTreeWidgetItem* FolderGrid::NewRow(const QString& folder, bool search, bool subdir) {
    // Passing the grid as parent appends the item as the last row and makes the grid its owner.
    auto* it = new QTreeWidgetItem(this);
    // The check boxes are clicked through ClickCheck, which applies the grid's rules.
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setText(kColFolder, folder);
    SetChecks(it, search, subdir);
    return it;
}

// Rows past kGridRows are dropped without a message. The texts go in as they come, with no slash
// added and no check for doubles.
void FolderGrid::Load(const std::vector<FolderRow>& rows) {
    clear();
    for (const auto& r : rows) {
        if (RowCount() >= kGridRows) break;
        NewRow(Q(r.Folder), r.Search, r.Subdir);
    }
}

std::vector<FolderRow> FolderGrid::Rows() const {
    std::vector<FolderRow> out;
    for (int i = 0; i < RowCount(); ++i) {
        if (FolderAt(i).isEmpty()) continue;
        out.push_back({S(FolderAt(i)), SearchAt(i), SubdirAt(i)});
    }
    return out;
}

// A row number out of range gives an empty text, since topLevelItem then returns null; callers see
// it as a row without a folder.
QString FolderGrid::FolderAt(int row) const {
    auto* it = topLevelItem(row);
    return it ? it->text(kColFolder) : QString();
}
bool FolderGrid::SearchAt(int row) const {
    auto* it = topLevelItem(row);
    return it && it->checkState(kColSearch) == Qt::Checked;
}
bool FolderGrid::SubdirAt(int row) const {
    auto* it = topLevelItem(row);
    return it && it->checkState(kColSubdir) == Qt::Checked;
}
bool FolderGrid::GreyAt(int row) const {
    auto* it = topLevelItem(row);
    return it && it->foreground(kColFolder).color() == QColor(0xC0, 0xC0, 0xC0);
}

void FolderGrid::SortByFolder() {
    sortItems(kColFolder, Qt::AscendingOrder);
}

void FolderGrid::Notify() {
    if (Changed) Changed();
}

// A folder that is already listed returns before Notify and leaves the boxes of its row as they
// are.
void FolderGrid::AddFolder(const QString& folder, bool sort) {
    QString f = WithSlash(folder);
    for (int i = 0; i < RowCount(); ++i)
        if (FolderAt(i) == f) return;
    // RemoveSelectedRows leaves such an empty row when everything is deleted; filling it avoids a
    // blank line above the new folder.
    if (RowCount() >= 1 && FolderAt(0).isEmpty()) {
        topLevelItem(0)->setText(kColFolder, f);
        SetChecks(topLevelItem(0), true, true);
    } else {
        NewRow(f, true, true);
    }
    if (sort) SortByFolder();
    Notify();
}

bool FolderGrid::AddFolders(const QStringList& folders) {
    bool ok = true;
    for (const QString& f : folders) {
        bool known = false;
        for (int i = 0; i < RowCount() && !known; ++i) known = FolderAt(i) == WithSlash(f);
        // Rows counts only rows with a folder, so an empty row does not use up the limit. In a
        // full grid a folder already listed still passes, and AddFolder ignores it; a new one
        // stops the loop, and those added before it stay.
        if (!known && Rows().size() >= static_cast<size_t>(kGridRows)) {
            Ui().Messages->ErrorText(FormatMessage(Msg::TooManyFolders, std::to_string(kGridRows)));
            ok = false;
            break;
        }
        // Added unsorted, because one sort after the loop does for all of them.
        AddFolder(f, false);
    }
    SortByFolder();
    return ok;
}

void FolderGrid::ReplaceFolder(int row, const QString& folder) {
    QTreeWidgetItem* it = topLevelItem(row);
    if (!it || folder.isEmpty()) return;
    QString f = WithSlash(folder);
    // The row itself is compared too, so choosing the folder it already holds changes nothing, not
    // even its boxes.
    for (int i = 0; i < RowCount(); ++i)
        if (FolderAt(i) == f) return;
    it->setText(kColFolder, f);
    SetChecks(it, true, true);
    if (RowCount() > 1) SortByFolder();
    Notify();
}

void FolderGrid::RemoveSelectedRows() {
    // Selected rows are only emptied at first; the loop below then removes them together with rows
    // that were blank before.
    for (QTreeWidgetItem* it : selectedItems()) it->setText(kColFolder, QString());
    // Going from the bottom up keeps the numbers of the rows still to be visited valid after a
    // deletion.
    for (int i = RowCount() - 1; i >= 0; --i) {
        if (!FolderAt(i).isEmpty()) continue;
        if (RowCount() > 1) {
            // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
            delete takeTopLevelItem(i);
        } else {
            SetChecks(topLevelItem(i), false, false);
        }
    }
    Notify();
}

void FolderGrid::AddFromPicker() {
    QStringList picked = FolderPicker::PickFolders(this);
    if (picked.isEmpty()) return;
    AddFolders(picked);
    Notify();
}

void FolderGrid::ClickCheck(int row, int col) {
    QTreeWidgetItem* it = topLevelItem(row);
    if (!it || FolderAt(row).isEmpty()) return; // a row without a folder has no boxes to click
    // "Subdir." can be changed only while "Search" is on; switching "Search" off leaves its state
    // untouched.
    if (col == kColSubdir && !SearchAt(row)) return;
    if (col != kColSearch && col != kColSubdir) return;
    bool on = it->checkState(col) == Qt::Checked;
    it->setCheckState(col, on ? Qt::Unchecked : Qt::Checked);
    Refresh(it);
    Notify();
}

void FolderGrid::mousePressEvent(QMouseEvent* e) {
    // The base class goes first, so the selection and the current row are up to date before a box
    // changes.
    QTreeWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton) return;
    QModelIndex ix = indexAt(e->position().toPoint());
    if (!ix.isValid()) return;
    if (ix.column() == kColSearch || ix.column() == kColSubdir) ClickCheck(ix.row(), ix.column());
}

void FolderGrid::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        RemoveSelectedRows();
        return;
    }
    if (e->key() == Qt::Key_Space && currentItem()) {
        ClickCheck(indexOfTopLevelItem(currentItem()), kColSearch);
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void FolderGrid::dragEnterEvent(QDragEnterEvent* e) {
    if (drop_ && !DroppedFolders(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void FolderGrid::dragMoveEvent(QDragMoveEvent* e) {
    if (drop_ && !DroppedFolders(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void FolderGrid::dropEvent(QDropEvent* e) {
    if (!drop_ || DroppedFolders(e->mimeData()).isEmpty()) {
        e->ignore();
        return;
    }
    // The base class is not called, as it would try to insert the dropped data into the tree by
    // itself.
    e->acceptProposedAction();
    Drop(e->mimeData());
}

void FolderGrid::Drop(const QMimeData* data) {
    if (!drop_) return;
    for (const QString& f : DroppedFolders(data)) {
        bool known = false;
        for (int i = 0; i < RowCount() && !known; ++i) known = FolderAt(i) == WithSlash(f);
        if (!known && Rows().size() >= static_cast<size_t>(kGridRows)) {
            Ui().Messages->ErrorText(FormatMessage(Msg::TooManyFolders, std::to_string(kGridRows)));
            break;
        }
        AddFolder(f, true);
    }
}

} // namespace skr

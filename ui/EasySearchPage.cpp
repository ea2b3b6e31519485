/*
 * Runs the simple search page: an editable file name with history, and a grid of folders with a
 * "Search" and a "Subdir." check box per row. Load fills the widgets from an EasyPage and Store
 * reads them back, so between the two calls the grid itself holds the folder list. A change of a
 * "Search" box reaches GreyRow through the grid's itemChanged signal, which also fires when code
 * sets the box.
 */
#include "ui/EasySearchPage.h"

#include "engine/CoreUi.h"
#include "engine/Messages.h"
#include "ui/QtCoreUi.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace skr {

namespace {
constexpr int kColSearch = 0, kColFolder = 1, kColSubdir = 2;
// Gives folders one form, so that rows can be compared as plain text: "/data" becomes "/data/",
// while "/" stays as it is. An empty string would become "/".
QString WithSlash(QString f) {
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}
} // namespace

EasySearchPage::EasySearchPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgEasy"));
    auto* box = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Filename"), this));
    edFile_ = new QComboBox(this);
    edFile_->setObjectName(QStringLiteral("edFile"));
    // Must come before lineEdit() is used, which is null while the combo box is not editable.
    edFile_->setEditable(true);
    edFile_->lineEdit()->setMaxLength(50);
    edFile_->setToolTip(QStringLiteral(
        "File name to search for. Wildcards: * any run of characters, ? one character."));
    edFile_->setMinimumWidth(260);
    nameRow->addWidget(edFile_, 1);
    box->addLayout(nameRow);

    auto* group = new QGroupBox(QStringLiteral("Drives/Folders to be searched"), this);
    auto* g = new QVBoxLayout(group);
    grid_ = new QTreeWidget(group);
    grid_->setObjectName(QStringLiteral("easyGrid"));
    grid_->setColumnCount(3);
    grid_->setHeaderLabels(
        {QStringLiteral("Search"), QStringLiteral("Drive/Folder"), QStringLiteral("Subdir.")});
    grid_->setRootIsDecorated(false);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Otherwise the last column would take spare width too, which is meant for the folder column.
    grid_->header()->setStretchLastSection(false);
    grid_->header()->setSectionResizeMode(kColFolder, QHeaderView::Stretch);
    grid_->header()->setSectionResizeMode(kColSearch, QHeaderView::ResizeToContents);
    grid_->header()->setSectionResizeMode(kColSubdir, QHeaderView::ResizeToContents);
    g->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"), group);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), group);
    remove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    g->addLayout(buttons);
    box->addWidget(group, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnSearch_ = new QPushButton(QStringLiteral("&Search"), this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setMinimumWidth(110);
    bottom->addWidget(btnSearch_);
    box->addLayout(bottom);

    connect(btnSearch_, &QPushButton::clicked, this, &EasySearchPage::SearchClicked);
    connect(add, &QPushButton::clicked, this, [this] {
        QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Directories"));
        // A cancelled dialog gives an empty string, which AddFolder would turn into a row for "/".
        if (d.isEmpty()) return;
        if (grid_->topLevelItemCount() >= kGridRows) {
            Ui().Messages->ErrorText(FormatMessage(0, std::to_string(kGridRows)));
            return;
        }
        AddFolder(d, true);
    });
    connect(remove, &QPushButton::clicked, this, &EasySearchPage::RemoveSelected);
    // GreyRow sets a colour in the folder column, which emits itemChanged again; the column test
    // stops that second call from going round in a loop.
    connect(grid_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it, int col) {
        // Rows whose "Search" is off are shown in grey.
        if (col == kColSearch) GreyRow(grid_->indexOfTopLevelItem(it));
    });
}

// A row number without an item, such as the -1 of an item not found, is ignored.
void EasySearchPage::GreyRow(int row) {
    QTreeWidgetItem* it = grid_->topLevelItem(row);
    if (!it) return;
    bool on = it->checkState(kColSearch) == Qt::Checked;
    it->setForeground(kColFolder, on ? palette().text() : QBrush(QColor(0xC0, 0xC0, 0xC0)));
}

void EasySearchPage::Load(const EasyPage& page) {
    edFile_->clear();
    for (const auto& h : page.History) edFile_->addItem(Q(h));
    // Set after the history is filled, because the first item added to an empty combo box becomes
    // current and puts its text in the edit field.
    edFile_->setEditText(page.FileName.empty() ? QStringLiteral("*") : Q(page.FileName));
    grid_->clear();
    for (const auto& r : page.Folders) {
        auto* it = new QTreeWidgetItem(grid_);
        it->setText(kColFolder, Q(r.Folder));
        it->setCheckState(kColSearch, r.Search ? Qt::Checked : Qt::Unchecked);
        it->setCheckState(kColSubdir, r.Subdir ? Qt::Checked : Qt::Unchecked);
        GreyRow(grid_->indexOfTopLevelItem(it));
    }
}

// Replaces the name and the folders but leaves the page's History alone. Rows with an empty
// folder, as RemoveSelected may leave one, are skipped.
void EasySearchPage::Store(EasyPage& page) const {
    page.FileName = S(edFile_->currentText());
    page.Folders.clear();
    for (int i = 0; i < grid_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = grid_->topLevelItem(i);
        if (it->text(kColFolder).isEmpty()) continue;
        page.Folders.push_back({S(it->text(kColFolder)), it->checkState(kColSearch) == Qt::Checked,
                                it->checkState(kColSubdir) == Qt::Checked});
    }
}

void EasySearchPage::AddFolder(const QString& folder, bool sort) {
    QString f = WithSlash(folder);
    // The comparison is exact, including case. A folder already listed keeps its check boxes as
    // they are.
    for (int i = 0; i < grid_->topLevelItemCount(); ++i)
        if (grid_->topLevelItem(i)->text(kColFolder) == f) return;
    auto* it = new QTreeWidgetItem(grid_);
    it->setText(kColFolder, f);
    it->setCheckState(kColSearch, Qt::Checked);
    it->setCheckState(kColSubdir, Qt::Checked);
    if (sort) grid_->sortItems(kColFolder, Qt::AscendingOrder);
}

// Adds no row: if the folder is not listed, "Search" ends up off everywhere, so call AddFolder
// first when in doubt. The "Subdir." boxes of other rows are kept.
void EasySearchPage::CheckOnly(const QString& folder) {
    QString f = WithSlash(folder);
    for (int i = 0; i < grid_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = grid_->topLevelItem(i);
        bool mine = it->text(kColFolder) == f;
        it->setCheckState(kColSearch, mine ? Qt::Checked : Qt::Unchecked);
        if (mine) it->setCheckState(kColSubdir, Qt::Checked);
        GreyRow(i);
    }
}

void EasySearchPage::RemoveSelected() {
    // The list is a copy, so deleting items while going through it is fine; a deleted item takes
    // itself out of the grid. The row count is read anew for each item: with three rows, all
    // selected, the first two are deleted at counts 3 and 2, and the third, at count 1, is
    // emptied.
    auto items = grid_->selectedItems();
    for (auto* it : items) {
        if (grid_->topLevelItemCount() <= 1) {
            // The last row is emptied, not deleted.
            it->setText(kColFolder, QString());
            it->setCheckState(kColSearch, Qt::Unchecked);
            it->setCheckState(kColSubdir, Qt::Unchecked);
        } else {
            delete it;
        }
    }
}

} // namespace skr

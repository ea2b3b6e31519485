/*
 * Runs the simple search page: a file name with history, a folder grid, and groups for duplicate
 * and text options that are shown by list kind. Load fills the controls from a SimplePageState and
 * Store reads them back into one, so edits reach the state only when Store is called. The page
 * does not search by itself; it emits SearchClicked and ChangeTextClicked and leaves the work to
 * whoever is connected.
 */
#include "ui/pages/SimpleSearchPage.h"

#include "ui/adapters/QtCoreUi.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/SearchGroups.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

SimpleSearchPage::SimpleSearchPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgEasy"));
    auto* box = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Filename"), this));
    edFile_ = new QComboBox(this);
    edFile_->setObjectName(QStringLiteral("edFile"));
    // Must come before the lineEdit() calls, which return null for a combo box that is not
    // editable.
    edFile_->setEditable(true);
    // Return would otherwise add the typed name to the list as well as start the search; the
    // entries come from LoadHistory alone.
    edFile_->setInsertPolicy(QComboBox::NoInsert);
    edFile_->lineEdit()->setMaxLength(50);
    edFile_->setToolTip(
        tr("File name to search for. Wildcards: * any run of characters, ? one character. A name "
           "without wildcards finds every file whose name contains it."));
    edFile_->setMinimumWidth(200);
    nameRow->addWidget(edFile_, 1);
    box->addLayout(nameRow);

    auto* group = new QGroupBox(tr("Drives/Folders to be searched"), this);
    auto* g = new QVBoxLayout(group);
    grid_ = new FolderGrid(QStringLiteral("easyGrid"), true, true, tr("Search"), group);
    g->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add"), group);
    add->setObjectName(QStringLiteral("btnAdd"));
    auto* remove = new QPushButton(tr("Remove"), group);
    remove->setObjectName(QStringLiteral("btnRemove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    g->addLayout(buttons);
    box->addWidget(group, 1);

    dup_ = new DupGroup(QStringLiteral("easy"), true, this);
    box->addWidget(dup_);
    text_ = new TextGroup(QStringLiteral("easy"), this);
    box->addWidget(text_);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnSearch_ = new QPushButton(tr("&Search"), this);
    btnSearch_->setObjectName(QStringLiteral("btnSearch"));
    btnSearch_->setMinimumWidth(110);
    bottom->addWidget(btnSearch_);
    box->addLayout(bottom);

    connect(btnSearch_, &QPushButton::clicked, this, &SimpleSearchPage::SearchClicked);
    // Return in the file name box starts the search.
    connect(edFile_->lineEdit(), &QLineEdit::returnPressed, this, &SimpleSearchPage::SearchClicked);
    connect(add, &QPushButton::clicked, grid_, &FolderGrid::AddFromPicker);
    connect(remove, &QPushButton::clicked, grid_, &FolderGrid::RemoveSelectedRows);
    connect(text_, &TextGroup::ChangeClicked, this, &SimpleSearchPage::ChangeTextClicked);
}

void SimpleSearchPage::LoadHistory(const SimplePageState& page) {
    // Saved first because clearing the list and adding the first entry both change the edit text.
    // It is put back when the state has no file name.
    QString text = edFile_->currentText();
    edFile_->clear();
    for (const auto& h : page.History)
        if (!h.empty()) edFile_->addItem(Q(h));
    edFile_->setEditText(page.FileName.empty() ? text : Q(page.FileName));
}

void SimpleSearchPage::Load(const SimplePageState& page, ListKind kind) {
    LoadHistory(page);
    // Overrides the choice made by LoadHistory: with an empty name a full load shows "*", while
    // LoadHistory alone keeps what was typed.
    edFile_->setEditText(page.FileName.empty() ? QStringLiteral("*") : Q(page.FileName));
    grid_->Load(page.Folders);
    dup_->Load(page.Dup);
    // At most one of the two groups is visible, and neither for other kinds. The duplicate options
    // are loaded even when hidden, so Store writes back real values.
    dup_->setVisible(kind == ListKind::Duplicates);
    text_->setVisible(kind == ListKind::Text);
    text_->Show(page.Text);
}

void SimpleSearchPage::ShowText(const TextSearchBlock& t) {
    text_->Show(t);
}

// Leaves page.Text untouched. A typed name that is not in the list goes into FileName but not into
// History.
void SimpleSearchPage::Store(SimplePageState& page) const {
    page.FileName = S(edFile_->currentText());
    page.History.clear();
    for (int i = 0; i < edFile_->count(); ++i) page.History.push_back(S(edFile_->itemText(i)));
    page.Folders = grid_->Rows();
    page.Dup = dup_->Value();
}

void SimpleSearchPage::AddFolder(const QString& folder, bool sort) {
    grid_->AddFolder(folder, sort);
}

// Ticks the row for one folder and unticks the others. The comparison is exact after a slash is
// added, so "/data" matches a row holding "/data/". No row is added: if none matches, all end up
// unticked.
void SimpleSearchPage::CheckOnly(const QString& folder) {
    QString f = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    std::vector<FolderRow> rows = grid_->Rows();
    for (auto& r : rows) {
        bool mine = Q(r.Folder) == f;
        r.Search = mine;
        // Only the matching row gets its subfolders turned on; the other rows keep their setting.
        if (mine) r.Subdir = true;
    }
    grid_->Load(rows);
}

} // namespace skr

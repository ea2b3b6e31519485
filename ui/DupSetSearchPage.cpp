/*
 * Builds the page that finds duplicates of one set of files within another: folder grids on the
 * left, mask grids on the right, duplicate options and a search button below, all in a scroll
 * area. The constructor makes grids and buttons without a parent, has a helper frame them, then
 * wires the buttons to the grids. Load and Store copy the state between these widgets and a
 * DupSetPage, part by part.
 */
#include "ui/DupSetSearchPage.h"

#include "ui/FolderGrid.h"
#include "ui/MaskGrid.h"
#include "ui/SearchGroups.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace skr {

namespace {
// Adopts the grid and the buttons: they come in without a parent, and from here on the group box
// owns them and deletes them with itself. A non-empty note goes above the grid.
QGroupBox* Box(const QString& caption, QWidget* grid, QWidget* parent,
               std::initializer_list<QPushButton*> buttons, const QString& note = QString()) {
    auto* g = new QGroupBox(caption, parent);
    auto* box = new QVBoxLayout(g);
    box->setContentsMargins(4, 4, 4, 4);
    if (!note.isEmpty()) box->addWidget(new QLabel(note, g));
    grid->setParent(g);
    grid->setMinimumHeight(70);
    // Only the grid has a stretch factor, so extra height goes to it and not to the button row.
    box->addWidget(grid, 1);
    auto* row = new QHBoxLayout;
    for (auto* b : buttons) {
        b->setParent(g);
        row->addWidget(b);
    }
    row->addStretch();
    box->addLayout(row);
    return g;
}
// The button has no parent yet; the caller must give it one, through Box or with setParent. An &
// in the text marks the shortcut letter.
QPushButton* Button(const char* text, const QString& name) {
    auto* b = new QPushButton(QString::fromLatin1(text));
    b->setObjectName(name);
    return b;
}
} // namespace

DupSetSearchPage::DupSetSearchPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgDupSet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Without this the content would keep its preferred size instead of filling the page, and the
    // stretch factors below would have no extra room to share.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    auto* box = new QVBoxLayout(content);

    SourceFolders = new FolderGrid(QStringLiteral("dupSourcePaths"), false, false);
    SearchFolders = new FolderGrid(QStringLiteral("dupSearchPaths"), true, false);
    SourceMasks = new MaskGrid(QStringLiteral("dupFiles"));
    ExclMasks = new MaskGrid(QStringLiteral("dupFilesExcl"));
    auto* addSrc = Button("Add Drive or Folder", QStringLiteral("dupSourceAdd"));
    auto* remSrc = Button("Remove selected entry", QStringLiteral("dupSourceRemove"));
    auto* addSearch = Button("Add Drive or Folder", QStringLiteral("dupSearchAdd"));
    auto* remSearch = Button("Remove selected entry", QStringLiteral("dupSearchRemove"));
    auto* remMasks = Button("Remove selected entry", QStringLiteral("dupFilesRemove"));
    auto* remExcl = Button("Remove selected entry", QStringLiteral("dupFilesExclRemove"));
    auto* grids = new QGridLayout;
    grids->addWidget(Box(QStringLiteral("SOURCE: Find duplicates of files within these folders"),
                         SourceFolders, content, {addSrc, remSrc}),
                     0, 0);
    grids->addWidget(Box(QStringLiteral("Source File Filters"), SourceMasks, content, {remMasks}),
                     0, 1);
    grids->addWidget(
        Box(QStringLiteral("SEARCH: Folders to be searched for duplicates of above files"),
            SearchFolders, content, {addSearch, remSearch}),
        1, 0);
    grids->addWidget(Box(QStringLiteral("Exclude Files"), ExclMasks, content, {remExcl},
                         QStringLiteral("(Applies to Source & Search Folders)")),
                     1, 1);
    // Widths are shared 3 to 2: of 1000 pixels the folder column gets about 600, as far as minimum
    // widths allow.
    grids->setColumnStretch(0, 3);
    grids->setColumnStretch(1, 2);
    box->addLayout(grids, 1);

    Dup = new DupGroup(QStringLiteral("set"), false, content);
    box->addWidget(Dup);
    auto* last = new QHBoxLayout;
    last->addStretch();
    btnSearch = Button("&Search", QStringLiteral("btnSearchSet"));
    btnSearch->setParent(content);
    btnSearch->setMinimumWidth(110);
    last->addWidget(btnSearch);
    box->addLayout(last);

    connect(addSrc, &QPushButton::clicked, SourceFolders, &FolderGrid::AddFromPicker);
    connect(remSrc, &QPushButton::clicked, SourceFolders, &FolderGrid::RemoveSelectedRows);
    connect(addSearch, &QPushButton::clicked, SearchFolders, &FolderGrid::AddFromPicker);
    connect(remSearch, &QPushButton::clicked, SearchFolders, &FolderGrid::RemoveSelectedRows);
    connect(remMasks, &QPushButton::clicked, SourceMasks, &MaskGrid::RemoveSelectedRows);
    connect(remExcl, &QPushButton::clicked, ExclMasks, &MaskGrid::RemoveSelectedRows);
    // The click is passed on as the page's own signal; nothing is stored or searched here.
    connect(btnSearch, &QPushButton::clicked, this, &DupSetSearchPage::SearchClicked);
}

void DupSetSearchPage::Load(const DupSetPage& page) {
    SourceFolders->Load(page.SourceFolders);
    SearchFolders->Load(page.SearchFolders);
    SourceMasks->Load(page.SourceMasks);
    ExclMasks->Load(page.ExclMasks);
    Dup->Load(page.Dup);
}

// Mirror of Load: a field added to one must be added to the other, or edits to it are lost.
void DupSetSearchPage::Store(DupSetPage& page) const {
    page.SourceFolders = SourceFolders->Rows();
    page.SearchFolders = SearchFolders->Rows();
    page.SourceMasks = SourceMasks->Masks();
    page.ExclMasks = ExclMasks->Masks();
    page.Dup = Dup->Value();
}

} // namespace skr

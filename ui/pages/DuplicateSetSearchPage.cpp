/*
 * Lets the user search for duplicates of a given set of files: source and search folders, source
 * filters, excluded files and duplicate options, stacked in a scrolling content area. The
 * constructor builds the widgets, Load fills them from a page state and Store reads them back into
 * one. The page keeps no reference to the state, so edits stay in the widgets until Store is
 * called. The search button merely emits SearchClicked.
 */
#include "ui/pages/DuplicateSetSearchPage.h"

#include "ui/pages/PageSections.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/MaskGrid.h"
#include "ui/widgets/SearchGroups.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace skr {

DuplicateSetSearchPage::DuplicateSetSearchPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgDupSet"));
    QWidget* content;
    // ScrollingContent also sets content, which is uninitialized until then; the boxes and groups
    // below take it as their parent, so this call has to come first.
    QVBoxLayout* box = ScrollingContent(this, content);

    SourceFolders = new FolderGrid(QStringLiteral("dupSourcePaths"), false, false);
    SearchFolders = new FolderGrid(QStringLiteral("dupSearchPaths"), true, false);
    SourceMasks = new MaskGrid(QStringLiteral("dupFiles"));
    ExclMasks = new MaskGrid(QStringLiteral("dupFilesExcl"));
    // The folder grids take the whole width for their long captions; the mask grids share a
    // row below them.
    auto* grids = new QGridLayout;
    grids->setSpacing(4);
    // The arguments 0, 0, 1, 2 mean row 0, column 0, one row high and two columns wide, which
    // spans both mask columns of row 2.
    grids->addWidget(FolderGridBox(tr("SOURCE: Find duplicates of files within these folders"),
                                   SourceFolders, QStringLiteral("dupSource"), content),
                     0, 0, 1, 2);
    grids->addWidget(
        FolderGridBox(tr("SEARCH: Folders to be searched for duplicates of above files"),
                      SearchFolders, QStringLiteral("dupSearch"), content),
        1, 0, 1, 2);
    grids->addWidget(MaskGridBox(tr("Source File Filters"), SourceMasks,
                                 QStringLiteral("dupFilesRemove"), content),
                     2, 0);
    grids->addWidget(MaskGridBox(tr("Exclude Files"), ExclMasks,
                                 QStringLiteral("dupFilesExclRemove"), content,
                                 tr("(Applies to Source & Search Folders)")),
                     2, 1);
    // The grids are the sole item with a stretch factor, so they take the spare height.
    box->addLayout(grids, 1);

    Dup = new DupGroup(QStringLiteral("set"), false, content);
    box->addWidget(Dup);
    auto* last = new QHBoxLayout;
    last->addStretch();
    BtnSearch = NamedButton(tr("&Search"), QStringLiteral("btnSearchSet"), content);
    BtnSearch->setMinimumWidth(110);
    last->addWidget(BtnSearch);
    box->addLayout(last);

    // A signal connected to a signal: the click is passed on, and starting the search is left to
    // the receiver.
    connect(BtnSearch, &QPushButton::clicked, this, &DuplicateSetSearchPage::SearchClicked);
}

// Replaces what the widgets show; the state is read once and not kept.
void DuplicateSetSearchPage::Load(const DuplicateSetPageState& page) {
    SourceFolders->Load(page.SourceFolders);
    SearchFolders->Load(page.SearchFolders);
    SourceMasks->Load(page.SourceMasks);
    ExclMasks->Load(page.ExclMasks);
    Dup->Load(page.Dup);
}

// Overwrites these five fields of the state and leaves the others in it untouched.
void DuplicateSetSearchPage::Store(DuplicateSetPageState& page) const {
    page.SourceFolders = SourceFolders->Rows();
    page.SearchFolders = SearchFolders->Rows();
    page.SourceMasks = SourceMasks->Masks();
    page.ExclMasks = ExclMasks->Masks();
    page.Dup = Dup->Value();
}

} // namespace skr

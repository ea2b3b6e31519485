/*
 * Shows the process-wide options record on three tabs and writes the user's edits straight back to
 * it. The record is the only link between the controls: a change to the archive matrix is stored
 * first, and the table, its captions and the archive check box are then redrawn from what was
 * stored. The showing_ flag is up during redraws, so that signals caused by filling the controls
 * are not taken for edits. ShowRecord has to run before the user can click, because the
 * constructor leaves the controls unfilled and a click on one General box stores all eight.
 */
#include "ui/pages/OptionsPage.h"

#include "base/FileSystem.h"
#include "settings/Options.h"
#include "settings/OptionsPageRules.h"
#include "settings/SearchContext.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/MaskGrid.h"
#include "ui/widgets/SearchGroups.h"
#include "ui/widgets/WrappingCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace skr {

namespace {
// The archive types grid: a row for each archive type from kArchiveZip on, a column for each
// search function from kArchiveFileSearch on.
const char* kTypes[kArchiveKindCount] = {"ZIP", "CAB", "ARJ", "LZH", "RAR", "TAR", "7Z"};
// The captions are only marked for translation here and go through tr() when the headers are made.
// The context string has to match the class's own, or that lookup would miss. The order follows
// the function constants, as column 0 stands for kArchiveFileSearch.
const char* kFunctions[kArchiveFunctionCount] = {
    QT_TRANSLATE_NOOP("skr::OptionsPage", "Search Files"),
    QT_TRANSLATE_NOOP("skr::OptionsPage", "Duplicate Files"),
    QT_TRANSLATE_NOOP("skr::OptionsPage", "Search Text")};

// The object name does not change with the language, unlike the caption. The parent owns the box.
QCheckBox* Check(const QString& text, const char* name, QWidget* parent) {
    // Long captions wrap in a narrow window rather than being cut.
    auto* c = new WrappingCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
// Works on a copy of the font and sets both attributes either way, so passing false brings a
// struck caption back to normal when one of its cells is turned on again.
QFont Struck(QFont f, bool on) {
    f.setItalic(on);
    f.setStrikeOut(on);
    return f;
}
// Returns a reference into the process-wide record, so assigning to the result changes the option
// itself. The arguments are the ArchiveFunction and ArchiveKind constants, function first, and not
// table positions, which run row (type) first.
uint8_t& Cell(int function, int type) {
    return Options().ArchiveMatrix[ArchiveMatrixSlot(function, type)];
}
// Undoes the kArchiveZip + row() sum of the itemChanged handler: kArchiveZip gives row 0.
int RowOf(int type) {
    return type - kArchiveZip;
}
int ColumnOf(int function) {
    return function - kArchiveFileSearch;
}
// Reads the stored cells rather than the table, so the answer is right even before ShowMatrix has
// redrawn anything.
bool AllMatrixOff() {
    for (uint8_t b : Options().ArchiveMatrix)
        if (b) return false;
    return true;
}
} // namespace

OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgOptions"));
    auto* box = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("optionTabs"));
    box->addWidget(tabs, 1);

    // General.
    auto* general = new QScrollArea(tabs);
    // Lets the inner widget follow the width of the tab, which the wrapping captions need in order
    // to wrap instead of running out of view.
    general->setWidgetResizable(true);
    general->setFrameShape(QFrame::NoFrame);
    auto* gw = new QWidget(general);
    general->setWidget(gw);
    auto* gl = new QVBoxLayout(gw);
    cbProgress =
        Check(tr("Show search progress. Disabling this options will make searches slightly "
                 "faster."),
              "cbProgress", gw);
    cbFoundInProgress = Check(tr("Show found files in progress window"), "cbFoundInProgress", gw);
    cbHidden = Check(tr("Exclude hidden files/folders from searches."), "cbHidden", gw);
    cbSystem = Check(tr("Exclude system files/folders from searches."), "cbSystem", gw);
    cbZero = Check(tr("Ignore zero-length files in all functions."), "cbZero", gw);
    cbFolders = Check(tr("Search folder names (for File Search function)."), "cbFolders", gw);
    cbTray = Check(tr("Minimize to System Tray"), "cbTray", gw);
    cbThreads = Check(tr("Enable multi-threaded file search"), "cbThreads", gw);
    cbHidden->setToolTip(tr("Hidden: names starting with \".\""));
    cbSystem->setToolTip(tr("System: links, devices, pipes and sockets"));
    for (QCheckBox* c : {cbProgress, cbFoundInProgress, cbHidden, cbSystem, cbZero, cbFolders,
                         cbTray, cbThreads}) {
        gl->addWidget(c);
        // Listens to clicked and not toggled: setChecked does not emit clicked, so ShowRecord can
        // fill the boxes one by one without GeneralClicked storing a half-filled set.
        connect(c, &QCheckBox::clicked, this, &OptionsPage::GeneralClicked);
    }
    gl->addStretch();
    tabs->addTab(general, tr("General"));

    // Archives.
    auto* arch = new QWidget(tabs);
    auto* al = new QVBoxLayout(arch);
    cbArchives =
        Check(tr("Search inside archives.  Disabling this option will make searches faster "
                 "but obviously won't find files within archives. You can fine-tune "
                 "archive searches in the list below."),
              "cbArchives", arch);
    // The long caption wraps in a label beside a bare check box.
    cbArchives->setText(tr("Search inside archives."));
    auto* archNote = new QLabel(
        tr("Disabling this option will make searches faster but obviously won't find files within "
           "archives. You can fine-tune archive searches in the list below."),
        arch);
    archNote->setWordWrap(true);
    al->addWidget(cbArchives);
    al->addWidget(archNote);
    gridOpt = new QTableWidget(kArchiveKindCount, kArchiveFunctionCount, arch);
    gridOpt->setObjectName(QStringLiteral("gridOpt"));
    for (int f = 0; f < kArchiveFunctionCount; ++f)
        gridOpt->setHorizontalHeaderItem(f, new QTableWidgetItem(tr(kFunctions[f])));
    for (int t = 0; t < kArchiveKindCount; ++t) {
        gridOpt->setVerticalHeaderItem(t, new QTableWidgetItem(QString::fromLatin1(kTypes[t])));
        for (int f = 0; f < kArchiveFunctionCount; ++f) {
            auto* it = new QTableWidgetItem;
            // Without the selectable and editable flags a cell can be ticked but not typed into.
            // Its check box appears once ShowMatrix gives it a check state.
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            gridOpt->setItem(t, f, it);
        }
    }
    gridOpt->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridOpt->setSelectionMode(QAbstractItemView::NoSelection);
    al->addWidget(gridOpt, 1);
    tabs->addTab(arch, tr("Archives"));
    // Connected after the cells are in place, so building the table stores nothing. Adding the
    // first constant turns a position into its option: row 2, column 1 is the cell for ARJ and
    // Duplicate Files.
    connect(gridOpt, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        // ShowMatrix sets check states, which emits this signal again; without the return, a
        // redraw that changes a cell would store it and start another redraw inside the first.
        if (showing_) return;
        Cell(kArchiveFileSearch + it->column(), kArchiveZip + it->row()) =
            it->checkState() == Qt::Checked ? 1 : 0;
        // A cell turned on turns the archive search on.
        if (it->checkState() == Qt::Checked) Options().SearchArchives = 1;
        // Comes last because it redraws from the record, which must already hold the new cell.
        MatrixChanged();
    });
    // Turning the box off leaves the cells as they are, so turning it on again brings back the
    // same choice of types and functions.
    connect(cbArchives, &QCheckBox::clicked, this, [this](bool on) {
        Options().SearchArchives = on ? 1 : 0;
        // With an empty matrix, MatrixChanged would switch the archive search off again at once
        // and the box could not be ticked. Turning on every cell avoids that.
        if (on && AllMatrixOff())
            for (uint8_t& b : Options().ArchiveMatrix) b = 1;
        MatrixChanged();
    });

    // Exclusions.
    auto* excl = new QWidget(tabs);
    auto* el = new QVBoxLayout(excl);
    el->addWidget(new QLabel(tr("Folders excluded from every search:"), excl));
    gridExcl = new FolderGrid(QStringLiteral("gridExcl"), true, true, tr("Excl."), excl);
    gridExcl->setMinimumHeight(80);
    el->addWidget(gridExcl, 3);
    auto* er = new QHBoxLayout;
    btnExclAdd = Button(tr("Add"), "btnExclAdd", excl);
    btnExclRemove = Button(tr("Remove"), "btnExclRemove", excl);
    btnExclDefaults = Button(tr("Defaults"), "btnExclDefaults", excl);
    er->addWidget(btnExclAdd);
    er->addWidget(btnExclRemove);
    er->addWidget(btnExclDefaults);
    er->addStretch();
    el->addLayout(er);
    el->addWidget(new QLabel(tr("Files left out of text searches:"), excl));
    exclFilesOpt = new MaskGrid(QStringLiteral("exclFilesOpt"), excl);
    exclFilesOpt->setMinimumHeight(80);
    exclFilesOpt->RefuseMasksExcludingEverything();
    el->addWidget(exclFilesOpt, 2);
    auto* mr = new QHBoxLayout;
    btnMaskRemove = Button(tr("Remove"), "btnMaskRemove", excl);
    btnMaskDefaults = Button(tr("Defaults"), "btnMaskDefaults", excl);
    mr->addWidget(btnMaskRemove);
    mr->addWidget(btnMaskDefaults);
    mr->addStretch();
    el->addLayout(mr);
    tabs->addTab(excl, tr("Exclusions"));

    // Replaces the whole stored folder list with the grid's rows on each change. While ShowRecord
    // loads the grid the record is the source, so nothing is written back.
    gridExcl->Changed = [this] {
        if (!showing_) PutExcludedFolderRows(Options(), gridExcl->Rows());
    };
    exclFilesOpt->Changed = [this] {
        if (!showing_) PutTextExclusionMasks(Options(), exclFilesOpt->Masks());
    };
    connect(btnExclAdd, &QPushButton::clicked, gridExcl, &FolderGrid::AddFromPicker);
    connect(btnExclRemove, &QPushButton::clicked, gridExcl, &FolderGrid::RemoveSelectedRows);
    connect(btnMaskRemove, &QPushButton::clicked, exclFilesOpt, &MaskGrid::RemoveSelectedRows);
    // Builds a complete default record but copies only the excluded folders from it, so the other
    // options and the text masks keep their values. ShowRecord then brings the grid in line.
    connect(btnExclDefaults, &QPushButton::clicked, this, [this] {
        OptionsRecord d = DefaultOptions(ProgramExclusionFolder(ProgramFolder()));
        PutExcludedFolderRows(Options(), ExcludedFolderRows(d));
        ShowRecord();
    });
    connect(btnMaskDefaults, &QPushButton::clicked, this, [this] {
        OptionsRecord d = DefaultOptions(ProgramExclusionFolder(ProgramFolder()));
        PutTextExclusionMasks(Options(), TextExclusionMasks(d));
        ShowRecord();
    });

    btnRestoreAll = Button(tr("Restore ALL previous settings"), "btnRestoreAll", this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnRestoreAll);
    bottom->addStretch();
    box->addLayout(bottom);
    connect(btnRestoreAll, &QPushButton::clicked, this, &OptionsPage::RestoreAll);
}

// Serves all eight General boxes: whichever was clicked, every field is stored again from its box.
void OptionsPage::GeneralClicked() {
    OptionsRecord& o = Options();
    // Kept from before the assignments below, as the record is overwritten and the old value is
    // needed to tell whether the tray option was the one that changed.
    uint8_t tray = o.MinimizeToTray;
    o.ShowProgress = cbProgress->isChecked();
    o.ShowFoundInProgress = cbFoundInProgress->isChecked();
    o.ExcludeHidden = cbHidden->isChecked();
    o.ExcludeSystem = cbSystem->isChecked();
    o.IgnoreZeroLength = cbZero->isChecked();
    o.SearchFolderNames = cbFolders->isChecked();
    o.MinimizeToTray = cbTray->isChecked();
    o.MultiThreaded = cbThreads->isChecked();
    BoldChecks();
    if (tray != o.MinimizeToTray && trayChanged) trayChanged();
}

// Searches the whole page, so the archive box and any check box nested in the tabs are included.
// It has to run again after check states change, since bold follows the tick.
void OptionsPage::BoldChecks() {
    for (QCheckBox* c : findChildren<QCheckBox*>()) SetBold(c, c->isChecked());
}

// Redraws everything that depends on the archive options: cells, struck captions and the archive
// box. It clears showing_ at its end, so a caller that needs the flag for its own work must finish
// that first.
void OptionsPage::ShowMatrix() {
    showing_ = true;
    for (int t = kArchiveZip; t <= kArchive7z; ++t)
        for (int f = kArchiveFileSearch; f <= kArchiveTextSearch; ++f)
            gridOpt->item(RowOf(t), ColumnOf(f))
                ->setCheckState(Cell(f, t) ? Qt::Checked : Qt::Unchecked);
    for (int t = kArchiveZip; t <= kArchive7z; ++t) {
        QTableWidgetItem* h = gridOpt->verticalHeaderItem(RowOf(t));
        h->setFont(Struck(h->font(), TypeStruck(t)));
    }
    for (int f = kArchiveFileSearch; f <= kArchiveTextSearch; ++f) {
        QTableWidgetItem* h = gridOpt->horizontalHeaderItem(ColumnOf(f));
        h->setFont(Struck(h->font(), FunctionStruck(f)));
    }
    // Does not emit clicked, so the handler that may fill the matrix does not run.
    cbArchives->setChecked(Options().SearchArchives != 0);
    showing_ = false;
    BoldChecks();
}

// Every edit of the archive options ends here. When the last ticked cell is turned off,
// AllMatrixOff becomes true, SearchArchives goes to 0, and ShowMatrix then unticks the archive box
// as well.
void OptionsPage::MatrixChanged() {
    // With all 21 cells off there is no archive search.
    if (AllMatrixOff()) Options().SearchArchives = 0;
    ShowMatrix();
}

// A type is struck when none of its three functions is on: ZIP with only Search Text ticked is not
// struck, and unticking that cell strikes it.
bool OptionsPage::TypeStruck(int type) const {
    for (int f = kArchiveFileSearch; f <= kArchiveTextSearch; ++f)
        if (Cell(f, type)) return false;
    return true;
}

bool OptionsPage::FunctionStruck(int function) const {
    for (int t = kArchiveZip; t <= kArchive7z; ++t)
        if (Cell(function, t)) return false;
    return true;
}

// Changing the check state emits itemChanged, whose handler stores the cell and redraws, so the
// record is up to date on return. The arguments must be valid constants, as the item is used
// without a null check.
void OptionsPage::ClickMatrix(int function, int type) {
    QTableWidgetItem* it = gridOpt->item(RowOf(type), ColumnOf(function));
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Overwrites what the controls show with the record. The two grids need showing_ because their
// Changed callbacks write to the record.
void OptionsPage::ShowRecord() {
    showing_ = true;
    const OptionsRecord& o = Options();
    cbProgress->setChecked(o.ShowProgress);
    cbFoundInProgress->setChecked(o.ShowFoundInProgress);
    cbHidden->setChecked(o.ExcludeHidden);
    cbSystem->setChecked(o.ExcludeSystem);
    cbZero->setChecked(o.IgnoreZeroLength);
    cbFolders->setChecked(o.SearchFolderNames);
    cbTray->setChecked(o.MinimizeToTray);
    cbThreads->setChecked(o.MultiThreaded);
    gridExcl->Load(ExcludedFolderRows(o));
    exclFilesOpt->Load(TextExclusionMasks(o));
    showing_ = false;
    // Called after the flag is cleared because it raises and clears the flag itself. It also sets
    // the bold captions for the General boxes filled above.
    ShowMatrix();
}

void OptionsPage::RestoreAll() {
    // Replaces the entire record, so edits since it was last stored are lost on all tabs. Without
    // a settings store the record stays as it is and is merely shown again.
    if (SettingsStore* store = Store()) Options() = LoadOptions(*store, ProgramFolder());
    ShowRecord();
    // Called without comparing old and new values, unlike in GeneralClicked, so the callback must
    // cope with an unchanged tray option.
    if (trayChanged) trayChanged();
}

} // namespace skr

/*
 * Shows the result list of a search in a grid, with statistics, a status line and a context menu,
 * and turns clicks and menu choices into calls on that list. SetList replaces the list held in
 * handler_; until there is one, the list actions do nothing. Calls reach it by two paths: WithList
 * calls directly, RunOnList hands the work to RunThread and repaints when it is done. The
 * statistics and some menu entries follow the kind of list, and the fonts and colours come from
 * the shared ListOptions().
 */
#include "ui/pages/FoundFilesPage.h"

#include "base/Messages.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "results/CellTexts.h"
#include "results/FileSharer.h"
#include "results/ListExport.h"
#include "results/ListWriter.h"
#include "settings/Options.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"
#include "ui/dialogs/ListOptionsDialog.h"
#include "ui/widgets/ListPrinter.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace skr {

namespace {
// Ties a label's object name, by which SetLabel finds it, to its untranslated caption.
struct LabelDef {
    const char* name;
    const char* caption;
};
// The order here is the order on the page: the constructor copies it to labelOrder_, and
// ArrangeForKind fills the lines from that.
const LabelDef kLabels[] = {
    {"lFoundFiles", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Found Files")},
    {"lTotalSize", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Total Size")},
    {"lDupGroups", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Duplicate Groups")},
    {"lDupFiles", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Duplicate Files")},
    {"lDupSize", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Duplicate Size")},
    {"lDelFiles", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Deleted Files")},
    {"lDelSize", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Deleted Size")},
    {"lFoundText", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Found Text")},
    {"lSelFiles", QT_TRANSLATE_NOOP("skr::FoundFilesPage", "Selected Files")}};

// A busy cursor for the length of a scope.
} // namespace

FoundFilesPage::FoundFilesPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgList"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 0);
    box->setSpacing(5);

    // Tool panel.
    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(tr("Font"), this));
    btnFontPlus_ = new QToolButton(this);
    btnFontPlus_->setObjectName(QStringLiteral("btnFontPlus"));
    btnFontPlus_->setText(QStringLiteral("+"));
    btnFontMinus_ = new QToolButton(this);
    btnFontMinus_->setObjectName(QStringLiteral("btnFontMinus"));
    btnFontMinus_->setText(QStringLiteral("-"));
    tools->addWidget(btnFontPlus_);
    tools->addWidget(btnFontMinus_);
    tools->addSpacing(12);
    auto* hint =
        new QLabel(tr("-> Right-click into the list to see all available functions."), this);
    hint->setObjectName(QStringLiteral("lHint"));
    tools->addWidget(hint, 1);
    auto* help = new QToolButton(this);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setText(QStringLiteral("?"));
    tools->addWidget(help);
    box->addLayout(tools);
    connect(btnFontPlus_, &QToolButton::clicked, this, &FoundFilesPage::FontPlus);
    connect(btnFontMinus_, &QToolButton::clicked, this, &FoundFilesPage::FontMinus);
    connect(help, &QToolButton::clicked, this, [this] {
        // Checked at the click, so the callback may be set after construction or not at all.
        if (OnHelp) OnHelp();
    });

    grid_ = new ResultGridView(this);
    // SetList gives this wrapper, and not the view itself, to each ResultList. It belongs to the
    // page and serves one list after another.
    queuedGrid_ = std::make_unique<QueuedResultGrid>(grid_, grid_);
    box->addWidget(grid_, 1);

    // Statistics: caption and value pairs, flowed three to a line.
    auto* statsBox = new QWidget(this);
    stats_ = new QGridLayout(statsBox);
    stats_->setContentsMargins(4, 0, 4, 0);
    stats_->setHorizontalSpacing(10);
    stats_->setVerticalSpacing(2);
    for (const auto& d : kLabels) {
        // The captions were merely marked with QT_TRANSLATE_NOOP; the translation takes place
        // here.
        auto* cap = new QLabel(tr(d.caption) + QLatin1Char(':'), statsBox);
        auto* val = new QLabel(QStringLiteral("0"), statsBox);
        val->setObjectName(QString::fromLatin1(d.name));
        QFont f = val->font();
        f.setBold(true);
        val->setFont(f);
        val->setMinimumWidth(70);
        // Caption and value are kept as a pair, because they are shown, hidden and placed
        // together.
        labels_[QString::fromLatin1(d.name)] = {cap, val};
        labelOrder_.push_back(QString::fromLatin1(d.name));
    }
    box->addWidget(statsBox);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status0_ = new QLabel(status);
    status0_->setObjectName(QStringLiteral("status0"));
    status->addWidget(status0_, 1);
    status1_ = new QProgressBar(status);
    status1_->setObjectName(QStringLiteral("status1"));
    // The bar takes percentages; QProgressBar ignores a value outside this range.
    status1_->setRange(0, 100);
    status1_->setValue(0);
    status1_->setTextVisible(false);
    status1_->setFixedWidth(160);
    status->addPermanentWidget(status1_);
    box->addWidget(status);

    // Has to run before ArrangeForKind below, which uses the actions it looks up without checking
    // for null.
    BuildMenu();
    connect(grid_, &ResultGridView::SelectionEdited, this, [this] {
        if (handler_) handler_->UpdateSelectedCount();
    });
    connect(grid_, &ResultGridView::RowActivated, this, [this](int64_t record) {
        // The view counts records from 0 and the list counts rows from 1: record 0 is opened as
        // row 1.
        if (handler_) handler_->OpenRow(record + 1);
    });
    connect(grid_->Header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Qt flipped the indicator on the click: it shows the list's order until the sort is
        // done. A sort flips the column's next direction; a refused one (a list that is not
        // sorted, a long list the user kept) leaves it, and the indicator as it was.
        ShowSortIndicator();
        if (!handler_) return;
        int column = ColumnAtPosition(section);
        // The direction is read before the run, since a completed sort changes it. Comparing it
        // again afterwards tells whether the list was sorted at all.
        bool ascending = handler_->SortsAscending(column);
        RunOnList(
            [column](ResultList& l, int64_t) { l.SortByColumn(column); },
            [this, section, column, ascending] {
                // Example: the column's next direction is ascending and the sort succeeds, so
                // SortsAscending now returns false. The values differ, and the header shows
                // ascending, the order just made. If they are equal, sortShown_ stays as it was.
                if (handler_ && handler_->SortsAscending(column) != ascending)
                    sortShown_ = {section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder};
                ShowSortIndicator();
            });
    });
    // These two hooks on the grid lead to the statistics layout and the progress bar, so code that
    // works with the grid needs no pointer to the page.
    grid_->OnArrange = [this](ListKind kind) { ArrangeForKind(kind); };
    grid_->OnProgressBar = [this](int percent) { status1_->setValue(percent); };
    connect(grid_, &ResultGridView::ContextMenuAsked, this, [this](const QPoint& at) {
        UpdateMenu();
        menu_->popup(at);
    });
    // There is no list yet, so this sets just the grid's font, row height and colour and the font
    // buttons.
    ApplyListOptions();
    ArrangeForKind(ListKind::Files);
}

// The page's members, handler_ among them, are destroyed before QWidget's destructor deletes the
// child widgets. In between, the model would hold a pointer to a deleted list.
FoundFilesPage::~FoundFilesPage() {
    // The grid outlives the handler while the widgets go: it shows no list from here on.
    grid_->Model()->SetList(nullptr);
}

// Creates each entry through one helper that also files it in actions_ under its object name, for
// Action(). Entries that may open a dialog go through WithList, changes to the selection mostly
// through RunOnList.
void FoundFilesPage::BuildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("pop1"));
    auto add = [this](const char* name, const char* text, const QKeySequence& key,
                      std::function<void()> fn) {
        auto* a = new QAction(tr(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The shortcut acts while the grid or one of its children has the focus, so Delete and
            // F2 keep their usual meaning in other widgets. For this the action has to be added to
            // the grid as well as to the menu.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            grid_->addAction(a);
        }
        connect(a, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
        menu_->addAction(a);
        actions_[a->objectName()] = a;
        return a;
    };
    // Asks for the keyboard's present state, not that of the last event handled.
    auto ctrl = [] {
        return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
    add("selGrpNew", QT_TR_NOOP("Select in each group all except newest file"), {},
        [this] { RunOnList([](ResultList& l, int64_t) { l.SelectGroupsExcept(true); }); });
    add("selGrpOld", QT_TR_NOOP("Select in each group all except oldest file"), {},
        [this] { RunOnList([](ResultList& l, int64_t) { l.SelectGroupsExcept(false); }); });
    add("selInFolder", QT_TR_NOOP("Select all Files in Folder"), {}, [this, ctrl] {
        // Ctrl is read before the run starts and captured by value; by the time the list works on
        // it the key may have been released.
        bool keep = ctrl();
        RunOnList([keep](ResultList& l, int64_t row) {
            // Rows count from 1, so a value of 0 or less is no row to take the folder from, and
            // the selection stays as it is.
            if (row > 0) l.SelectFolderFiles(row, true, keep);
        });
    });
    add("selNotInFolder", QT_TR_NOOP("Select all Files NOT in Folder"), {}, [this, ctrl] {
        bool keep = ctrl();
        RunOnList([keep](ResultList& l, int64_t row) {
            if (row > 0) l.SelectFolderFiles(row, false, keep);
        });
    });
    add("Inversselections1", QT_TR_NOOP("Invert selections"), {},
        [this] { RunOnList([](ResultList& l, int64_t) { l.InvertSelection(); }); });
    add("MoreSelections1", QT_TR_NOOP("More Selections..."), {},
        [this] { WithList([](ResultList& l, int64_t) { l.MoreSelections(); }); });
    menu_->addSeparator();
    add("Open1", QT_TR_NOOP("Open/Run"), {}, [this] {
        WithList([](ResultList& l, int64_t row) {
            if (row > 0) l.OpenRow(row);
        });
    });
    // Copy and move share CopySelected; true copies and false moves.
    add("Copy1", QT_TR_NOOP("Copy..."), {},
        [this] { WithList([](ResultList& l, int64_t) { l.CopySelected(true); }); });
    add("Move1", QT_TR_NOOP("Move..."), {},
        [this] { WithList([](ResultList& l, int64_t) { l.CopySelected(false); }); });
    add("Delete2", QT_TR_NOOP("Delete..."), QKeySequence(Qt::Key_Delete),
        [this] { WithList([](ResultList& l, int64_t) { l.DeleteSelected(); }); });
    add("ReplaceHardLinks1", QT_TR_NOOP("Replace with hard links..."), {}, [this] {
        WithList([](ResultList& l, int64_t) { l.ReplaceSelected(ShareMethod::HardLink); });
    });
    add("ReplaceClones1", QT_TR_NOOP("Replace with clones (copy-on-write)..."), {}, [this] {
        WithList([](ResultList& l, int64_t) { l.ReplaceSelected(ShareMethod::Clone); });
    });
    add("Rename2", QT_TR_NOOP("Rename..."), QKeySequence(Qt::Key_F2), [this] {
        WithList([](ResultList& l, int64_t row) {
            if (row > 0) l.RenameRow(row);
        });
    });
    add("Properties1", QT_TR_NOOP("Properties..."), {}, [this] {
        WithList([](ResultList& l, int64_t row) {
            if (row > 0) l.ShowRowProperties(row);
        });
    });
    add("OpenFolderInFileManager1", QT_TR_NOOP("Open Folder in File Manager"), {}, [this] {
        WithList([](ResultList& l, int64_t row) {
            if (row > 0) l.ShowRowInFileManager(row);
        });
    });
    menu_->addSeparator();
    add("ListOptions1", QT_TR_NOOP("List Options..."), {}, [this] { ShowListOptions(); });
    add("SaveList1", QT_TR_NOOP("Save List..."), {}, [this] { SaveListDialog(); });
    add("PrintList1", QT_TR_NOOP("Print List..."), {}, [this] { PrintDialog(); });
    // The menu also opens from the keyboard: Ctrl+M, or Ctrl with the keypad minus.
    for (QKeySequence k :
         {QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_M)),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))}) {
        // These two actions are not in the menu, so UpdateMenu does not disable them, and the menu
        // opens even without a list.
        auto* a = new QAction(this);
        a->setShortcut(k);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this] {
            UpdateMenu();
            QRect r = grid_->CellRect(grid_->CurrentRecord(), grid_->CurrentColumn());
            // The menu drops from the lower left corner of the current cell. With no valid cell
            // rectangle it opens near the top left corner of the viewport.
            QPoint at = r.isValid() ? r.bottomLeft() : QPoint(10, 10);
            menu_->popup(grid_->viewport()->mapToGlobal(at));
        });
        grid_->addAction(a);
    }
    UpdateMenu();
}

// Returns null for an unknown name; the names are those given to add() in BuildMenu.
QAction* FoundFilesPage::Action(const QString& name) const {
    auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Calls fn at once on the caller's thread and returns when it is finished. The row is the one
// current at the call, and the repaint shows whatever fn changed. Without a list fn is not called.
void FoundFilesPage::WithList(const std::function<void(ResultList&, int64_t)>& fn) {
    if (!handler_) return;
    fn(*handler_, grid_->CurrentRow());
    grid_->Repaint();
}

// Unlike WithList, this may return before fn has run. What has to follow the work belongs in done,
// which is called after the repaint and the menu update; without a list neither function is
// called.
void FoundFilesPage::RunOnList(std::function<void(ResultList&, int64_t row)> fn,
                               std::function<void()> done) {
    if (!handler_) return;
    // The list and the row are taken now, so that the run works with the row that was current when
    // it was asked for, even if the user moves on.
    ResultList* list = handler_.get();
    int64_t row = grid_->CurrentRow();
    // The list lives until the next search, which cannot start while this run goes.
    RunThread::Instance().Start([list, row, fn = std::move(fn)] { fn(*list, row); }, this,
                                [this, done = std::move(done)] {
                                    grid_->Repaint();
                                    UpdateMenu();
                                    if (done) done();
                                },
                                [list] { list->RequestStop(); });
}

// List options need no list and stay enabled. Disabling an action also turns off its shortcut, so
// Delete and F2 are dead without a list.
void FoundFilesPage::UpdateMenu() {
    bool rows = HasList();
    for (QAction* a : menu_->actions())
        if (!a->isSeparator() && a->objectName() != QLatin1String("ListOptions1"))
            a->setEnabled(rows);
}

// Null records leave the page empty. The old list is given up in a fixed order: first the model
// lets go of it, then it is destroyed, so the view cannot ask a deleted list for its cells.
void FoundFilesPage::SetList(RecordList* records, std::optional<ListKind> kind) {
    grid_->UnmergeAll();
    grid_->Model()->SetList(nullptr);
    handler_.reset();
    sortShown_ = {-1, Qt::AscendingOrder};
    ShowSortIndicator();
    if (records) {
        // The new list gets the page's grid wrapper and the raw pointer to the records.
        handler_ = std::make_unique<ResultList>(kind, queuedGrid_.get(), records);
        grid_->Model()->SetList(handler_.get());
        // A new list starts without the user's display settings; they have to be handed to it
        // before its rows are shown.
        ApplyListOptions();
        // Shows the rows and removes all merges unless the list is a text search list.
        handler_->ShowList();
    }
    UpdateMenu();
}

// Section -1 is Qt's value for no sorted column, which takes the arrow away.
void FoundFilesPage::ShowSortIndicator() {
    grid_->Header()->setSortIndicator(sortShown_.first, sortShown_.second);
}

// Can also be called without a list: the indicator is then reset and the grid repainted, with
// nothing to prepare.
void FoundFilesPage::PrepareView(bool closeProgress) {
    // The list starts unsorted again.
    sortShown_ = {-1, Qt::AscendingOrder};
    ShowSortIndicator();
    if (handler_) handler_->PrepareView(closeProgress);
    grid_->MergeVisibleTextRows();
    grid_->Repaint();
    UpdateMenu();
}

void FoundFilesPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Narrow pages put two pairs of labels to a line, so that no caption is cut.
    int cols = width() >= 640 ? 3 : 2;
    if (cols != statColumns_) {
        statColumns_ = cols;
        ArrangeForKind(arrangedKind_);
    }
}

// Decides for a kind of list which statistics and menu entries are visible, then lays the visible
// labels out again without gaps. The kind is kept so that resizeEvent can repeat this for a new
// width.
void FoundFilesPage::ArrangeForKind(ListKind kind) {
    arrangedKind_ = kind;
    // Duplicate labels only for duplicate lists; found text only for text searches.
    bool dup = kind == ListKind::Duplicates || kind == ListKind::DuplicateSet;
    std::map<QString, bool> shown;
    // All labels start as shown, and the kind then takes some away. A files list keeps five of the
    // nine: the three duplicate labels and the found text go.
    for (const auto& n : labelOrder_) shown[n] = true;
    if (!dup)
        shown[QStringLiteral("lDupGroups")] = shown[QStringLiteral("lDupFiles")] =
            shown[QStringLiteral("lDupSize")] = false;
    shown[QStringLiteral("lFoundText")] = kind == ListKind::Text;
    // The layout's items are its own (the labels are the page's): each taken one is deleted.
    while (stats_->count() > 0) delete stats_->takeAt(0);
    int slot = 0;
    for (const auto& n : labelOrder_) {
        auto [cap, val] = labels_[n];
        cap->setVisible(shown[n]);
        val->setVisible(shown[n]);
        if (!shown[n]) continue;
        // Each pair takes two grid columns. With three pairs to a line, slot 4 goes to row 4 / 3 =
        // 1 and column (4 % 3) * 2 = 2, its value to column 3.
        int r = slot / statColumns_, c = (slot % statColumns_) * 2;
        stats_->addWidget(cap, r, c);
        stats_->addWidget(val, r, c + 1);
        // Counted for visible labels alone, so a hidden one leaves no hole in the lines.
        ++slot;
    }
    // All six columns of the widest layout are set. With two pairs to a line, columns 1 and 3
    // stretch and column 5 is put back to 0, since a stretch left over from three pairs would keep
    // taking width.
    for (int c = 0; c < 6; ++c)
        stats_->setColumnStretch(c, c % 2 == 1 && c < 2 * statColumns_ ? 1 : 0);
    // These four entries are for the Duplicates kind alone; a DuplicateSet list has the duplicate
    // labels but not these.
    Action(QStringLiteral("selGrpNew"))->setVisible(kind == ListKind::Duplicates);
    Action(QStringLiteral("selGrpOld"))->setVisible(kind == ListKind::Duplicates);
    Action(QStringLiteral("ReplaceHardLinks1"))->setVisible(kind == ListKind::Duplicates);
    Action(QStringLiteral("ReplaceClones1"))->setVisible(kind == ListKind::Duplicates);
    // The labels take their new rows at once, not at the next pass of the event loop.
    stats_->activate();
}

// An unknown name is ignored. The text is trimmed, so padding in a formatted number does not shift
// the value.
void FoundFilesPage::SetLabel(const QString& name, const QString& text) {
    auto it = labels_.find(name);
    if (it != labels_.end()) it->second.second->setText(text.trimmed());
}

// A null string stands for an unknown name, while a known label returns the text it shows, even
// when hidden.
QString FoundFilesPage::LabelText(const QString& name) const {
    auto it = labels_.find(name);
    return it == labels_.end() ? QString() : it->second.second->text();
}

bool FoundFilesPage::LabelShown(const QString& name) const {
    auto it = labels_.find(name);
    // isHidden tells whether the label itself was hidden. isVisible would also be false while the
    // page or its window is not shown.
    return it != labels_.end() && !it->second.second->isHidden();
}

// Panel 0 is the text; any other number sets the progress bar. There the text has to be a
// percentage such as "45", and one that is not a number counts as 0.
void FoundFilesPage::SetStatus(int panel, const QString& text) {
    if (panel == 0)
        status0_->setText(text);
    else
        status1_->setValue(text.toInt());
}

QString FoundFilesPage::StatusText() const {
    return status0_->text();
}

// Brings grid, list and font buttons in line with ListOptions(). It has to be called after each
// change of the options and for each new list, as nothing here watches them.
void FoundFilesPage::ApplyListOptions() {
    const ListOptionsRecord& o = ListOptions();
    QFont f = ListFontOf(o);
    grid_->setFont(f);
    QFontMetrics fm(f);
    // Four pixels more than the font height, but at least 20: a height of 18 gives rows of 22, a
    // height of 14 gives 20.
    grid_->SetRowHeight(std::max(20, fm.height() + 4));
    grid_->Model()->SelectionColour = FromBgr(o.SelectionColour);
    if (handler_) {
        handler_->Display.ShortSizes = o.ShortSizes != 0;
        handler_->Display.GroupColour1 = o.GroupColour1;
        handler_->Display.GroupColour2 = o.GroupColour2;
        handler_->FitColumns(); // the font decides how wide the columns must be
    }
    UpdateFontButtons();
    grid_->Repaint();
}

void FoundFilesPage::UpdateFontButtons() {
    // A size of 0 or less means that none is set and counts as 8, as it does in FontPlus and
    // FontMinus.
    int size = ListOptions().FontSize > 0 ? ListOptions().FontSize : 8;
    // The limits match the two methods below: 14 may still grow to 15, and 7 may still shrink to
    // 6, where the respective button goes grey.
    btnFontPlus_->setEnabled(size <= 14);
    btnFontMinus_->setEnabled(size >= 7);
}

void FoundFilesPage::FontPlus() {
    ListOptionsRecord& o = ListOptions();
    int size = o.FontSize > 0 ? o.FontSize : 8;
    // The method can be called without the button, so it checks the limit itself.
    if (size > 14) return;
    o.FontSize = size + 1;
    ApplyListOptions();
}

void FoundFilesPage::FontMinus() {
    ListOptionsRecord& o = ListOptions();
    int size = o.FontSize > 0 ? o.FontSize : 8;
    if (size < 7) return;
    // Changes the shared options in memory; this method does not write them to the settings store.
    o.FontSize = size - 1;
    ApplyListOptions();
}

// A cancelled dialog changes nothing. An accepted one takes effect even if there is no store or
// writing fails; a failure is reported, and the options still apply to the list.
void FoundFilesPage::ShowListOptions() {
    ListOptionsDialog dlg(this, grid_->font(), ListOptions());
    if (dlg.exec() != QDialog::Accepted) return;
    ListOptions() = dlg.Result();
    if (SettingsStore* store = Store())
        if (!store->Write(kListOptionsRecord, ListOptions()))
            Ui().Messages->ErrorText("Error in saveOptions (listOpt)");
    ApplyListOptions();
}

// The order matters: SaveList turns the position in this list into the core's filter number. Two
// entries share the ending txt, so the format cannot be told from the file name.
QStringList FoundFilesPage::SaveFilters() {
    return {tr("Web-page (*.html)"), tr("CSV (comma delimited) (*.csv)"), tr("Textfile (*.txt)"),
            tr("TAB delimited (*.txt)")};
}

// True means that the run was started, not that the file was written; that is what saved is told
// at the end. On false, with no list or with another run going, saved is not called.
bool FoundFilesPage::SaveList(const QString& fileName, int filterIndex,
                              std::function<void(bool)> saved) {
    if (!handler_ || RunThread::Instance().Busy()) return false;
    // Shared by the work and the closing function, both of which may run after this method has
    // returned, when a local variable would be gone.
    auto outcome = std::make_shared<bool>(false);
    // The filters are numbered from 1 in the core.
    RunOnList([name = S(fileName), filter = filterIndex + 1,
               outcome](ResultList& l, int64_t) { *outcome = skr::SaveList(name, filter, l); },
              [outcome, saved = std::move(saved)] {
                  if (saved) saved(*outcome);
              });
    return true;
}

// Asks for a name and format until the folder exists or the user cancels, then hands over to
// SaveList.
void FoundFilesPage::SaveListDialog() {
    if (!HasList()) return;
    QFileDialog dlg(this, tr("Save List"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(SaveFilters());
    // Fits the first filter; the connection below changes it with the filter chosen.
    dlg.setDefaultSuffix(QStringLiteral("html"));
    connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg](const QString& f) {
        // Takes the ending out of the filter text: in "Web-page (*.html)" what follows "*." is
        // "html)", and without the last character "html".
        int at = f.lastIndexOf(QStringLiteral("*."));
        if (at >= 0) dlg.setDefaultSuffix(f.mid(at + 2).chopped(1));
    });
    // The list goes into an existing folder: a name in a missing one is asked for again.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
        QString file = dlg.selectedFiles().first();
        QString folder = QFileInfo(file).absolutePath();
        if (QFileInfo(folder).isDir()) {
            SaveList(file, SaveFilters().indexOf(dlg.selectedNameFilter()));
            return;
        }
        Ui().Messages->ErrorText(
            S(tr("The folder %1 does not exist. Choose an existing folder.").arg(folder)));
    }
}

// Works like SaveList: the result says whether printing was started, and printed receives the
// outcome. Both closures hold the shared printer, so it lives until the run is over, even if the
// caller has let go of it.
bool FoundFilesPage::PrintTo(std::shared_ptr<QPrinter> printer, std::function<void(bool)> printed) {
    if (!handler_ || RunThread::Instance().Busy()) return false;
    auto outcome = std::make_shared<bool>(false);
    RunOnList([printer, size = ListOptions().FontSize,
               outcome](ResultList& l, int64_t) { *outcome = PrintList(*printer, l, size); },
              [printer, outcome, printed = std::move(printed)] {
                  if (printed) printed(*outcome);
              });
    return true;
}

void FoundFilesPage::PrintDialog() {
    if (!HasList()) return;
    // A list of 1000 rows is printed without this question; from 1001 on the user has to confirm
    // it.
    if (grid_->RowCount() >= 1001 &&
        !Ui().Messages->YesNo("This will produce a lot of pages, are you sure you want to print "
                              "the list?"))
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Set before the dialog opens, so that landscape is offered there as the preset and can still
    // be changed.
    printer->setPageOrientation(QPageLayout::Landscape);
    {
        // The inner block destroys the dialog, which refers to the printer, before the run starts
        // to print on it.
        QPrintDialog dlg(printer.get(), this);
        if (dlg.exec() != QDialog::Accepted) return;
    }
    PrintTo(printer);
}

} // namespace skr

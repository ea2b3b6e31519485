/*
 * Shows the machine's drives in a sortable grid and, in a second widget, the system's folders with
 * their sizes. DisksPage keeps the drives that pass its filters in shown_, and the grid is a
 * picture of that vector: RefreshDrives rebuilds it, HeaderClicked reorders it, and both end in
 * Fill, which stores each drive's index in the cells so that DriveAt can find it again.
 * SysInfoPanel writes its folder rows through SetRow; FillSystemPanel first shows the paths, then
 * starts a thread that counts two folder trees and posts the sizes back to the user-interface
 * thread. That thread shares a stop flag with the panel, and StopCounter must end it before
 * another count starts or the panel goes.
 */
#include "ui/pages/DisksPage.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "disks/FolderEmptier.h"
#include "frontend/CoreUi.h"
#include "results/ShellActions.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"
#include "ui/widgets/SearchGroups.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QSysInfo>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace skr {

namespace {
// Set while the drive grid is being rebuilt (no red cells are drawn then).
std::atomic<bool> gRefreshing{false};

// Divides by 2^30 and keeps two decimals: 1610612736 bytes give "1.50 GB". The result is for
// display; sorting uses the byte counts.
QString Gb(int64_t bytes) {
    char b[32];
    std::snprintf(b, sizeof b, "%4.2f GB", static_cast<double>(bytes) / 1073741824.0);
    return QString::fromLatin1(b);
}

// A number cell that sorts by its value.
class NumberItem : public QTableWidgetItem {
public:
    explicit NumberItem(int64_t v) : QTableWidgetItem(QString::number(v)), v_(v) {}
    int64_t v_;
};

// A label that shortens its text in the middle to its width.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The whole text is kept apart from the shown one, so that each shortening starts from it and
    // a label that grows wider gets its lost characters back. The tooltip always has the full
    // text.
    void SetFullText(const QString& t) {
        full_ = t;
        setToolTip(t);
        Elide();
    }
    QString FullText() const { return full_; }

protected:
    // The width has changed, so the shortened text must be worked out again from full_.
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        Elide();
    }
    // A plain label asks for the width of its text, which would keep the layout from making it
    // narrower and so from ever shortening it. A minimum of 40 pixels lets it shrink; the height
    // stays the label's own.
    QSize minimumSizeHint() const override { return QSize(40, QLabel::minimumSizeHint().height()); }

private:
    // After this, text() gives the shortened form; code that needs the real value must call
    // FullText().
    void Elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width())); }
    QString full_;
};
} // namespace

DisksPage::DisksPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgDisks"));
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cbInternal = new QCheckBox(tr("Only show hard disks"), this);
    cbInternal->setObjectName(QStringLiteral("cbInternal"));
    cbRefresh = new QCheckBox(tr("Auto-refresh every minute"), this);
    cbRefresh->setObjectName(QStringLiteral("cbRefresh"));
    cbIgnoreCD = new QCheckBox(tr("Ignore CD/DVD drives"), this);
    cbIgnoreCD->setObjectName(QStringLiteral("cbIgnoreCD"));
    // Set before the signals are connected, and the handlers listen to clicked, which a change
    // made by code does not emit. The closing BoldChecks() therefore brings the fonts in line with
    // this initial state.
    cbIgnoreCD->setChecked(true);
    btnRefresh = new QPushButton(tr("&Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnHelp = new QPushButton(QStringLiteral("?"), this);
    btnHelp->setObjectName(QStringLiteral("btnDiskHelp"));
    btnHelp->setToolTip(tr("Help"));
    btnHelp->setFixedWidth(btnHelp->sizeHint().height());
    auto* checks = new QVBoxLayout;
    checks->addWidget(cbInternal);
    checks->addWidget(cbIgnoreCD);
    checks->addWidget(cbRefresh);
    top->addLayout(checks);
    top->addStretch();
    top->addWidget(btnRefresh, 0, Qt::AlignTop);
    top->addWidget(btnHelp, 0, Qt::AlignTop);
    box->addLayout(top);

    gridDrives = new QTableWidget(0, kColumnCount, this);
    gridDrives->setObjectName(QStringLiteral("gridDrives"));
    // The labels follow the order of the Column enum; the first two are empty because those
    // columns are hidden just below.
    gridDrives->setHorizontalHeaderLabels({QString(), QString(), tr("Drive"), tr("Type"),
                                           tr("Capacity"), tr("Free"), tr("Filesystem"),
                                           tr("Label"), tr("Volume Serial")});
    gridDrives->hideColumn(kColTotalBytes);
    gridDrives->hideColumn(kColFreeBytes);
    gridDrives->verticalHeader()->hide();
    gridDrives->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDrives->setSelectionMode(QAbstractItemView::SingleSelection);
    gridDrives->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDrives->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gridDrives->horizontalHeader()->setStretchLastSection(true);
    gridDrives->horizontalHeader()->setSectionsClickable(true);
    gridDrives->setColumnWidth(kColDrive, 150);
    gridDrives->setContextMenuPolicy(Qt::CustomContextMenu);
    gridDrives->setWordWrap(false);
    gridDrives->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    box->addWidget(gridDrives, 1);

    auto* large = new QHBoxLayout;
    large->addWidget(new QLabel(tr("Find"), this));
    spinLarge = new QSpinBox(this);
    spinLarge->setObjectName(QStringLiteral("spinLarge"));
    spinLarge->setRange(1, 100);
    spinLarge->setSingleStep(5);
    spinLarge->setValue(10);
    large->addWidget(spinLarge);
    large->addWidget(new QLabel(tr("largest files in "), this));
    edLarge = new QLineEdit(this);
    edLarge->setObjectName(QStringLiteral("edLarge"));
    edLarge->setPlaceholderText(tr("* Please select a drive/folder *"));
    large->addWidget(edLarge, 1);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowseLarge"));
    btnBrowse->setToolTip(tr("Select Directory"));
    btnBrowse->setFixedWidth(btnBrowse->sizeHint().height() + 6);
    large->addWidget(btnBrowse);
    btnFindLarge = new QPushButton(tr("Find"), this);
    btnFindLarge->setObjectName(QStringLiteral("btnFindLarge"));
    large->addWidget(btnFindLarge);
    box->addLayout(large);
    auto* note = new QLabel(tr("Note that all Options - Exclusion apply for this function "
                               "as well. Under Options  - Archives the Find file "
                               "settings apply."),
                            this);
    note->setWordWrap(true);
    box->addWidget(note);

    timerRefreshDiskOverview = new QTimer(this);
    // In milliseconds: one minute, as the text of cbRefresh promises. The timer is not started
    // here but by the check box or by PageShown.
    timerRefreshDiskOverview->setInterval(60000);
    connect(timerRefreshDiskOverview, &QTimer::timeout, this, &DisksPage::RefreshDrives);
    connect(cbRefresh, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            timerRefreshDiskOverview->start();
        else
            timerRefreshDiskOverview->stop();
        BoldChecks();
    });
    connect(cbInternal, &QCheckBox::clicked, this, &DisksPage::RefreshDrives);
    connect(cbIgnoreCD, &QCheckBox::clicked, this, &DisksPage::RefreshDrives);
    connect(btnRefresh, &QPushButton::clicked, this, &DisksPage::RefreshDrives);
    // F5 refreshes, as in other programs that show a list of the machine's things.
    auto* refreshKey = new QAction(this);
    refreshKey->setShortcuts(QKeySequence::Refresh);
    // The key works while the focus is in this page or one of its children, and only because
    // addAction ties the action to the page.
    refreshKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QAction::triggered, this, &DisksPage::RefreshDrives);
    addAction(refreshKey);
    // The callback is set from outside and may be empty; calling an empty std::function would
    // throw.
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (help) help();
    });
    connect(gridDrives->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DisksPage::HeaderClicked);
    connect(gridDrives, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (const Drive* d = DriveAt(row)) ShowInFileManager(d->Name);
    });
    connect(gridDrives, &QWidget::customContextMenuRequested, this, &DisksPage::ContextMenu);
    connect(btnFindLarge, &QPushButton::clicked, this, &DisksPage::FindClick);
    connect(edLarge, &QLineEdit::returnPressed, this, &DisksPage::FindClick);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        QString d =
            QFileDialog::getExistingDirectory(this, tr("Select Directory"), edLarge->text());
        // Cancelling the dialog gives an empty string and leaves the box as it was. A slash is
        // added only where there is none: "/mnt/data" becomes "/mnt/data/", while "/" stays "/".
        if (!d.isEmpty()) edLarge->setText(d.endsWith('/') ? d : d + '/');
    });
    BoldChecks();
}

void DisksPage::BoldChecks() {
    for (QCheckBox* c : {cbInternal, cbRefresh, cbIgnoreCD}) SetBold(c, c->isChecked());
}

// The refresh has to come first, since the folder box takes its text from the shown_ it fills. A
// folder already in the box is kept. Starting a timer that already runs restarts its interval, so
// the next automatic refresh is a full minute away.
void DisksPage::PageShown() {
    RefreshDrives();
    if (cbRefresh->isChecked()) timerRefreshDiskOverview->start();
    if (edLarge->text().isEmpty() && !shown_.empty()) edLarge->setText(Q(shown_.front().Name));
}

void DisksPage::RefreshDrives() {
    BoldChecks();
    // Override cursors form a stack: every way out of this method must reach
    // restoreOverrideCursor(), or the wait cursor stays on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gRefreshing = true;
    // The rows go before the drives they point to by index, so no cell is left with an index into
    // an emptied vector.
    gridDrives->setRowCount(0);
    shown_.clear();
    DriveList& list = GlobalDriveList();
    RefreshDriveList(list, sources);
    for (const Drive& d : list.All()) {
        // The two filters add up. With "Only show hard disks" on, everything but kDriveFixed is
        // dropped, optical drives included, whatever the other box says.
        if (cbIgnoreCD->isChecked() && d.DriveType == kDriveOptical) continue;
        if (cbInternal->isChecked() && d.DriveType != kDriveFixed) continue;
        // A copy is kept, so sorting the page's drives does not reorder the global list.
        shown_.push_back(d);
    }
    // Must be cleared before Fill(), which colours no cell red while the flag is set.
    gRefreshing = false;
    Fill();
    QApplication::restoreOverrideCursor();
}

// Row r shows shown_[r]. The table owns the items given to it and deletes those that setItem
// replaces, so refilling after a sort needs no clearing first.
void DisksPage::Fill() {
    gridDrives->setRowCount(static_cast<int>(shown_.size()));
    for (int r = 0; r < static_cast<int>(shown_.size()); ++r) {
        const Drive& d = shown_[static_cast<size_t>(r)];
        gridDrives->setItem(r, kColTotalBytes, new NumberItem(d.TotalBytes));
        gridDrives->setItem(r, kColFreeBytes, new NumberItem(d.FreeBytes));
        // The shown columns, from kColDrive on.
        QString cells[] = {Q(d.Name),           Q(d.TypeText),    Gb(d.TotalBytes), Gb(d.FreeBytes),
                           Q(d.FileSystemName), Q(d.DisplayName), Q(d.Serial)};
        // Seven texts for columns 2 to 8: a column added to the enum without a text here stops the
        // build instead of reading past the array.
        static_assert(sizeof cells / sizeof cells[0] == kColumnCount - kColDrive);
        for (int c = kColDrive; c < kColumnCount; ++c) {
            auto* it = new QTableWidgetItem(cells[c - kColDrive]);
            if (c == kColCapacity || c == kColFree)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The index into shown_, which DriveAt reads back from the kColDrive cell.
            it->setData(Qt::UserRole, r);
            gridDrives->setItem(r, c, it);
        }
        if (!gRefreshing && LowOnFreeSpace(d)) {
            // The item exists only once the loop above has filled the row, so the colouring has to
            // follow it.
            QTableWidgetItem* f = gridDrives->item(r, kColFree);
            f->setForeground(QColor(Qt::red));
            f->setToolTip(tr("Less than a tenth of the capacity is free."));
        }
    }
    gridDrives->resizeColumnToContents(kColType);
    // Mount points are long: the drive and label columns take their text's width, within
    // bounds.
    for (int c : {kColDrive, kColLabel}) {
        gridDrives->resizeColumnToContents(c);
        // In pixels: a content width of 400 is cut to 220, one of 50 is raised to 90.
        gridDrives->setColumnWidth(c, std::clamp(gridDrives->columnWidth(c), 90, 220));
    }
}

// The pointer leads into shown_ and is valid only until the next refresh or sort; copy what is
// needed beyond that. A row without an item, such as -1, and an index outside the vector both give
// null.
const Drive* DisksPage::DriveAt(int row) const {
    QTableWidgetItem* it = gridDrives->item(row, kColDrive);
    if (!it) return nullptr;
    int i = it->data(Qt::UserRole).toInt();
    return i >= 0 && i < static_cast<int>(shown_.size()) ? &shown_[static_cast<size_t>(i)]
                                                         : nullptr;
}

// Reads the colour that Fill gave the cell instead of testing the drive again, so it tells what
// the grid really shows.
bool DisksPage::FreeIsRed(int row) const {
    QTableWidgetItem* it = gridDrives->item(row, kColFree);
    return it && it->foreground().color() == QColor(Qt::red);
}

// ascending_ starts as false, so the first click sorts upwards. As the direction is shared, a
// click on "Capacity" and then one on "Type" sort by capacity upwards and then by type downwards.
void DisksPage::HeaderClicked(int column) {
    // One direction for all columns, flipped by every click.
    ascending_ = !ascending_;
    sortColumn_ = column;
    // Text keys for the columns without a number; the default case serves the drive column.
    // QString's operator< compares character codes, so "B" comes before "a".
    auto key = [column](const Drive& d) -> QString {
        switch (column) {
        case kColType:
            return Q(d.TypeText);
        case kColFileSystem:
            return Q(d.FileSystemName);
        case kColLabel:
            return Q(d.DisplayName);
        case kColSerial:
            return Q(d.Serial);
        default:
            return Q(d.Name);
        }
    };
    bool asc = ascending_;
    // Being stable, the sort leaves drives with equal keys in their former order. The downward
    // direction swaps the operands instead of negating the result: a negated "less" would be true
    // for equal values, which std::stable_sort does not allow.
    std::stable_sort(shown_.begin(), shown_.end(), [&](const Drive& a, const Drive& b) {
        // Compares bytes, not the shown texts, by which "10.00 GB" would come before "9.00 GB".
        if (column == kColTotalBytes || column == kColCapacity)
            return asc ? a.TotalBytes < b.TotalBytes : a.TotalBytes > b.TotalBytes;
        if (column == kColFreeBytes || column == kColFree)
            return asc ? a.FreeBytes < b.FreeBytes : a.FreeBytes > b.FreeBytes;
        return asc ? key(a) < key(b) : key(b) < key(a);
    });
    // The indices stored in the cells are stale after the sort until the grid is filled again.
    Fill();
}

void DisksPage::ContextMenu(const QPoint& p) {
    // A right click first selects the row under the mouse.
    int row = gridDrives->rowAt(p.y());
    if (row < 0) return;
    gridDrives->selectRow(row);
    const Drive* d = DriveAt(row);
    if (!d) return;
    // Copied because menu.exec() runs its own event loop: the refresh timer can fire while the
    // menu is open and rebuild shown_, leaving d dangling.
    std::string path = d->Name;
    QMenu menu(this);
    QAction* open = menu.addAction(tr("Open drive in file manager"));
    QAction* props = menu.addAction(tr("Properties..."));
    // Gives null when the menu is dismissed, which matches neither action below.
    QAction* chosen = menu.exec(gridDrives->viewport()->mapToGlobal(p));
    if (chosen == open) ShowInFileManager(path);
    if (chosen == props) ShowProperties(path);
}

// The trimmed text is written back, so the box shows exactly what is checked. Either failed check
// shows its message, puts the focus in the box and starts nothing.
void DisksPage::FindClick() {
    QString folder = edLarge->text().trimmed();
    edLarge->setText(folder);
    if (folder.isEmpty()) {
        Ui().Messages->ErrorMsg(Msg::SelectDriveOrFolder);
        edLarge->setFocus();
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        Ui().Messages->ErrorMsg(Msg::FolderNotAccessible);
        edLarge->setFocus();
        return;
    }
    if (findLarge) findLarge(WithTrailingSlash(S(folder)), spinLarge->value());
}

// System information.

SysInfoPanel::SysInfoPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sysPanel"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // In the order of RowIndex, since the loop uses one index for both. QT_TR_NOOP only marks the
    // texts for translation; tr() in the loop translates them.
    const char* captions[kRowCount] = {
        QT_TR_NOOP("Operating System:"), QT_TR_NOOP("Kernel Directory:"),
        QT_TR_NOOP("System Directory:"), QT_TR_NOOP("Internet Cache:"),
        QT_TR_NOOP("Temp Directory:")};
    for (int i = 0; i < kRowCount; ++i) {
        grid->addWidget(new QLabel(tr(captions[i]), this), i, 0);
        auto* v = new ElidedLabel(this);
        v->setObjectName(QStringLiteral("lSys%1").arg(i));
        grid->addWidget(v, i, 1);
        // The buttons start as null and stay so in rows that lack them, which is why SetRow tests
        // both before use.
        Rows[i] = {v, nullptr, nullptr, {}};
        if (i == kRowSystem) continue;
        auto* open = new QPushButton(tr("Open"), this);
        open->setObjectName(QStringLiteral("btnOpen%1").arg(i));
        grid->addWidget(open, i, 2);
        Rows[i].Open = open;
        connect(open, &QPushButton::clicked, this, [this, i] {
            // The folder is read at the time of the click, so the button follows whatever SetRow
            // stored last.
            if (!Rows[i].Folder.empty()) ShowInFileManager(Rows[i].Folder);
        });
        if (i == kRowCache || i == kRowTemp) {
            auto* empty = new QPushButton(tr("Empty"), this);
            // Numbered from 1: row 3 (cache) gets "btnEmpty1" and row 4 (temp) "btnEmpty2".
            empty->setObjectName(QStringLiteral("btnEmpty%1").arg(i - kRowCache + 1));
            grid->addWidget(empty, i, 3);
            Rows[i].Empty = empty;
            connect(empty, &QPushButton::clicked, this, [this, i] { EmptyClick(i); });
        }
    }
    grid->setColumnStretch(1, 1);
    // Only the paths are set here; the rows get their texts when FillSystemPanel is called.
    CacheFolderPath = CacheFolder();
    TempFolderPath = SystemTempFolder();
}

SysInfoPanel::~SysInfoPanel() {
    StopCounter();
}

// The flag is raised before the wait, so that the count can break off early. A QThread must not be
// deleted while it runs, hence wait() before delete. Without a counter this does nothing, so it
// can be called at any time from the panel's thread.
void SysInfoPanel::StopCounter() {
    if (stopCount_) *stopCount_ = true;
    if (counter_) {
        counter_->wait();
        delete counter_;
        counter_ = nullptr;
    }
}

// rowCount() is the first free row: 5 for the first call, then 6 and so on. These rows are not in
// Rows, so FillSystemPanel leaves them alone.
void SysInfoPanel::AddInfoRow(const QString& caption, const QString& value) {
    auto* grid = static_cast<QGridLayout*>(layout());
    int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto* v = new ElidedLabel(this);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->SetFullText(value);
    grid->addWidget(v, row, 1);
}

// Stores the folder for the "Open" button and writes the row's text. An empty path or one that is
// no folder shows "* not available *" and disables the row's buttons. `size` counts only when
// `withSize` is set; other callers pass 0.
void SysInfoPanel::SetRow(int i, const std::string& folder, int64_t size, bool withSize) {
    Row& r = Rows[i];
    r.Folder = folder;
    bool have = !folder.empty() && QFileInfo(Q(folder)).isDir();
    // The two-argument arg() replaces both places in one pass, so a "%2" within a folder name is
    // not taken for the place of the size.
    QString text = !have      ? tr("* not available *")
                   : withSize ? QStringLiteral("%1 - (%2)").arg(Q(folder), Q(SizeText(size)))
                              : Q(folder);
    static_cast<ElidedLabel*>(r.Value)->SetFullText(text);
    if (r.Open) r.Open->setEnabled(have);
    if (r.Empty) r.Empty->setEnabled(have);
}

void SysInfoPanel::FillSystemPanel() {
    static_cast<ElidedLabel*>(Rows[kRowSystem].Value)
        ->SetFullText(QStringLiteral("%1 %2 %3")
                          .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(),
                               QSysInfo::kernelVersion()));
    SetRow(kRowKernelFolder, ProcFolder(), 0, false);
    SetRow(kRowSystemFolder, SysFolder(), 0, false);
    for (int i : {kRowCache, kRowTemp}) {
        const std::string& f = i == kRowCache ? CacheFolderPath : TempFolderPath;
        SetRow(i, f, 0, false);
        // SetRow has just enabled "Open" only if the folder exists, so the button's state serves
        // as that test here.
        if (Rows[i].Open->isEnabled())
            static_cast<ElidedLabel*>(Rows[i].Value)->SetFullText(Q(f) + tr(" - (counting...)"));
    }
    // The sizes of the two folder trees are counted away from the user-interface thread.
    StopCounter();
    // The thread works on its own copies and never touches the panel's members, which belong to
    // the user-interface thread.
    std::string cache = CacheFolderPath, temp = TempFolderPath;
    QPointer<SysInfoPanel> self(this);
    // Each count has a flag of its own, so stopping an old one cannot stop the next. The thread's
    // lambda shares ownership, which keeps the flag alive as long as either side needs it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stopCount_ = stop;
    counter_ = QThread::create([self, cache, temp, stop] {
        // The cache is counted first, then the temp folder; a path the system does not name counts
        // as 0 without a walk.
        int64_t sizes[2] = {cache.empty() ? 0 : FolderSize(cache, true, stop.get()),
                            temp.empty() ? 0 : FolderSize(temp, true, stop.get())};
        if (*stop) return; // the panel is going or counts again
        // Widgets may only be touched on the user-interface thread, so the sizes are queued to it.
        // The receiver is qApp, not the panel, because the panel may be gone when the call is
        // delivered; the check of `self` covers that case.
        QMetaObject::invokeMethod(
            qApp,
            [self, cache, temp, s0 = sizes[0], s1 = sizes[1]] {
                if (!self) return;
                self->SetRow(kRowCache, cache, s0, true);
                self->SetRow(kRowTemp, temp, s1, true);
            },
            Qt::QueuedConnection);
    });
    counter_->start();
}

void SysInfoPanel::EmptyClick(int row) {
    // A copy, as the lambda for the run thread outlives this call.
    const std::string folder = row == kRowCache ? CacheFolderPath : TempFolderPath;
    if (folder.empty()) return;
    if (!Ui().Messages->YesNo("Delete all files in: \n" + folder)) return;
    // The cache loses all its files, the temp folder only those older than a day; the deleting
    // runs on the run thread, beside the window.
    bool cache = row == kRowCache;
    // Times are counted in days here, so taking off 1.0 gives the same time yesterday. It is fixed
    // at the moment of the click, not when the deleting gets to a file.
    double limit = NowDateTime() - 1.0;
    // FillSystemPanel is handed along as the follow-up; it checks the folders anew and starts
    // another count, replacing the sizes shown before the deletion.
    RunThread::Instance().Start(
        [folder, cache, limit] {
            EmptyResult r =
                cache ? EmptyFolder(folder, false, 0) : EmptyFolder(folder, true, limit);
            Ui().Messages->InfoText(
                FormatMessage(Msg::DeletedFilesAndSize, {CountText(r.Count), SizeText(r.Size)}));
        },
        this, [this] { FillSystemPanel(); });
}

} // namespace skr

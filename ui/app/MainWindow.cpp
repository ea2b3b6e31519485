#include "ui/app/MainWindow.h"

#include "results/ResultList.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/MountTable.h"
#include "base/NumberTexts.h"
#include "base/RegexPattern.h"
#include "base/TextSlots.h"
#include "disks/DriveList.h"
#include "disks/LargestFiles.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "results/CellTexts.h"
#include "search/SearchOperation.h"
#include "settings/MainSettings.h"
#include "settings/Options.h"
#include "settings/ParameterSets.h"
#include "settings/SearchChecks.h"
#include "settings/SearchContext.h"
#include "textsearch/TextSearch.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QueuedViews.h"
#include "ui/adapters/RunThread.h"
#include "ui/app/SplashScreen.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/DuplicateNote.h"
#include "ui/dialogs/TextOptionsDialog.h"
#include "ui/pages/DisksPage.h"
#include "ui/pages/DuplicateSetSearchPage.h"
#include "ui/pages/ExtendedSearchPage.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/pages/SimpleSearchPage.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QSysInfo>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>
#include <chrono>
#include <cstring>
#include <unistd.h>

namespace skr {

namespace {
MainWindow* gMain = nullptr;

// The criteria records the current search reads: they live until the next search starts.
std::unique_ptr<SimpleCriteria> gRunSimple;
std::unique_ptr<ExtendedCriteria> gRunExtended;
std::unique_ptr<DuplicateSetCriteria> gRunDupSet;

const char* kPageNames[] = {"pgEasy", "pgExtended", "pgList", "pgOptions", "pgDupSet", "pgDisks"};

// The locale's number separators and date form for the texts of the core. The core formats
// the date from year, month and day (and the time from hour, minute, second) with a printf
// format, so the locale's order is written with positional arguments; month and day names
// become numbers.
std::string PositionalFormat(const QString& qtFormat, const char* letters) {
    std::string in = S(qtFormat), out;
    bool used[3] = {};
    for (size_t i = 0; i < in.size();) {
        char c = in[i];
        const char* at = std::strchr(letters, c);
        if (c != 0 && at) {
            size_t n = 1;
            while (i + n < in.size() && in[i + n] == c) ++n;
            int arg = static_cast<int>(at - letters) + 1;
            if (arg > 3) arg -= 3; // second letter of a pair (h for H)
            used[arg - 1] = true;
            bool year = letters[0] == 'y' && arg == 1;
            out += "%" + std::to_string(arg) + (year ? "$04d" : n >= 2 ? "$02d" : "$d");
            i += n;
        } else if (c == '\'') {
            size_t j = in.find('\'', i + 1);
            out += in.substr(i + 1, (j == std::string::npos ? in.size() : j) - i - 1);
            i = j == std::string::npos ? in.size() : j + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            ++i; // am/pm, zone and other letters are left out
        } else {
            out += c == '%' ? std::string("%%") : std::string(1, c);
            ++i;
        }
    }
    // Every argument must be referenced for positional arguments to be well-defined.
    if (!used[0] || !used[1] || !used[2]) return {};
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void ApplyLocale() {
    QLocale loc;
    QString g = loc.groupSeparator();
    QString d = loc.decimalPoint();
    SetNumberSeparators(S(g), d.isEmpty() ? '.' : S(d)[0]);
    // A form with month names (such as the C locale's) keeps the core's numeric ISO form.
    QString dateForm = loc.dateFormat(QLocale::ShortFormat);
    if (dateForm.contains(QStringLiteral("MMM"))) return;
    std::string date = PositionalFormat(dateForm, "yMd");
    std::string time = PositionalFormat(loc.timeFormat(QLocale::LongFormat), "Hms"
                                                                             "h");
    if (!date.empty() && !time.empty()) SetModifiedFormat(date, time);
}

// The volumes offered as folders of a page that has no stored state.
std::vector<std::string> ReadableVolumes() {
    std::vector<std::string> out;
    for (const auto& m : ReadMountTable()) {
        if (IsPseudoFileSystem(m.FsType)) continue;
        const std::string& mp = m.MountPoint;
        if (mp.rfind("/proc/", 0) == 0 || mp.rfind("/sys/", 0) == 0 || mp.rfind("/dev/", 0) == 0 ||
            mp.rfind("/run/", 0) == 0)
            continue;
        if (access(mp.c_str(), R_OK | X_OK) != 0) continue;
        if (std::find(out.begin(), out.end(), mp) == out.end()) out.push_back(mp);
    }
    if (out.empty()) out.push_back("/");
    return out;
}

double Now() {
    return NowDateTime();
}
} // namespace

MainWindow* CurrentMainWindow() {
    return gMain;
}

MainWindow::MainWindow(const QStringList& args, ProgressView* progress)
    : coreView_(std::make_unique<QueuedMainView>(this, this, this)), args_(args),
      progress_(progress) {
    gMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Seekraft 5.0"));
    setWindowIcon(QIcon(ProgramPicture(64)));
    ApplyLocale();

    // Settings, record store, options and list options.
    SetSettings(ReadMainSettings());
    RemoveLeftoverTempFiles(); // of runs that a crash or a kill ended
    SettingsStore& store = OpenSettingsStore(Settings().dataFolder);
    LoadOptions(store);
    ListOptions() = LoadListOptions(store);
    pages_ = std::make_unique<PageStates>(store);
    params_ = std::make_unique<ParameterSets>(Settings().dataFolder);
    // The drive list (for the folder picker and the grouping of multi-threaded searches) and
    // the volumes offered to pages without a stored state: the slow step the splash covers.
    RefreshDriveList(GlobalDriveList());
    pages_->DefaultFolders = ReadableVolumes();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(3, 3, 3, 3);
    BuildLeftPanel(central);
    right_ = new QStackedWidget(central);
    startScreen_ = BuildStartScreen();
    right_->addWidget(startScreen_);

    pager_ = new QTabWidget(right_);
    pager_->setObjectName(QStringLiteral("pager"));
    pager_->setDocumentMode(true); // no frame: the pages keep its room
    simplePage_ = new SimpleSearchPage(pager_);
    extPage_ = new ExtendedSearchPage(pager_);
    listPage_ = new FoundFilesPage(pager_);
    optionsPage_ = new OptionsPage(pager_);
    dupSetPage_ = new DuplicateSetSearchPage(pager_);
    disksPage_ = new DisksPage(pager_);
    pageWidgets_[pgSimple] = simplePage_;
    pageWidgets_[pgExtended] = extPage_;
    pageWidgets_[pgList] = listPage_;
    pageWidgets_[pgOptions] = optionsPage_;
    pageWidgets_[pgDupSet] = dupSetPage_;
    pageWidgets_[pgDisks] = disksPage_;
    optionsPage_->ShowRecord();
    optionsPage_->trayChanged = [this] { UpdateTray(); };
    const char* captions[] = {QT_TR_NOOP("Search Parameters"), QT_TR_NOOP("Ext.Parameters"),
                              QT_TR_NOOP("Found Files"),       QT_TR_NOOP("Options"),
                              QT_TR_NOOP("Dup.Files by Set"),  QT_TR_NOOP("Disks Overview")};
    for (int i = 0; i < kPages; ++i) pager_->addTab(pageWidgets_[i], tr(captions[i]));
    auto* closeBtn = new QToolButton(pager_);
    closeBtn->setObjectName(QStringLiteral("btnClosePages"));
    closeBtn->setText(QStringLiteral("X"));
    closeBtn->setToolTip(tr("Close"));
    closeBtn->setAutoRaise(true);
    pager_->setCornerWidget(closeBtn, Qt::TopRightCorner);
    connect(closeBtn, &QToolButton::clicked, this, [this] {
        if (ActivePage() == pgOptions) {
            pager_->setTabVisible(pgOptions, false);
            bool any = false;
            for (int i = 0; i < kPages; ++i) any = any || pager_->isTabVisible(i);
            if (!any) ClosePages();
        } else {
            ClosePages();
        }
    });
    right_->addWidget(pager_);
    row->addWidget(right_, 1);
    setCentralWidget(central);
    connect(pager_, &QTabWidget::currentChanged, this, &MainWindow::PageChanged);
    connect(simplePage_, &SimpleSearchPage::SearchClicked, this, [this] { StartSearch(true); });
    connect(simplePage_, &SimpleSearchPage::ChangeTextClicked, this, [this] { ChangeText(true); });
    connect(extPage_, &ExtendedSearchPage::SearchClicked, this, [this] { StartSearch(false); });
    connect(extPage_, &ExtendedSearchPage::ChangeTextClicked, this, [this] { ChangeText(false); });
    connect(extPage_, &ExtendedSearchPage::SaveSetClicked, this, &MainWindow::SaveParamSet);
    connect(extPage_, &ExtendedSearchPage::LoadSetClicked, this, &MainWindow::LoadParamSet);
    connect(extPage_, &ExtendedSearchPage::DeleteSetClicked, this, &MainWindow::DeleteParamSet);
    connect(extPage_, &ExtendedSearchPage::RestoreDefaultsClicked, this,
            &MainWindow::RestoreExtendedDefaults);
    connect(dupSetPage_, &DuplicateSetSearchPage::SearchClicked, this, &MainWindow::StartSetSearch);
    disksPage_->findLarge = [this](const std::string& folder, int count) {
        StartLargeSearch(folder, count);
    };
    disksPage_->help = [this] { OpenHelp(QStringLiteral("disks")); };
    listPage_->OnHelp = [this] { OpenHelp(); };

    // Escape: back to the start screen from a page, else closes the window.
    auto* esc = new QAction(this);
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    esc->setShortcutContext(Qt::WindowShortcut);
    connect(esc, &QAction::triggered, this, [this] {
        if (PagerShown())
            ClosePages();
        else
            close();
    });
    addAction(esc);

    // Help menu.
    helpMenu_ = new QMenu(this);
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));
    auto* content = helpMenu_->addAction(tr("Content"));
    content->setObjectName(QStringLiteral("Content1"));
    content->setShortcut(QKeySequence(Qt::Key_F1));
    content->setShortcutContext(Qt::WindowShortcut);
    addAction(content);
    connect(content, &QAction::triggered, this, [this] { OpenHelp(); });
    auto* about = helpMenu_->addAction(tr("About Seekraft..."));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, [this] { AboutDialog::ShowAbout(this); });
    auto* data = helpMenu_->addAction(tr("Open Data Folder in File Manager"));
    data->setObjectName(QStringLiteral("OpenDataPath1"));
    connect(data, &QAction::triggered, this, &MainWindow::OpenDataFolder);

    // Tray icon, where the desktop has a tray.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(windowIcon(), this);
        tray_->setToolTip(QStringLiteral("Seekraft"));
        auto* trayMenu = new QMenu(this);
        auto* show = trayMenu->addAction(tr("Show"));
        connect(show, &QAction::triggered, this, &MainWindow::TrayShow);
        tray_->setContextMenu(trayMenu);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) { TrayActivated(int(r)); });
    }
    UpdateTray();

    progress_->OnMainWindow = [this](ListKind) {
        ShowMainWindow();
        OpenKind();
    };
    progress_->MinimizeToTray = [this] {
        return tray_ && tray_->isVisible() && Options().MinimizeToTray;
    };
    progress_->OnClosed = [this] {
        if (!shutDown_) ShowMainWindow();
    };

    PlaceOnScreen();
    right_->setCurrentWidget(startScreen_);
}

namespace {
constexpr QSize kMinimumSize(652, 492);
constexpr QSize kInitialSize(945, 595);
} // namespace

void MainWindow::PlaceOnScreen() {
    // Where the window was left, else the initial size centred on the screen.
    WindowPlacementRecord saved{};
    SettingsStore* store = Store();
    bool known =
        store && store->Read(kWindowPlacementRecord, saved) && saved.Width > 0 && saved.Height > 0;
    QScreen* screen = known ? QGuiApplication::screenAt(
                                  QPoint(saved.X + saved.Width / 2, saved.Y + saved.Height / 2))
                            : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kInitialSize);
    QRect client(QPoint(0, 0), known ? QSize(saved.Width, saved.Height) : kInitialSize);
    client.moveCenter(area.center());
    if (known) client.moveTopLeft(QPoint(saved.X, saved.Y));
    // Before the first show the desktop's frame is not known: room for a title bar is kept.
    int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    FitToScreen(client, area, QMargins(0, title, 0, 0));
    if (known && saved.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::FitToScreen(QRect client, const QRect& area, const QMargins& frame) {
    // The whole frame lies inside the screen's available area: a screen smaller than the
    // minimum size (or a large scale factor) lowers the minimum to what fits.
    QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    setMinimumSize(kMinimumSize.boundedTo(room));
    client.setSize(client.size().boundedTo(room).expandedTo(minimumSize()));
    QRect inner = area - frame;
    client.moveLeft(std::clamp(client.left(), inner.left(), inner.right() - client.width() + 1));
    client.moveTop(std::clamp(client.top(), inner.top(), inner.bottom() - client.height() + 1));
    setGeometry(client);
}

void MainWindow::SavePlacement() {
    SettingsStore* store = Store();
    if (!store) return;
    bool maximized = isMaximized() || isFullScreen();
    QRect g = maximized ? normalGeometry() : geometry();
    WindowPlacementRecord rec{g.x(), g.y(), g.width(), g.height(), uint8_t(maximized ? 1 : 0)};
    store->Write(kWindowPlacementRecord, rec);
}

MainWindow::~MainWindow() {
    if (gMain == this) gMain = nullptr;
    // The progress view outlives this window: it must not call back into it.
    progress_->OnMainWindow = nullptr;
    progress_->OnClosed = nullptr;
    progress_->MinimizeToTray = nullptr;
    if (ProgressWindow* w = progress_->Window()) {
        w->OnMainWindow = nullptr;
        w->MinimizeToTray = nullptr;
    }
}

void MainWindow::BuildLeftPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("leftPanel"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 4, 0);
    modeGroup_ = new QButtonGroup(this);
    modeGroup_->setExclusive(true);
    struct Def {
        std::optional<ListKind> kind; // none: "O&ptions"
        const char* name;
        const char* text;
    };
    const Def defs[] = {{ListKind::Files, "mainBtnSearch", QT_TR_NOOP("&Search Files")},
                        {ListKind::Text, "mainBtnText", QT_TR_NOOP("Search &Text")},
                        {ListKind::Duplicates, "mainBtnSame", QT_TR_NOOP("Find &Duplicate Files")},
                        {ListKind::Disks, "mainBtnDisk", QT_TR_NOOP("Disks &Overview")},
                        {std::nullopt, "mainBtnOptions", QT_TR_NOOP("O&ptions")}};
    for (const auto& d : defs) {
        auto* b = new QPushButton(tr(d.text), panel);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setCheckable(true);
        b->setMinimumHeight(44);
        // The group's ids: the kind's number, 0 for "O&ptions".
        modeGroup_->addButton(b, d.kind ? static_cast<int>(*d.kind) : 0);
        (d.kind ? modeButtons_[static_cast<int>(*d.kind)] : optionsButton_) = b;
        box->addWidget(b);
        std::optional<ListKind> kind = d.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] {
            if (kind)
                ModeButton(*kind);
            else
                OptionsButton();
        });
    }
    // "Find Duplicate Files" also offers both duplicate functions on a right click.
    sameMenu_ = new QMenu(this);
    auto* within = sameMenu_->addAction(tr("Within drives && folders"));
    connect(within, &QAction::triggered, this, [this] { ModeButton(ListKind::Duplicates); });
    auto* against = sameMenu_->addAction(tr("Against another set of folders"));
    connect(against, &QAction::triggered, this, [this] { ModeButton(ListKind::DuplicateSet); });
    QPushButton* same = ButtonOf(ListKind::Duplicates);
    same->setContextMenuPolicy(Qt::CustomContextMenu);
    same->setToolTip(QStringLiteral(
        "Right-click: duplicates within drives & folders, or against another set of folders"));
    connect(same, &QWidget::customContextMenuRequested, this,
            [this, same](const QPoint& p) { sameMenu_->popup(same->mapToGlobal(p)); });
    box->addStretch();
    auto* help = new QPushButton(tr("&Help"), panel);
    help->setObjectName(QStringLiteral("mainBtnHelp"));
    help->setMinimumHeight(36);
    connect(help, &QPushButton::clicked, this, [this] { helpMenu_->popup(QCursor::pos()); });
    box->addWidget(help);
    // As wide as its widest caption, so that the pages keep the room of a small window.
    int widest = 120;
    for (auto* b : panel->findChildren<QPushButton*>())
        widest = std::max(widest, b->sizeHint().width() + 8);
    panel->setFixedWidth(widest + box->contentsMargins().right());
    parent->layout()->addWidget(panel);
}

QWidget* MainWindow::BuildStartScreen() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("startScreen"));
    w->setFocusPolicy(Qt::ClickFocus); // holds the focus while it has nothing else to focus
    auto* box = new QVBoxLayout(w);
    auto* title = new QLabel(tr("System Information"), w);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title->setFont(f);
    box->addWidget(title);
    sysPanel_ = new SysInfoPanel(w);
    box->addWidget(sysPanel_);
    sysPanel_->AddInfoRow(tr("Work Directory:"), Q(WorkFolder()));
    sysPanel_->AddInfoRow(tr("Data Directory:"), Q(Settings().dataFolder));
    box->addStretch();
    auto* pic = new QLabel(w);
    pic->setObjectName(QStringLiteral("startPicture"));
    pic->setPixmap(ProgramPicture(160));
    pic->setAlignment(Qt::AlignCenter);
    pic->setToolTip(tr("Double-click: About Seekraft"));
    pic->installEventFilter(this);
    picture_ = pic;
    box->addWidget(pic, 0, Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("Seekraft 5.0"), w);
    name->setAlignment(Qt::AlignCenter);
    box->addWidget(name);
    box->addStretch();
    sysPanel_->FillSystemPanel();
    return w;
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    if (o == picture_ && e->type() == QEvent::MouseButtonDblClick) {
        AboutDialog::ShowAbout(this);
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

bool MainWindow::PagerShown() const {
    return right_->currentWidget() == pager_;
}

bool MainWindow::TabShown(Page p) const {
    return pager_->isTabVisible(p);
}

MainWindow::Page MainWindow::ActivePage() const {
    return static_cast<Page>(pager_->currentIndex());
}

QAbstractButton* MainWindow::ModeButtonOf(ListKind kind) const {
    return ButtonOf(kind);
}

QPushButton* MainWindow::ButtonOf(ListKind kind) const {
    return kind <= ListKind::Disks ? modeButtons_[static_cast<int>(kind)] : nullptr;
}

bool MainWindow::HasResult() const {
    // The list the page shows: a duplicate search's own list, not its found list.
    return CurrentSearch() && listPage_->HasList();
}

void MainWindow::ShowTabs(std::initializer_list<Page> shown) {
    right_->setCurrentWidget(pager_);
    // Hiding the current tab moves the pager to another one: that is no visit of a page.
    QSignalBlocker block(pager_);
    for (int i = 0; i < kPages; ++i) {
        bool on = std::find(shown.begin(), shown.end(), static_cast<Page>(i)) != shown.end();
        if (i == pgList) on = HasResult();
        pager_->setTabVisible(i, on);
    }
}

void MainWindow::ActivatePage(Page p) {
    if (pager_->currentIndex() == p)
        PageChanged(p); // shown again: load it as a change would
    else
        pager_->setCurrentIndex(p);
}

void MainWindow::SyncWidgets() {
    if (!OnSearchPages()) return;
    if (pages_->SimpleShown()) simplePage_->Store(pages_->Simple);
    if (pages_->ExtendedShown()) extPage_->Store(pages_->Extended);
}

void MainWindow::LoadSimple() {
    if (!OnSearchPages()) return;
    SyncWidgets();
    pages_->LoadSimpleCriteria(*kind_);
    simplePage_->Load(pages_->Simple, *kind_);
}

void MainWindow::SaveSimple() {
    if (!OnSearchPages() || !pages_->SimpleShown()) return;
    simplePage_->Store(pages_->Simple);
    pages_->SaveSimpleCriteria(*kind_);
    // The stored name joined the drop-down.
    simplePage_->LoadHistory(pages_->Simple);
}

void MainWindow::LoadExtended() {
    if (!OnSearchPages()) return;
    SyncWidgets();
    pages_->LoadExtendedCriteria(*kind_, Now());
    extPage_->Load(pages_->Extended, *kind_);
    params_->ReadParamNames();
    ShowParamNames();
}

void MainWindow::SaveExtended() {
    if (!OnSearchPages() || !pages_->ExtendedShown()) return;
    extPage_->Store(pages_->Extended);
    pages_->SaveExtendedCriteria(*kind_, true);
}

void MainWindow::ShowParamNames() {
    extPage_->ShowNames(params_->Names(), params_->Text);
}

void MainWindow::PageChanged(int index) {
    int last = lastPage_;
    lastPage_ = index;
    if (last == index) {
        // Shown again (a mode button on the open page): read it as a first visit would.
    } else if (last == pgSimple) {
        SaveSimple();
    } else if (last == pgExtended) {
        SaveExtended();
    } else if (last == pgDisks) {
        disksPage_->timerRefreshDiskOverview->stop();
    }
    if (index == pgSimple) {
        LoadSimple();
    } else if (index == pgExtended) {
        LoadExtended();
    } else if (index == pgDupSet) {
        if (kind_ == ListKind::DuplicateSet) dupSetPage_->Load(pages_->DupSet);
    } else if (index == pgDisks) {
        disksPage_->PageShown();
    } else if (index == pgOptions) {
        optionsPage_->ShowRecord();
    } else if (index == pgList) {
        // The page is arranged for its list and the progress window goes.
        if (kind_ && listPage_->List()) listPage_->PrepareView(true);
    }
    UpdateSearchKey();
}

void MainWindow::UpdateSearchKey() {
    // "&Search Files" and a page's "&Search" share Alt+S: while a page with "&Search" is shown,
    // the key starts its search.
    QPushButton* files = ButtonOf(ListKind::Files);
    if (!files) return;
    Page p = ActivePage();
    bool pageSearch = PagerShown() && (p == pgSimple || p == pgExtended || p == pgDupSet);
    files->setShortcut(pageSearch ? QKeySequence() : QKeySequence::mnemonic(files->text()));
}

void MainWindow::ChangeKind(ListKind kind) {
    if (kind_ != kind) pages_->KindChanged();
    kind_ = kind;
}

void MainWindow::ModeButton(ListKind kind) {
    LeavePage();
    if (HasSearchPages(kind)) {
        ChangeKind(kind);
        OpenKind();
    } else if (kind == ListKind::DuplicateSet) {
        ChangeKind(kind);
        pages_->LoadDupSetPar();
        OpenKind();
    } else if (kind == ListKind::Disks) {
        ChangeKind(kind);
        OpenKind();
    }
    ListKind pressed = kind == ListKind::DuplicateSet ? ListKind::Duplicates : kind;
    if (QPushButton* b = ButtonOf(pressed)) b->setChecked(true);
    // "Search &Text" asks for the text at once, on the page it opened.
    if (kind == ListKind::Text) ChangeText(ActivePage() == pgSimple);
}

void MainWindow::OptionsButton() {
    LeavePage();
    ShowTabs({pgOptions});
    ActivatePage(pgOptions);
    if (optionsButton_) optionsButton_->setChecked(true);
}

void MainWindow::OpenKind() {
    if (kind_ == ListKind::DuplicateSet) {
        ShowTabs({pgDupSet});
        ActivatePage(pgDupSet);
        if (QPushButton* b = ButtonOf(ListKind::Duplicates)) b->setChecked(true);
        return;
    }
    if (kind_ == ListKind::Disks || kind_ == ListKind::LargestFiles) {
        ShowTabs({pgDisks});
        ActivatePage(pgDisks);
        if (QPushButton* b = ButtonOf(ListKind::Disks)) b->setChecked(true);
        return;
    }
    if (!OnSearchPages()) return;
    ShowTabs({pgSimple, pgExtended});
    Page active = pages_->ReadActivePage(*kind_) == "pgExtended" ? pgExtended : pgSimple;
    ActivatePage(active);
    if (QPushButton* b = ButtonOf(*kind_)) b->setChecked(true);
}

void MainWindow::LeavePage() {
    if (!kind_) return;
    if (OnSearchPages()) {
        SaveSimple();
        SaveExtended();
        if (PagerShown()) pages_->SaveActivePage(*kind_, kPageNames[ActivePage()]);
    } else if (kind_ == ListKind::DuplicateSet && pages_) {
        dupSetPage_->Store(pages_->DupSet);
    }
}

void MainWindow::ClosePages() {
    LeavePage();
    disksPage_->timerRefreshDiskOverview->stop();
    right_->setCurrentWidget(startScreen_);
    // The focus leaves the hidden pages, so that the next key (Escape) reaches this window.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible() || pager_->isAncestorOf(focus)) startScreen_->setFocus();
    // No mode is pressed on the start screen.
    modeGroup_->setExclusive(false);
    for (auto* b : modeGroup_->buttons()) b->setChecked(false);
    modeGroup_->setExclusive(true);
    UpdateSearchKey();
}

void MainWindow::EvaluateCommandLine() {
    if (commandLineDone_) return;
    commandLineDone_ = true;
    if (args_.isEmpty()) return;
    QString sw = args_[0].toLower();
    ListKind kind;
    if (sw == QLatin1String("/search") || sw == QLatin1String("--search"))
        kind = ListKind::Files;
    else if (sw == QLatin1String("/text") || sw == QLatin1String("--text"))
        kind = ListKind::Text;
    else if (sw == QLatin1String("/duplicate") || sw == QLatin1String("--duplicate"))
        kind = ListKind::Duplicates;
    else
        return;
    QFileInfo folder(args_.value(1));
    if (args_.size() < 2 || args_[1].isEmpty() || !folder.isDir()) {
        Ui().Messages->ErrorMsg(Msg::CannotSearchFolder);
        return;
    }
    QString path = QDir::cleanPath(folder.absoluteFilePath());
    LeavePage();
    ChangeKind(kind);
    OpenKind();
    ActivatePage(pgSimple);
    simplePage_->AddFolder(path, true);
    simplePage_->CheckOnly(path);
    SaveSimple();
    ButtonOf(kind)->setChecked(true);
    if (!searchAfterCommandLine_) {
        // As its mode button does, "/text" asks for the text.
        if (kind == ListKind::Text) ChangeText(true);
        return;
    }
    if (kind == ListKind::Text) {
        // The test aid's text, through the dialog's own checks, without showing it.
        TextOptionsDialog dialog(pages_->Simple.Text, this, pages_->Simple.TextRegex);
        dialog.edText->setText(*searchAfterCommandLine_);
        if (!dialog.OkClick()) return;
        TakeText(dialog.Result(), dialog.RegexResult());
    }
    StartSearch(true);
}

IMainView* MainWindow::CoreView() const {
    return coreView_.get();
}

bool MainWindow::CanStartRun() const {
    // Until the last run's thread is free (it may still be handing back after "Main Window").
    return !RunThread::Instance().Busy();
}

void MainWindow::FreePrevious() {
    // The previous search and its list go first; then the criteria are copied for the new one.
    listPage_->SetList(nullptr, std::nullopt);
    pager_->setTabVisible(pgList, false);
    FreeCurrentSearch();
}

void MainWindow::RunSearch(std::unique_ptr<SearchOperation> op) {
    SearchOperation* f = op.get();
    SetCurrentSearch(std::move(op));
    // The search runs on the run thread, which also serves what the coordinator of a
    // multi-threaded run hands over, until the run is over; the window shows what it reports.
    RunThread::Instance().Start(
        [f] {
            f->Go();
            RunThread::Instance().ServeUntil([f] { return f->RunEnded(); });
        },
        this, [] {}, &StopCurrentSearch);
}

void MainWindow::StartSearch(bool fromSimple) {
    if (!OnSearchPages() || !CanStartRun()) return;
    SyncWidgets();
    pages_->SaveActivePage(*kind_, fromSimple ? "pgEasy" : "pgExtended");
    SaveSimple();
    SaveExtended();
    // The page's own record, also when the other page was never shown in this kind.
    if (fromSimple && !pages_->SimpleShown()) return;
    if (!fromSimple && !pages_->ExtendedShown()) return;
    auto lists = std::make_unique<WalkListSet>();
    MakeWalkLists(fromSimple, pages_->SimpleRec, pages_->ExtendedRec, Tuning().OptimizeSearchList,
                  *lists);
    if (fromSimple) {
        if (std::optional<Msg> m = CheckSimplePage(pages_->SimpleRec, *kind_)) {
            Ui().Messages->ErrorMsg(*m);
            return;
        }
    } else {
        std::string problems = CheckExtendedPage(pages_->ExtendedRec, *lists, *kind_, Options(),
                                                 pages_->Extended.MasksAreRegex);
        if (!problems.empty()) {
            Ui().Messages->ErrorText(problems);
            return;
        }
    }
    FreePrevious();
    gRunSimple = std::make_unique<SimpleCriteria>(pages_->SimpleRec);
    gRunExtended = std::make_unique<ExtendedCriteria>(pages_->ExtendedRec);
    WalkLists() = *lists;
    // "Regular expression" beside the masks: the masks choose the names as such.
    std::shared_ptr<RegexList> nameRegexes;
    if (!fromSimple && pages_->Extended.MasksAreRegex) {
        nameRegexes = std::make_shared<RegexList>();
        for (const auto& m : SlotList(gRunExtended->Masks)) nameRegexes->Add(m, false);
        std::memset(gRunExtended->Masks, 0, sizeof gRunExtended->Masks);
    }
    std::unique_ptr<SearchOperation> op;
    if (kind_ == ListKind::Files) {
        op = std::make_unique<FileSearch>(fromSimple, gRunExtended.get(), gRunSimple.get());
    } else if (kind_ == ListKind::Text) {
        auto text = std::make_unique<TextSearch>(fromSimple, gRunExtended.get(), gRunSimple.get());
        text->SetRegex(fromSimple ? pages_->Simple.TextRegex : pages_->Extended.TextRegex);
        op = std::move(text);
    } else {
        op = std::make_unique<DuplicateSearch>(fromSimple, gRunExtended.get(), gRunSimple.get());
    }
    op->NameRegexes = std::move(nameRegexes);
    RunSearch(std::move(op));
}

void MainWindow::StartSetSearch() {
    if (!CanStartRun()) return;
    dupSetPage_->Store(pages_->DupSet);
    pages_->SaveDupSetPar();
    // "Same Content" may have been turned on by the save.
    dupSetPage_->Load(pages_->DupSet);
    std::string problems = CheckDupSetPage(pages_->DupSetRec);
    if (!problems.empty()) {
        Ui().Messages->ErrorText(problems);
        return;
    }
    FreePrevious();
    gRunDupSet = std::make_unique<DuplicateSetCriteria>(pages_->DupSetRec);
    RunSearch(std::make_unique<DuplicateSetSearch>(*gRunDupSet));
}

void MainWindow::StartLargeSearch(const std::string& folder, int count) {
    if (!CanStartRun()) return;
    ChangeKind(ListKind::LargestFiles);
    FreePrevious();
    gRunSimple = std::make_unique<SimpleCriteria>(LargeFilesCriteria(folder));
    gRunExtended = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    MakeWalkLists(true, *gRunSimple, *gRunExtended, Tuning().OptimizeSearchList, WalkLists());
    RunSearch(std::make_unique<LargestFiles>(count, *gRunSimple));
}

void MainWindow::ChangeText(bool fromSimple) {
    if (kind_ != ListKind::Text) return;
    SyncWidgets();
    TextSearchBlock block = fromSimple ? pages_->Simple.Text : pages_->Extended.Text;
    bool regex = fromSimple ? pages_->Simple.TextRegex : pages_->Extended.TextRegex;
    if (TextOptionsDialog::Edit(block, regex, this)) TakeText(block, regex);
}

void MainWindow::TakeText(const TextSearchBlock& block, bool regex) {
    pages_->SetSearchText(*kind_, block, regex);
    simplePage_->ShowText(block);
    extPage_->ShowText(block);
}

void MainWindow::SaveParamSet() {
    SyncWidgets();
    params_->Text = S(extPage_->SetName());
    if (!kind_) return; // the page is shown only for a kind
    ParamResult r = params_->SaveParamSet(*pages_, *kind_);
    ShowParamNames();
    if (r == ParamResult::EmptyName) extPage_->edParName->setFocus();
}

void MainWindow::LoadParamSet() {
    SyncWidgets();
    params_->Text = S(extPage_->SetName());
    if (!kind_) return; // the page is shown only for a kind
    ParamResult r = params_->LoadParamSet(*pages_, *kind_, Now());
    if (r == ParamResult::Ok) extPage_->Load(pages_->Extended, *kind_);
    ShowParamNames();
    if (r == ParamResult::EmptyName) extPage_->edParName->setFocus();
}

void MainWindow::DeleteParamSet() {
    params_->Text = S(extPage_->SetName());
    ParamResult r = params_->DeleteParamSet();
    ShowParamNames();
    if (r == ParamResult::EmptyName) extPage_->edParName->setFocus();
}

void MainWindow::RestoreExtendedDefaults() {
    if (!OnSearchPages()) return;
    pages_->RestoreExtendedDefaults(*kind_, Now());
    extPage_->Load(pages_->Extended, *kind_);
}

// IMainView.

void MainWindow::ShowMainWindow() {
    if (shutDown_) return; // a run that ends after the window closed
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::HideMainWindow() {
    hide();
}

void MainWindow::HideFoundTab() {
    pager_->setTabVisible(pgList, false);
}

void MainWindow::ShowFoundPage() {
    if (shutDown_) return;
    SearchOperation* op = CurrentSearch();
    // The list the search gave to its result list handler (a duplicate search gives its
    // duplicate list), else its found list.
    RecordList* list = op ? op->Handed.Records : nullptr;
    if (!list && op) list = op->Records.get();
    listPage_->SetList(list, op ? std::optional<ListKind>(op->Kind) : std::nullopt);
    // What the search knows about its list (a text search's line rows) goes with it.
    if (op && listPage_->List()) {
        listPage_->List()->TextLineRows = op->Handed.TextLineRows;
        listPage_->List()->SetIdentities(op->Handed.Identities);
    }
    right_->setCurrentWidget(pager_);
    pager_->setTabVisible(pgList, HasResult());
    ActivatePage(pgList);
}

void MainWindow::SetFoundLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lFoundFiles"), Q(text));
}
void MainWindow::SetDupFilesLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lDupFiles"), Q(text));
}
void MainWindow::SetDupGroupsLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lDupGroups"), Q(text));
}
void MainWindow::SetDupSizeLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lDupSize"), Q(text));
}
void MainWindow::SetSizeLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lTotalSize"), Q(text));
}
void MainWindow::SetDeletedLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lDelFiles"), Q(text));
}
void MainWindow::SetDeletedSizeLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lDelSize"), Q(text));
}
void MainWindow::SetSelectedLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lSelFiles"), Q(text));
}
void MainWindow::SetFoundTextLabel(const std::string& text) {
    listPage_->SetLabel(QStringLiteral("lFoundText"), Q(text));
}
void MainWindow::SetStatus(int panel, const std::string& text) {
    listPage_->SetStatus(panel, UiText(text));
}

void MainWindow::ShowStartupNote() {
    DuplicateNote::ShowAtStart(Options(), this);
}

void MainWindow::UpdateTray() {
    if (tray_) tray_->setVisible(Options().MinimizeToTray != 0);
}

void MainWindow::TrayActivated(int reason) {
    if (reason != QSystemTrayIcon::DoubleClick) return;
    if (ProgressWindow* p = progress_->Window()) {
        p->setVisible(!p->isVisible());
        return;
    }
    bool show = !isVisible();
    setVisible(show);
    if (show) ShowMainWindow();
    if (QWidget* dlg = QApplication::activeModalWidget()) dlg->setVisible(show);
}

void MainWindow::TrayShow() {
    if (ProgressWindow* p = progress_->Window()) {
        p->showNormal();
        p->raise();
        return;
    }
    ShowMainWindow();
    if (QWidget* dlg = QApplication::activeModalWidget()) dlg->show();
}

void MainWindow::OpenHelp(const QString& section) {
    QString guide =
        Q(ProgramFilesFolder(ProgramFiles::Data)) + QStringLiteral("docs/user-guide.html");
    if (!QFileInfo::exists(guide)) guide = QStringLiteral(SEEKRAFT_DOCS_DIR "user-guide.html");
    QUrl url = QUrl::fromLocalFile(guide);
    if (!section.isEmpty()) url.setFragment(section);
    QDesktopServices::openUrl(url);
}

void MainWindow::OpenDataFolder() {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(Settings().dataFolder)));
}

void MainWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized() && tray_ && tray_->isVisible()) {
        // With the tray option the window lives on as the tray icon.
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!placed_) {
        placed_ = true;
        // Now that the desktop has framed the window, the frame itself is kept on the screen.
        QTimer::singleShot(0, this, [this] {
            QScreen* s = screen();
            if (!s || isMaximized() || isFullScreen()) return;
            QRect frame = frameGeometry(), client = geometry();
            QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                             frame.right() - client.right(), frame.bottom() - client.bottom());
            if (!s->availableGeometry().contains(frame))
                FitToScreen(client, s->availableGeometry(), margins);
        });
    }
    if (!commandLineDone_) QTimer::singleShot(0, this, [this] { EvaluateCommandLine(); });
}

void MainWindow::closeEvent(QCloseEvent* e) {
    ShutDown();
    e->accept();
    RunThread& run = RunThread::Instance();
    if (!run.Busy()) {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    // A run still going is asked to stop and the window goes at once; the program ends when the
    // run has ended, or after a while without it (a read that hangs): main() then leaves the
    // run thread behind.
    run.RequestStop();
    auto* wait = new QTimer(qApp);
    auto started = std::chrono::steady_clock::now();
    connect(wait, &QTimer::timeout, qApp, [wait, started] {
        using namespace std::chrono_literals;
        if (RunThread::Instance().Busy() && std::chrono::steady_clock::now() - started < 2s) return;
        wait->stop();
        wait->deleteLater();
        QCoreApplication::quit();
    });
    wait->start(10);
}

void MainWindow::ShutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    // What a run still going asks from here on is answered without a window.
    QtMessages::Silence();
    if (SettingsStore* store = Store()) SaveOptions(*store, Options(), ListOptions());
    SavePlacement();
    if (OnSearchPages()) {
        SaveSimple();
        SaveExtended();
    }
    progress_->Close();
    if (tray_) tray_->hide();
    // Extracted archive members and other temporary files, silently; those of another running
    // copy of the program, which it still holds open, stay.
    RemoveLeftoverTempFiles();
}

} // namespace skr

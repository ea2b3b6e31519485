// Wiring of the window program: from the "/search" command line to a filled "Found Files" grid,
// the tabs shown per mode, Escape, the progress window's buttons, and the context-menu commands
// reaching their core runs on real files. The behaviour itself is tested in the core.
//
// With SEEKRAFT_SCREENSHOTS=DIR the windows are also saved as PNG pictures into DIR.
#include "base/ReadHook.h"
#include "search/SearchOperation.h"
#include "settings/Options.h"
#include "settings/SearchContext.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/adapters/RunThread.h"
#include "ui/app/MainWindow.h"
#include "ui/dialogs/CopyDialog.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/RenameDialog.h"
#include "ui/dialogs/ReplaceDuplicatesDialog.h"
#include "ui/dialogs/SelectionsDialog.h"
#include "ui/dialogs/SmallProgress.h"
#include "ui/dialogs/TextOptionsDialog.h"
#include "ui/pages/ExtendedSearchPage.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/SimpleSearchPage.h"
#include "ui/widgets/FolderGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace skr;
namespace fs = std::filesystem;

namespace {

using test::OnModal;
using test::RecordingMessages;
using test::Shot;

// A read that hangs, as on a network mount that stopped answering: while the gate is shut,
// every folder read of a run waits in it.
std::mutex gGateMutex;
std::condition_variable gGateCv;
bool gGateShut = false;
std::atomic<int> gHeldReads{0};

void WaitAtGate() {
    std::unique_lock<std::mutex> lock(gGateMutex);
    if (!gGateShut) return;
    ++gHeldReads;
    gGateCv.wait(lock, [] { return !gGateShut; });
}

void SetGate(bool shut) {
    {
        std::lock_guard<std::mutex> lock(gGateMutex);
        gGateShut = shut;
    }
    gGateCv.notify_all();
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

} // namespace

class TestGui : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> home_;
    RecordingMessages messages_;
    std::unique_ptr<QtEvents> events_;
    std::unique_ptr<ProgressView> progress_;
    QtFileDialogs dialogs_;
    std::unique_ptr<MainWindow> main_;

    // A main window started with `args`, as the program does.
    MainWindow* Start(const QStringList& args) {
        test::LetWindowGo(main_);
        main_ = std::make_unique<MainWindow>(args, progress_.get());
        main_->Pages().DefaultFolders = {"/"};
        SetUi(&messages_, progress_.get(), main_->CoreView(), events_.get());
        main_->show();
        QTest::qWait(50); // the first show evaluates the command line
        return main_.get();
    }
    // A tree of `n` text files below the home folder.
    std::string Tree(const std::string& name, int n) {
        std::string root = home_->Folder(name);
        for (int i = 0; i < n; ++i)
            home_->File(name + "/sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                        std::string(static_cast<size_t>(i + 1), 'x'));
        return root;
    }
    // The result list goes, as before every search, so that a new one can be told apart.
    static void FreePrevious(MainWindow* m) {
        m->ListPage()->SetList(nullptr, std::nullopt);
        m->Pager()->setTabVisible(MainWindow::pgList, false);
        test::WaitForRunEnd();
        FreeCurrentSearch();
    }
    void Search(MainWindow* m) {
        QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->TabShown(MainWindow::pgList) && !progress_->Window(), 20000);
        QTRY_VERIFY(test::RunFinished()); // the run has handed back
    }

private Q_SLOTS:
    void initTestCase() {
        home_ = std::make_unique<test::TempDir>();
        // Settings, trash and work files stay inside the test's own folder.
        test::KeepUserFoldersIn(*home_);
        events_ = std::make_unique<QtEvents>();
        progress_ = std::make_unique<ProgressView>();
        SetFileDialogs(&dialogs_);
    }
    void cleanupTestCase() { test::EndWindowTest(main_, progress_, events_, home_); }

    // Every message box carries the program's name as its title. (First: a window that has
    // closed silences the messages of the process.)
    void messageBoxesAreTitled() {
        QtMessages qtBoxes;
        IMessages& boxes = qtBoxes;
        QStringList titles;
        auto answer = [&titles] {
            OnModal<QMessageBox>([&titles](QMessageBox* b) {
                titles << b->windowTitle();
                b->done(QMessageBox::No);
            });
        };
        answer();
        boxes.ErrorMsg(Msg::CannotSearchFolder);
        answer();
        boxes.PlainMsg(Msg::NoFilesFound);
        answer();
        boxes.InfoText("Parameters saved.");
        answer();
        boxes.YesNo("Delete?");
        QCOMPARE(titles, QStringList(4, QStringLiteral("Seekraft")));
    }

    void searchCommandLineFillsTheGrid_data() {
        QTest::addColumn<bool>("threads");
        QTest::newRow("multi-threaded") << true;
        QTest::newRow("single thread") << false;
    }
    void searchCommandLineFillsTheGrid() {
        QFETCH(bool, threads);
        std::string dir = Tree(threads ? "e2e-mt" : "e2e-st", 25);
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        Options().MultiThreaded = threads;
        Options().ShowDupNote = 0;
        QVERIFY(m->PagerShown());
        QVERIFY(m->Kind() == ListKind::Files);
        QCOMPARE(m->ActivePage(), MainWindow::pgSimple);
        QVERIFY(m->ModeButtonOf(ListKind::Files)->isChecked());
        // The folder is added and is the only row searched.
        QTreeWidget* rows = m->SimplePageWidget()->Folders();
        int checked = 0;
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            if (rows->topLevelItem(i)->checkState(0) == Qt::Checked) {
                ++checked;
                QCOMPARE(rows->topLevelItem(i)->text(1), Q(dir));
            }
        QCOMPARE(checked, 1);
        Shot(m, "main-search-parameters");
        Search(m);
        FoundFilesPage* page = m->ListPage();
        QCOMPARE(m->ActivePage(), MainWindow::pgList);
        QVERIFY(m->isVisible());
        QCOMPARE(page->Grid()->Model()->rowCount(), 25);
        QCOMPARE(page->LabelText("lFoundFiles"), QStringLiteral("25"));
        // 1 + 2 + ... + 25 bytes.
        QCOMPARE(page->LabelText("lTotalSize"), QStringLiteral("325 bytes"));
        QCOMPARE(page->LabelText("lSelFiles"), QStringLiteral("0"));
        QCOMPARE(page->LabelText("lDelFiles"), QStringLiteral("0"));
        QVERIFY(!page->LabelShown("lDupGroups"));
        QVERIFY(!page->LabelShown("lFoundText"));
        QString first = page->Grid()->Model()->index(0, 1).data().toString();
        QVERIFY(first.startsWith(Q(dir)));
        Shot(m, "found-files");
    }

    void commandLineVariants() {
        std::string dir = home_->Folder("cmd");
        MainWindow* m = Start({QStringLiteral("/search")});
        QVERIFY(messages_.Log.contains("ErrorMsg(62)"));
        QVERIFY(!m->PagerShown());
        messages_.Log.clear();
        m = Start({QStringLiteral("/search"), Q(dir + "missing")});
        QVERIFY(messages_.Log.contains("ErrorMsg(62)"));
        messages_.Log.clear();
        m = Start({QStringLiteral("/other"), Q(dir)});
        QVERIFY(messages_.Log.isEmpty());
        QVERIFY(!m->PagerShown());
        // "/TEXT" opens the text search options dialog, as "Search &Text" does.
        bool asked = false;
        OnModal<TextOptionsDialog>([&asked](TextOptionsDialog* d) {
            asked = true;
            d->reject();
        });
        m = Start({QStringLiteral("/TEXT"), Q(dir)});
        QTRY_VERIFY(asked);
        QVERIFY(m->Kind() == ListKind::Text);
        QCOMPARE(m->ActivePage(), MainWindow::pgSimple);
        QVERIFY(m->ModeButtonOf(ListKind::Text)->isChecked());
        m = Start({QStringLiteral("/duplicate"), Q(dir)});
        QVERIFY(m->Kind() == ListKind::Duplicates);
    }

    void tabsShownPerMode() {
        MainWindow* m = Start({});
        using P = MainWindow::Page;
        struct Row {
            std::optional<ListKind> button; // none: "O&ptions"
            std::vector<P> shown;
            P active;
        };
        const Row table[] = {{ListKind::Files, {P::pgSimple, P::pgExtended}, P::pgSimple},
                             {ListKind::Duplicates, {P::pgSimple, P::pgExtended}, P::pgSimple},
                             {ListKind::Text, {P::pgSimple, P::pgExtended}, P::pgSimple},
                             {ListKind::DuplicateSet, {P::pgDupSet}, P::pgDupSet},
                             {ListKind::Disks, {P::pgDisks}, P::pgDisks},
                             {std::nullopt, {P::pgOptions}, P::pgOptions}};
        auto press = [&m](const Row& r) {
            if (r.button == ListKind::Text)
                OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
            if (r.button)
                m->ModeButton(*r.button);
            else
                m->OptionsButton();
        };
        for (const auto& r : table) {
            press(r);
            QVERIFY(m->PagerShown());
            for (int p = 0; p < MainWindow::kPages; ++p) {
                bool want = std::find(r.shown.begin(), r.shown.end(), P(p)) != r.shown.end();
                QVERIFY2(m->TabShown(P(p)) == want,
                         qPrintable(QStringLiteral("button %1 page %2")
                                        .arg(r.button ? static_cast<int>(*r.button) : 0)
                                        .arg(p)));
            }
            QCOMPARE(m->ActivePage(), r.active);
        }
        // After a search with results the "Found Files" tab stays in every mode.
        std::string dir = Tree("tabs", 3);
        m = Start({QStringLiteral("/search"), Q(dir)});
        Search(m);
        for (const auto& r : table) {
            press(r);
            QVERIFY(m->TabShown(MainWindow::pgList));
        }
        // Escape: page view back to the start screen, then the window closes.
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        QTest::keyClick(m, Qt::Key_Escape);
        QVERIFY(!m->PagerShown());
        QTest::keyClick(m, Qt::Key_Escape);
        QVERIFY(!m->isVisible());
    }

    // Escape acts on its first press, wherever the focus was on the page that closes (here
    // on a start screen with nothing to focus, and after Alt+S moved the focus around).
    void escapeOnTheFirstPress() {
        MainWindow* m = Start({});
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        for (auto* b : m->findChild<QWidget*>("startScreen")->findChildren<QPushButton*>())
            b->setEnabled(false);
        m->ModeButton(ListKind::Files);
        m->SimplePageWidget()->Folders()->Load({}); // Alt+S below: "enter a folder", no search
        QComboBox* name = m->SimplePageWidget()->FileName();
        name->setFocus();
        QTest::keyClick(m, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(messages_.Log.contains(QStringLiteral("ErrorMsg(7)")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!m->PagerShown());
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!m->isVisible());
    }

    // Alt+S on a search page and Return in the file name box start the page's search; on the
    // start screen Alt+S is "&Search Files".
    void startingASearchFromTheKeyboard() {
        std::string dir = Tree("keys", 4);
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto searched = [&] {
            return QTest::qWaitFor(
                [&] {
                    return m->TabShown(MainWindow::pgList) && !progress_->Window() &&
                           test::RunFinished();
                },
                20000);
        };
        QComboBox* name = m->SimplePageWidget()->FileName();
        name->setFocus();
        QTest::keyClick(m, Qt::Key_S, Qt::AltModifier);
        QVERIFY(searched());
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 4);
        m->ModeButton(ListKind::Files);
        QCOMPARE(m->ActivePage(), MainWindow::pgSimple);
        name->setFocus();
        name->setEditText(QStringLiteral("f1*"));
        FreePrevious(m);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(searched());
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 1);
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        // The test's folder only: the default "/" would walk the machine, and the mounts of
        // other tests on it (some of which never answer).
        m->ExtendedPageWidget()->folders->Load({{dir, true, true}});
        FreePrevious(m);
        QTest::keyClick(m, Qt::Key_S, Qt::AltModifier);
        QVERIFY(searched());
        QCOMPARE(CurrentSearch()->Kind, ListKind::Files);
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 4);
        // Back on the start screen, Alt+S opens "Search Files".
        m->ClosePages();
        QTest::keyClick(m, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(m->PagerShown());
        QVERIFY(m->ModeButtonOf(ListKind::Files)->isChecked());
        // The name typed here is not kept for the other tests.
        m->SimplePageWidget()->FileName()->setEditText(QStringLiteral("*"));
        m->LeavePage();
    }

    void progressWindowButtonsAndEscape() {
        MainWindow* m = Start({});
        Options().ShowFoundInProgress = 1;
        progress_->Open(ListKind::Files);
        ProgressWindow* w = progress_->Window();
        QVERIFY(w && w->isVisible());
        QVERIFY(w->Running());
        // Found files from a search thread: at most 1,000 rows, shown by the UI thread.
        std::thread feeder([this] {
            for (int i = 0; i < 1500; ++i)
                progress_->AddFoundFile("f" + std::to_string(i), "/x/", "", false, i);
            progress_->AddFoundFile("docs.zip", "/x/", "docs/readme.txt", true, 5);
        });
        feeder.join();
        QTRY_COMPARE(w->FilledRows(), int64_t(1000));
        progress_->ShowFound(1501);
        progress_->ShowSearchedDirs(12);
        progress_->ShowState("Searching Files...");
        Shot(w, "progress");
        // A close request while the search runs acts as "Stop" and keeps the window.
        w->close();
        QVERIFY(progress_->Window());
        QCOMPARE(w->findChild<QLabel*>("lInfo")->text(), QStringLiteral("Please wait..."));
        QCOMPARE(w->findChild<QLabel*>("lState")->text(), QStringLiteral("Search stopped."));
        QVERIFY(!w->findChild<QPushButton*>("btnStop")->isEnabled());
        // The search ends with nothing found: "Main Window" (or Escape) hands back.
        progress_->SetStopVisible(false);
        progress_->SetMainWindowButtonVisible(true);
        QVERIFY(!w->Running());
        m->hide();
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!progress_->Window());
        QVERIFY(m->isVisible());
    }

    // The caption over the file bar, through the real progress window: its prefix once.
    void progressCaptionOfTheFileBeingRead_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("duplicates")
            << int(ListKind::Duplicates) << QStringLiteral("Comparing files of size: 19.5 KB");
        QTest::newRow("text above 5 MiB")
            << int(ListKind::Text) << QStringLiteral("Searching file of size:  6.0 MB");
    }
    void progressCaptionOfTheFileBeingRead() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        // Nothing is found, so the window stays with its caption.
        std::string dir = home_->Folder("caption" + std::to_string(kind));
        if (ListKind(kind) == ListKind::Duplicates) {
            home_->File("caption" + std::to_string(kind) + "/a", std::string(20000, 'a'));
            home_->File("caption" + std::to_string(kind) + "/b", std::string(20000, 'b'));
        } else {
            home_->File("caption" + std::to_string(kind) + "/big.txt",
                        std::string(6 * 1024 * 1024, 'x'));
        }
        MainWindow* m = Start({});
        if (ListKind(kind) == ListKind::Text)
            OnModal<TextOptionsDialog>([](TextOptionsDialog* d) {
                d->edText->setText(QStringLiteral("needle"));
                QTest::mouseClick(d->findChild<QPushButton*>("btnCont"), Qt::LeftButton);
            });
        m->ModeButton(ListKind(kind));
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        m->SimplePageWidget()->Folders()->Load({{dir, true, true}});
        QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress_->Window() && !progress_->Window()->Running(), 20000);
        QCOMPARE(progress_->Window()->findChild<QLabel*>("ltCompare")->text(), caption);
        progress_->Window()->MainWindowClick();
        QTRY_VERIFY(!progress_->Window());
    }

    // The Rename dialog takes a whole Linux name: a 228-byte name below a folder longer than
    // its record's slot is shown whole, "Rename" without typing changes nothing, and a new
    // name of 250 bytes is taken whole.
    void renameTakesWholeNames() {
        const std::string top = home_->Folder("long");
        std::string dir = test::DeepFolder(top, 300);
        const std::string name =
            std::string(120, 'a') + "\xc3\xa4" + std::string(102, 'b') + ".txt";
        test::WriteAt(dir + name, "x");
        MainWindow* m = Start({QStringLiteral("/search"), Q(top)});
        Options().MultiThreaded = 0;
        const uint8_t folderNames = Options().SearchFolderNames;
        Options().SearchFolderNames = 0;
        Search(m);
        Options().SearchFolderNames = folderNames;
        FoundFilesPage* page = m->ListPage();
        ResultGridView* grid = page->Grid();
        QCOMPARE(grid->Model()->rowCount(), 1);
        QCOMPARE(S(grid->Model()->index(0, 0).data().toString()), name);
        QCOMPARE(S(grid->Model()->index(0, 1).data().toString()), dir);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->CellRect(0, 0).center());
        bool shownWhole = false;
        OnModal<RenameDialog>([&](RenameDialog* d) {
            shownWhole = S(d->NewNameField()->text()) == name;
            d->RenameClick(); // unchanged
        });
        page->Action("Rename2")->trigger();
        QVERIFY(shownWhole);
        QVERIFY(test::ReadAt(dir + name) == "x");
        QVERIFY(!messages_.Log.contains("InfoText(file renamed.)"));
        const std::string longer = std::string(246, 'c') + ".txt";
        OnModal<RenameDialog>([&](RenameDialog* d) {
            d->NewNameField()->setText(Q(longer));
            d->RenameClick();
        });
        page->Action("Rename2")->trigger();
        QVERIFY(test::ReadAt(dir + longer) == "x");
        QCOMPARE(S(grid->Model()->index(0, 0).data().toString()), longer);
    }

    void windowAnswersWhileAReadHangs_data() {
        QTest::addColumn<bool>("threads");
        QTest::newRow("multi-threaded") << true;
        QTest::newRow("single thread") << false;
    }
    void windowAnswersWhileAReadHangs() {
        QFETCH(bool, threads);
        std::string dir = Tree(threads ? "hang-mt" : "hang-st", 12);
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        Options().MultiThreaded = threads;
        Options().ShowDupNote = 0;
        gHeldReads = 0;
        SetGate(true);
        SetReadHook(&WaitAtGate);
        struct Reopen {
            ~Reopen() {
                SetGate(false);
                SetReadHook(nullptr);
            }
        } reopen;
        QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY(gHeldReads > 0); // the run waits inside a read
        ProgressWindow* w = progress_->Window();
        QVERIFY(w && w->isVisible() && w->Running());
        QElapsedTimer clock;
        // The window repaints.
        PaintCounter paints;
        w->installEventFilter(&paints);
        clock.start();
        w->update();
        QTRY_VERIFY_WITH_TIMEOUT(paints.Paints > 0, 200);
        QVERIFY(clock.elapsed() < 200);
        // "Stop" answers at once: the run is told, and acts on it once its read comes back.
        clock.restart();
        QTest::mouseClick(w->findChild<QPushButton*>("btnStop"), Qt::LeftButton);
        QCOMPARE(w->findChild<QLabel*>("lState")->text(), QStringLiteral("Search stopped."));
        QCOMPARE(w->findChild<QLabel*>("lInfo")->text(), QStringLiteral("Please wait..."));
        QVERIFY(clock.elapsed() < 200);
        QTest::qWait(150); // a multi-threaded run is told after 100 ms
        QVERIFY(RunThread::Instance().Busy());
        // Closing the main window: it goes with its settings saved, the read still hanging.
        clock.restart();
        m->close();
        QVERIFY(!m->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!progress_->Window(), 200);
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(RunThread::Instance().Busy());
        // The read comes back: the stopped run ends without showing the window again.
        SetGate(false);
        QTRY_VERIFY_WITH_TIMEOUT(test::RunFinished(), 10000);
        QVERIFY(CurrentSearch()->Stopped);
        QTest::qWait(20);
        QVERIFY(!m->isVisible());
    }

    void windowAnswersWhileASaveListWriteHangs() {
        std::string dir = Tree("hang-save", 4);
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        Options().MultiThreaded = 0;
        Search(m);
        FoundFilesPage* page = m->ListPage();
        messages_.Log.clear();
        gHeldReads = 0;
        SetGate(true);
        SetWriteHook(&WaitAtGate);
        struct Reopen {
            ~Reopen() {
                SetGate(false);
                SetWriteHook(nullptr);
            }
        } reopen;
        // Were the write made on this thread, it would hold the test for good: the gate opens
        // by itself after 3 s, and the checks below then fail instead.
        std::thread watchdog([] {
            std::unique_lock<std::mutex> lock(gGateMutex);
            if (gGateCv.wait_for(lock, std::chrono::seconds(3), [] { return !gGateShut; })) return;
            gGateShut = false;
            gGateCv.notify_all();
        });
        struct Join {
            std::thread& t;
            ~Join() {
                SetGate(false);
                t.join();
            }
        } join{watchdog};
        std::string file = home_->Path() + "held-list.csv";
        std::optional<bool> saved;
        QVERIFY(page->SaveList(Q(file), 1, [&](bool ok) { saved = ok; }));
        QTRY_VERIFY(gHeldReads > 0); // the write waits at the hung target
        // The window repaints and its menus answer; a second run is refused meanwhile.
        PaintCounter paints;
        m->installEventFilter(&paints);
        QElapsedTimer clock;
        clock.start();
        m->update();
        QTRY_VERIFY_WITH_TIMEOUT(paints.Paints > 0, 200);
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(!page->SaveList(Q(file + "2"), 1));
        QVERIFY(!saved.has_value());
        QVERIFY(!fs::exists(file));
        QVERIFY(messages_.Log.isEmpty());
        // The write comes back: the file is there and the message follows, once.
        SetGate(false);
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 10000);
        QVERIFY(*saved);
        QVERIFY(fs::exists(file));
        QCOMPARE(messages_.Log, QStringList{QStringLiteral("PlainMsg(54)")});
        m->removeEventFilter(&paints);
    }

    void contextMenuReachesCoreRuns() {
        std::string dir = Tree("ops", 6);
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        Options().MultiThreaded = 0;
        Search(m);
        FoundFilesPage* page = m->ListPage();
        ResultGridView* grid = page->Grid();
        QCOMPARE(grid->Model()->rowCount(), 6);
        auto click = [&](int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
            QRect r = grid->CellRect(row, 0);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, r.center());
        };
        // Click, Ctrl-click and Shift-click change the core's selection.
        click(0);
        click(2, Qt::ControlModifier);
        QCOMPARE(page->List()->SelectedCount(), int64_t(2));
        click(4, Qt::ShiftModifier);
        QCOMPARE(page->List()->SelectedCount(), int64_t(3)); // rows 2..4
        QCOMPARE(page->LabelText("lSelFiles"), QStringLiteral("3"));
        // Bulk selections and sorting run on the run thread.
        auto idle = [] { return test::RunFinished(); };
        page->Action("Inversselections1")->trigger();
        QTRY_VERIFY(idle());
        QCOMPARE(page->List()->SelectedCount(), int64_t(3));
        QVERIFY(page->List()->IsSelected(0) && !page->List()->IsSelected(2));

        // Sorting by "Size": ascending first.
        grid->Header()->sectionClicked(FoundListModel::kSize);
        QTRY_VERIFY(idle());
        QCOMPARE(grid->Model()->index(0, FoundListModel::kSize).data().toString(),
                 QStringLiteral("1 byte"));
        grid->Header()->sectionClicked(FoundListModel::kSize);
        QTRY_VERIFY(idle());
        QCOMPARE(grid->Model()->index(0, FoundListModel::kSize).data().toString(),
                 QStringLiteral("6 bytes"));

        // Delete the first row's file to the trash.
        click(0);
        std::string victim = S(grid->Model()->index(0, 1).data().toString()) +
                             S(grid->Model()->index(0, 0).data().toString());
        QVERIFY(fs::exists(victim));
        OnModal<DeleteDialog>([](DeleteDialog* d) {
            QVERIFY(d->findChild<QCheckBox*>("cbRecycle")->isChecked());
            Shot(d, "delete-files");
            d->DeleteClick();
        });
        page->Action("Delete2")->trigger();
        QVERIFY(!fs::exists(victim));
        QVERIFY(messages_.Log.contains("InfoText(Deleted files: 1)"));
        QCOMPARE(page->LabelText("lDelFiles"), QStringLiteral("1"));
        QVERIFY(!page->List()->CanSelectRow(0)); // shown as deleted

        // Rename the second row with F2.
        click(1);
        std::string oldPath = S(grid->Model()->index(1, 1).data().toString()) +
                              S(grid->Model()->index(1, 0).data().toString());
        OnModal<RenameDialog>([](RenameDialog* d) {
            d->NewNameField()->setText(QStringLiteral("renamed.txt"));
            d->RenameClick();
        });
        page->Action("Rename2")->trigger();
        std::string newPath = fs::path(oldPath).parent_path().string() + "/renamed.txt";
        QVERIFY(!fs::exists(oldPath));
        QVERIFY(fs::exists(newPath));
        QCOMPARE(grid->Model()->index(1, 0).data().toString(), QStringLiteral("renamed.txt"));

        // Copy the selected row into a new folder.
        std::string target = home_->Path() + "copies/";
        OnModal<CopyDialog>([target](CopyDialog* d) {
            d->TargetField()->setEditText(Q(target));
            d->findChild<QCheckBox*>("cbKeepFolders")->setChecked(false);
            Shot(d, "copy-files");
            d->CopyClick();
        });
        page->Action("Copy1")->trigger();
        QVERIFY(fs::exists(target + "renamed.txt"));

        // More selections by a file pattern.
        OnModal<SelectionsDialog>([](SelectionsDialog* d) {
            d->FileField()->setText(QStringLiteral("f*.txt"));
            d->PathField()->clear();
            d->KeepField()->setChecked(false);
            d->SelectClick();
            QTRY_COMPARE(d->SelectionsText(), QStringLiteral("4"));
            QTRY_VERIFY(!d->RunGoing());
            Shot(d, "selections");
            d->reject();
        });
        page->Action("MoreSelections1")->trigger();
        QCOMPARE(page->List()->SelectedCount(), int64_t(4));

        // "Save List..." asks again for a name in a missing folder, and writes nothing there.
        messages_.Log.clear();
        std::string missing = home_->Path() + "no-such-folder/";
        OnModal<QFileDialog>([&](QFileDialog* d) {
            // Typed into the name box, as a user would.
            d->findChild<QLineEdit*>("fileNameEdit")->setText(Q(missing + "list.csv"));
            OnModal<QFileDialog>([](QFileDialog* again) { again->reject(); });
            QMetaObject::invokeMethod(d, "accept"); // as "Save" does
        });
        page->Action("SaveList1")->trigger();
        QCOMPARE(messages_.Log,
                 QStringList{Q("ErrorText(The folder " + missing.substr(0, missing.size() - 1) +
                               " does not exist. Choose an existing folder.)")});
        QVERIFY(!fs::exists(missing));

        // Save with the TAB filter and print to a PDF file, each on the run thread.
        QString tab = Q(home_->Path() + "list.txt");
        std::optional<bool> saved;
        QVERIFY(page->SaveList(tab, 3, [&](bool ok) { saved = ok; }));
        QTRY_VERIFY(saved.has_value());
        QVERIFY(*saved);
        QVERIFY(messages_.Log.contains("PlainMsg(54)"));
        QFile f(tab);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine(), QByteArray("File\tFolder\tSize\tModified\tAttributes\r\n"));
        saved.reset();
        QVERIFY(page->SaveList(Q(home_->Path() + "list.htm"), 0, [&](bool ok) { saved = ok; }));
        QTRY_VERIFY(saved.has_value());
        QVERIFY(!*saved);
        QVERIFY(messages_.Log.contains("ErrorMsg(55)"));
        auto printer = std::make_shared<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        QString pdf = Q(home_->Path() + "list.pdf");
        printer->setOutputFileName(pdf);
        std::optional<bool> printed;
        QVERIFY(page->PrintTo(printer, [&](bool ok) { printed = ok; }));
        QTRY_VERIFY(printed.has_value());
        QVERIFY(*printed);
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::ReadOnly));
        QVERIFY(p.read(4) == "%PDF");

        // The font buttons stop at 15 and 6 points.
        ListOptions().FontSize = 14;
        page->FontPlus();
        QCOMPARE(ListOptions().FontSize, 15);
        QVERIFY(!page->findChild<QToolButton*>("btnFontPlus")->isEnabled());
        ListOptions().FontSize = 7;
        page->FontMinus();
        QCOMPARE(ListOptions().FontSize, 6);
        QVERIFY(!page->findChild<QToolButton*>("btnFontMinus")->isEnabled());
        ListOptions().FontSize = 8;
        page->ApplyListOptions();
    }

    void replaceDuplicatesWithHardLinks() {
        std::string dir = home_->Folder("dups");
        for (const char* d : {"a", "b", "c"})
            home_->File(std::string("dups/") + d + "/copy.bin", std::string(40000, 'q'));
        test::SetMTime(dir + "b/copy.bin", 1500000000); // the newest
        test::SetMTime(dir + "a/copy.bin", 1400000000);
        test::SetMTime(dir + "c/copy.bin", 1300000000);
        MainWindow* m = Start({QStringLiteral("/duplicate"), Q(dir)});
        Options().MultiThreaded = 0;
        Search(m);
        FoundFilesPage* page = m->ListPage();
        QCOMPARE(page->Grid()->Model()->rowCount(), 3);
        QVERIFY(page->Action("ReplaceHardLinks1")->isVisible());
        QVERIFY(page->Action("ReplaceClones1")->isVisible());
        page->Action("selGrpNew")->trigger();
        QTRY_VERIFY(test::RunFinished()); // bulk selections run on the run thread
        QCOMPARE(page->List()->SelectedCount(), int64_t(2));
        OnModal<ReplaceDuplicatesDialog>([dir](ReplaceDuplicatesDialog* d) {
            auto* plan = d->findChild<QTreeWidget*>("tvPlan");
            QCOMPARE(plan->topLevelItemCount(), 1);
            QCOMPARE(plan->topLevelItem(0)->text(0), QStringLiteral("Keeps: copy.bin"));
            QCOMPARE(plan->topLevelItem(0)->text(1), Q(dir + "b/"));
            QCOMPARE(plan->topLevelItem(0)->childCount(), 2);
            QVERIFY(d->findChild<QLabel*>("lNote")->text().contains("owner, permissions"));
            QCOMPARE(d->findChild<QLabel*>("lToGain")->text(), QStringLiteral("78.1 KB"));
            Shot(d, "replace-hard-links");
            d->ReplaceClick(); // the replacement runs on the run thread
            QTRY_VERIFY(test::RunFinished());
            QTRY_COMPARE(d->findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("Close"));
            QCOMPARE(d->findChild<QLabel*>("lReplaced")->text(), QStringLiteral("2"));
            QVERIFY(d->StatusText().startsWith(QStringLiteral("Files replaced: 2")));
            d->CancelClick();
        });
        page->Action("ReplaceHardLinks1")->trigger();
        struct stat a {
        }, b{}, c{};
        lstat((dir + "a/copy.bin").c_str(), &a);
        lstat((dir + "b/copy.bin").c_str(), &b);
        lstat((dir + "c/copy.bin").c_str(), &c);
        QVERIFY(a.st_ino == b.st_ino && c.st_ino == b.st_ino);
        // The replaced rows say that they share their data now.
        int linked = 0;
        for (int r = 0; r < 3; ++r)
            linked += page->Grid()
                          ->Model()
                          ->index(r, FoundListModel::kAttrib)
                          .data()
                          .toString()
                          .endsWith(QStringLiteral("linked"));
        QCOMPARE(linked, 2);

        // A file search's list has no such entries.
        m = Start({QStringLiteral("/search"), Q(dir)});
        Search(m);
        QVERIFY(!m->ListPage()->Action("ReplaceHardLinks1")->isVisible());
    }

    void bulkSelectionShowsMiniProgress() {
        // Over 10,000 rows an inversion shows the small progress window.
        std::string dir = home_->Folder("many");
        for (int i = 0; i < 10050; ++i) {
            std::string p = dir + "m" + std::to_string(i);
            int fd = creat(p.c_str(), 0644);
            QVERIFY(fd >= 0 && write(fd, "x", 1) == 1);
            close(fd);
        }
        MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
        Search(m);
        FoundFilesPage* page = m->ListPage();
        bool sawMini = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            if (page->Grid()->MiniProgress()) sawMini = true;
        });
        probe.start(0);
        page->Action("Inversselections1")->trigger();
        QTRY_VERIFY(test::RunFinished());
        QTest::qWait(20); // the last queued calls of the run
        probe.stop();
        QCOMPARE(page->List()->SelectedCount(), int64_t(10050));
        QCOMPARE(page->LabelText("lSelFiles"), QStringLiteral("10,050"));
        QVERIFY(sawMini);
        QVERIFY(!page->Grid()->MiniProgress());
        QVERIFY(m->isEnabled());
        // The smallest and the initial window size leave nothing cut off.
        m->resize(m->minimumSize());
        QTest::qWait(20);
        Shot(m, "found-files-minimum-size");
        QVERIFY(page->Grid()->height() > 60);
    }

    // An archive entry that would expand beyond the bound (a ZIP bomb of zeros) is refused, and
    // the result page's status line says so, in the words the command line uses.
    void textSearchSaysWhatWasRefusedAsTooLarge() {
        if (!test::HaveTool("zip")) QSKIP("zip is not installed");
        messages_.Log.clear();
        std::string dir = home_->Folder("bomb");
        std::string src = home_->Folder("bomb-src");
        home_->File("bomb-src/zeros.bin", std::string(4 << 20, '\0'));
        home_->File("bomb-src/hit.txt", "a needle inside\n");
        QCOMPARE(test::Run("cd " + test::ShellQuote(src) + " && zip -q -9 " +
                           test::ShellQuote(dir + "bomb.zip") + " zeros.bin hit.txt"),
                 0);
        const EngineTuning tuning = Tuning();
        const OptionsRecord options = Options();
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) {
            d->edText->setText(QStringLiteral("needle"));
            QTest::mouseClick(d->findChild<QPushButton*>("btnCont"), Qt::LeftButton);
        });
        MainWindow* m = Start({QStringLiteral("/text"), Q(dir)});
        // After the start, which reads the settings and their tuning.
        Tuning().MaxEntryBytes = 1 << 20;
        Options().SearchArchives = 1;
        for (uint8_t& b : Options().ArchiveMatrix) b = 1;
        Search(m);
        Tuning() = tuning;
        Options() = options;
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount() > 0, true);
        QCOMPARE(m->ListPage()->StatusText(),
                 QStringLiteral("1 archive entry refused as too large was left out."));
        QVERIFY2(messages_.Log.isEmpty(), qPrintable(messages_.Log.join('|')));
    }
};

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration, between initTestCase and cleanupTestCase. The moc file is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestGui)
#include "tst_gui.moc"

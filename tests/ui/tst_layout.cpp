// The window on the screen it gets: its first size and position inside the screen's available
// area, the last ones kept across runs, every control of every page visible at the minimum
// size without sideways scrolling, dialogs that fit that size, and the light and the dark
// palette. ctest runs it on the default offscreen screen, on a 652 x 492 screen and at scale 2.
//
// With SEEKRAFT_SCREENSHOTS=DIR every page and dialog is saved as PNG pictures into DIR, at the
// minimum and the initial size, in both palettes.
#include "disks/DriveList.h"
#include "records/SettingsRecords.h"
#include "search/SearchOperation.h"
#include "settings/MainSettings.h"
#include "settings/Options.h"
#include "settings/SearchContext.h"
#include "settings/SettingsStore.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/app/MainWindow.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/CopyDialog.h"
#include "ui/dialogs/DateCriterionDialog.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/DuplicateNote.h"
#include "ui/dialogs/FiveAnswerQuestion.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/ListOptionsDialog.h"
#include "ui/dialogs/PropertiesDialog.h"
#include "ui/dialogs/RenameDialog.h"
#include "ui/dialogs/SelectionsDialog.h"
#include "ui/dialogs/SizeCriterionDialog.h"
#include "ui/dialogs/SmallProgress.h"
#include "ui/dialogs/TextOptionsDialog.h"
#include "ui/pages/DisksPage.h"
#include "ui/pages/DuplicateSetSearchPage.h"
#include "ui/pages/ExtendedSearchPage.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/pages/SimpleSearchPage.h"
#include "ui/widgets/FoundListModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <unistd.h>

using namespace skr;
using test::OnModal;
using test::RecordingMessages;

namespace {

// A dark palette as desktops give one (light text on dark grounds).
QPalette DarkPalette() {
    QPalette p;
    // A colour set without a group goes to the active, inactive and disabled groups alike. Window
    // and base are near greys, so alternate rows, which take the window colour, stand out only
    // slightly from the base.
    const QColor window(0x35, 0x35, 0x35), base(0x24, 0x24, 0x24), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x4a, 0x9e, 0xff));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // The bevel colours are derived from the window grey, so they follow it when it changes:
    // lighter(150) takes the value 53 to about 79, darker(150) takes it to about 35.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    // This has to come after the calls above: they fill the disabled group too and would overwrite
    // the grey with the normal text colour.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// WCAG's contrast ratio of two colours (1 to 21).
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance, 0 for black to 1 for white. Each channel is first turned from its sRGB
    // value into linear light, then weighted by how bright the eye sees it; the weights add up to
    // 1.
    auto lum = [](const QColor& c) {
        auto ch = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    double x = lum(a), y = lum(b);
    // The brighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// One round of the palette loops: `name` ends up in picture names and failure messages, `dark`
// chooses the palette in UsePalette.
struct Palette {
    const char* name;
    bool dark;
};
const Palette kPalettes[] = {{"light", false}, {"dark", true}};

} // namespace

// Each test begins its work with Start, which replaces the window in `main_`, so one window lives
// at a time. The message, event and progress objects are made once and serve every window. Tests
// that change the application's palette put `light_` back at their end.
class TestLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> home_;
    RecordingMessages messages_;
    std::unique_ptr<QtEvents> events_;
    std::unique_ptr<ProgressView> progress_;
    QtFileDialogs dialogs_;
    // Null until the first Start; Area then falls back to the primary screen.
    std::unique_ptr<MainWindow> main_;
    // The application's palette as it stands once the style is set, kept because UsePalette
    // replaces it for the whole application.
    QPalette light_;

    // Builds a new window in place of the last one and shows it. The old window goes before its
    // store, and the store before the new window is made, so that the new one starts as a fresh
    // run would. Pointers from an earlier Start are dead afterwards; callers must take the
    // returned one.
    MainWindow* Start(const QStringList& args = {}) {
        test::LetWindowGo(main_);
        SetStore(nullptr); // the store of the window before goes, as at the end of a run
        main_ = std::make_unique<MainWindow>(args, progress_.get());
        main_->Pages().DefaultFolders = {"/"};
        // Registered anew on each start, because the core view belongs to the window just built.
        // It has to be in place before show(), since the command line is evaluated during the wait
        // below.
        SetUi(&messages_, progress_.get(), main_->CoreView(), events_.get());
        Options().ShowDupNote = 0;
        main_->show();
        QTest::qWait(50); // the first show checks the frame and evaluates the command line
        return main_.get();
    }
    // Closes the window as the user does: its place is stored with the settings.
    MainWindow* Restart() {
        // The close has to come before Start, which destroys the window; the short wait lets
        // events queued by closing run. The new window gets no arguments, whatever the one before
        // was started with.
        main_->close();
        QTest::qWait(20);
        return Start();
    }
    QRect Area() const {
        // Uses the screen the window is on once there is one. The available geometry leaves out
        // panels and docks, and its origin need not be 0,0.
        return (main_ ? main_->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    }
    // The frame the platform puts around a shown window.
    static QMargins Frame(QWidget* w) {
        // The margins count outwards from the client area: a client left edge at 10 in a frame
        // starting at 4 gives 6. Taking them off a screen area leaves the room for the client
        // area, which is what setGeometry() and size() speak of.
        QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                        f.bottom() - g.bottom());
    }
    // The limits are met exactly by a 652 x 492 screen without panels, so the page test still runs
    // there.
    bool RoomForTheMinimumSize() const { return Area().width() >= 652 && Area().height() >= 492; }
    static void UsePalette(bool dark, const QPalette& light) {
        QApplication::setPalette(dark ? DarkPalette() : light);
    }
    static QString ShotName(const char* what, const QSize& size, const Palette& p) {
        // For example "search-parameters-652x492-light". The page checks use the same string as
        // the label of their failure messages, so a failure leads straight to its picture.
        return QStringLiteral("%1-%2x%3-%4")
            .arg(QLatin1String(what))
            .arg(size.width())
            .arg(size.height())
            .arg(QLatin1String(p.name));
    }
    static void Shot(QWidget* w, const QString& name) { test::Shot(w, qPrintable(name)); }

    // Every control shown on `page` lies whole inside the window and inside the viewport of
    // any scroll area around it, no scroll area of the page scrolls, and no caption of a
    // button, check box or label is cut.
    static void VerifyAllVisible(QWidget* page, const char* what) {
        // QVERIFY2 returns only from this function. A failure is recorded, the remaining controls
        // of the page are left out, and the caller goes on, so the picture of a failing page is
        // still taken.
        QWidget* window = page->window();
        // Window coordinates with their origin at 0,0; the rectangles of controls and viewports
        // below are mapped to the same system before they are compared.
        const QRect inWindow = window->rect();
        for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
            // isVisibleTo() asks whether the widget or a parent below the window was hidden, so
            // what sits on a page or tab not in front is passed over.
            if (!area->isVisibleTo(window)) continue;
            QVERIFY2(!area->horizontalScrollBar()->isVisible() &&
                         !area->verticalScrollBar()->isVisible(),
                     qPrintable(QStringLiteral("%1: the page scrolls").arg(what)));
        }
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Children that are windows of their own, such as popups, have a place independent of
            // this window.
            if (!w->isVisibleTo(window) || w->isWindow()) continue;
            bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QGroupBox*>(w);
            // Passes over parts an item view makes for itself, such as the corner button of a
            // table, which is a direct child of the view.
            if (!control || qobject_cast<QAbstractItemView*>(w->parentWidget())) continue;
            // The line edit inside a spin box is laid out by the spin box and is no control of its
            // own here.
            if (w->parentWidget() && w->parentWidget()->inherits("QAbstractSpinBox")) continue;
            QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            QString name = w->objectName().isEmpty()
                               ? QString::fromLatin1(w->metaObject()->className())
                               : w->objectName();
            // Stays empty for line edits, combo boxes and group boxes. Their position is checked,
            // but the caption checks at the end do not apply to them.
            QString text;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
            if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
            QVERIFY2(
                inWindow.contains(r),
                qPrintable(
                    QStringLiteral("%1: %2 \"%3\" lies outside the window").arg(what, name, text)));
            // Inside every viewport on the way up (a control scrolled out of sight is not
            // visible).
            for (QWidget* up = w->parentWidget(); up && up != window; up = up->parentWidget())
                if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                    // The viewport, not the whole area, is the measure: the area also holds its
                    // frame and scroll bars. With nested areas the control must lie inside each of
                    // them.
                    QRect vp(area->viewport()->mapTo(window, QPoint(0, 0)),
                             area->viewport()->size());
                    QVERIFY2(vp.contains(r),
                             qPrintable(QStringLiteral("%1: %2 \"%3\" is scrolled away")
                                            .arg(what, name, text)));
                }
            // The caption's own width: a check box's or a label's size hint is exactly its
            // text (and indicator); a push button's also holds the style's minimum width.
            int need = 0;
            // The mnemonic sign takes no room, so "&Search" is measured as "Search"; 6 pixels are
            // added for the space around the text. Labels that wrap match no branch and keep a
            // need of 0, because their width says nothing about a cut caption.
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
                need =
                    w->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 6;
            else if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap())
                need = l->sizeHint().width();
            else if (qobject_cast<QAbstractButton*>(w))
                need = w->sizeHint().width();
            // A button whose height depends on its width may break its caption over several lines,
            // so here the height decides and the width is not compared. Labels are excluded and go
            // to the width check.
            if (!text.isEmpty() && w->hasHeightForWidth() && !qobject_cast<QLabel*>(w))
                QVERIFY2(
                    w->height() >= w->heightForWidth(w->width()),
                    qPrintable(
                        QStringLiteral("%1: the caption \"%2\" is cut below").arg(what, text)));
            else if (!text.isEmpty())
                QVERIFY2(w->width() >= need,
                         qPrintable(QStringLiteral("%1: the caption \"%2\" is cut (%3 of %4 px)")
                                        .arg(what, text)
                                        .arg(w->width())
                                        .arg(need)));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // The temporary folder comes first, and the user's folders are moved into it before any
        // object that might read or write settings is made.
        home_ = std::make_unique<test::TempDir>();
        test::KeepUserFoldersIn(*home_);
        // Fusion draws by the application's palette and does not depend on the desktop's own
        // style, so sizes and colours are comparable between machines.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Taken after setStyle(), which can change the application's palette.
        light_ = QApplication::palette();
        events_ = std::make_unique<QtEvents>();
        progress_ = std::make_unique<ProgressView>();
        // There is no window yet, hence the null view; Start registers the real one.
        SetUi(&messages_, progress_.get(), nullptr, events_.get());
        SetFileDialogs(&dialogs_);
    }
    void cleanupTestCase() {
        test::EndWindowTest(main_, progress_, events_, home_);
        QApplication::setPalette(light_);
    }

    // Without a stored place the window opens at its initial size, centred, as far as the
    // screen allows: its title, mode buttons and "&Search" are on the screen.
    void firstPlacementInsideTheScreen() {
        MainWindow* m = Start();
        QRect area = Area();
        QVERIFY2(area.contains(m->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                                .arg(m->frameGeometry().x())
                                .arg(m->frameGeometry().y())
                                .arg(m->frameGeometry().width())
                                .arg(m->frameGeometry().height())
                                .arg(area.width())
                                .arg(area.height())));
        // The left and right frame together, since frameGeometry() includes them and width() does
        // not.
        int frameWidth = m->frameGeometry().width() - m->width();
        // 945 is the initial client width. On a 652 pixel wide screen the frame's outer width must
        // come out as exactly 652, so the client area gets what the frame leaves.
        QCOMPARE(m->frameGeometry().width(), std::min(945 + frameWidth, area.width()));
        // The height is checked as a range: at most the initial 595, and at least the smaller of
        // 492 and the screen's height, less 40 pixels of allowance. On a screen 492 high that
        // means 452 or more.
        QVERIFY(m->height() <= 595 && m->height() >= std::min(492, area.height()) - 40);
        // The minimum itself gives way on a small screen: with frames of 2 pixels left and right,
        // a 652 pixel wide area allows a minimum width of 648.
        QCOMPARE(m->minimumSize(), QSize(652, 492).boundedTo((area - Frame(m)).size()));
        m->ModeButton(ListKind::Files);
        // The search button looked at below is on the extended page, so that page must be in front
        // and laid out before its place means anything.
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        QTest::qWait(20);
        for (QWidget* w : std::initializer_list<QWidget*>{m->ModeButtonOf(ListKind::Files),
                                                          m->ExtendedPageWidget()->btnSearch}) {
            // Mapped to global coordinates because the screen's area is given in them.
            QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(global), qPrintable(w->objectName()));
        }
    }

    // The last size and position come back at the next start; a place that no longer lies on
    // the screen (a smaller screen, a monitor gone) is moved onto it.
    void placementKeptAcrossRuns() {
        MainWindow* m = Start();
        QRect area = Area();
        QRect inner = area - Frame(m);
        // Chosen to differ from the initial 945 x 595, so on a screen with room for it the
        // comparison after the restart cannot pass by the default size. On a smaller screen it
        // shrinks to what fits.
        QSize size = QSize(700, 500).boundedTo(inner.size());
        // Centred in the room for the client area: 700 x 500 in 800 x 600 starts 50 pixels in from
        // the left and the top.
        QRect wanted(inner.topLeft() +
                         QPoint(inner.width() - size.width(), inner.height() - size.height()) / 2,
                     size);
        m->setGeometry(wanted);
        QTest::qWait(20);
        QCOMPARE(m->geometry(), wanted);
        m = Restart();
        QCOMPARE(m->geometry(), wanted);
        // Stored far off the screen and larger than it.
        WindowPlacementRecord far{area.right() + 4000, area.top() - 900, area.width() + 500,
                                  area.height() + 400, 0};
        // Closing stores the window's present place, so it must happen before the made-up record
        // is written, or it would replace that record.
        main_->close();
        QTest::qWait(20);
        {
            // The inner block ends the store's life before the next window reads the settings.
            SettingsStore store(Settings().dataFolder + "SKR_V500.CFG");
            QVERIFY(store.Write(kWindowPlacementRecord, far));
        }
        // Start rather than Restart, since the window is closed already and the stored record has
        // to stay as written.
        m = Start();
        QVERIFY(area.contains(m->frameGeometry()));
        QVERIFY(m->width() <= area.width() && m->height() <= area.height());
        // Maximised is kept too.
        m->showMaximized();
        QTest::qWait(20);
        m = Restart();
        QVERIFY(m->isMaximized());
        // Leaves the window unmaximised and at the initial size when this test is over.
        m->showNormal();
        m->resize(945, 595);
    }

    // At the minimum size and the initial one, in both palettes: every page shows all of its
    // controls without scrolling and with whole captions.
    void everyPageAtTheMinimumAndTheInitialSize() {
        if (!RoomForTheMinimumSize()) QSKIP("the screen is smaller than the minimum window size");
        std::string dir = home_->Folder("pages");
        // Twelve files, four in each of three folders, from 1 to 16501 bytes; the added 1 keeps
        // the first from being empty. File 4, for example, is sub1/file4.txt with 6001 bytes.
        for (int i = 0; i < 12; ++i)
            home_->File("pages/sub" + std::to_string(i % 3) + "/file" + std::to_string(i) + ".txt",
                        std::string(static_cast<size_t>(i * 1500 + 1), 'x'));
        // The disks page shows volumes of a machine of the test's own: a disk and a RAM disk.
        std::string fake = home_->Folder("machine");
        // A small copy of the layout Linux has under /dev and /sys: the partition's folder lies
        // inside its disk's folder, and the "removable" flag belongs to the disk.
        home_->File("machine/dev/sda1");
        home_->File("machine/sys/devices/pci/sda/removable", "0\n");
        home_->Folder("machine/sys/devices/pci/sda/sda1");
        home_->Folder("machine/sys/dev/block");
        // Named by device number as in sysfs. Seen from sys/dev/block, the two steps up lead to
        // sys, so the link ends at sys/devices/pci/sda/sda1.
        QCOMPARE(symlink("../../devices/pci/sda/sda1", (fake + "sys/dev/block/8:1").c_str()), 0);
        home_->Folder("machine/mnt/data");
        home_->Folder("machine/mnt/ram");
        // Lines in the form of /proc/self/mountinfo. The 8:1 of the first matches the link made
        // above; 0:41 of the tmpfs has no block device behind it.
        home_->File("machine/mountinfo", "20 1 8:1 / " + fake +
                                             "mnt/data rw - ext4 /dev/sda1 rw\n" + "21 1 0:41 / " +
                                             fake + "mnt/ram rw - tmpfs tmpfs rw\n");
        DriveSources disks{fake + "mountinfo", fake + "dev/", fake + "sys/"};
        for (const Palette& pal : kPalettes) {
            UsePalette(pal.dark, light_);
            for (QSize size : {QSize(652, 492), QSize(945, 595)}) {
                // On a 652 x 492 screen both sizes become the same, and so do their picture names.
                size = size.boundedTo(Area().size());
                MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
                m->resize(size);
                QTest::qWait(20);
                Shot(m, ShotName("start-screen", size, pal));
                // The page must be in front before the call, as hidden controls are passed over.
                // The wait lets the layout settle first.
                auto check = [&](QWidget* page, const char* what) {
                    QTest::qWait(10);
                    VerifyAllVisible(page, qPrintable(ShotName(what, size, pal)));
                    Shot(m, ShotName(what, size, pal));
                };
                // The search pages of each kind.
                m->ModeButton(ListKind::Files);
                m->Pager()->setCurrentIndex(MainWindow::pgSimple);
                check(m->SimplePageWidget(), "search-parameters");
                m->Pager()->setCurrentIndex(MainWindow::pgExtended);
                check(m->ExtendedPageWidget(), "ext-parameters");
                m->ModeButton(ListKind::Duplicates);
                m->Pager()->setCurrentIndex(MainWindow::pgSimple);
                check(m->SimplePageWidget(), "duplicates-search-parameters");
                m->Pager()->setCurrentIndex(MainWindow::pgExtended);
                check(m->ExtendedPageWidget(), "duplicates-ext-parameters");
                // Set up before the mode button is pressed: the button opens this dialog modally,
                // and the call would not come back until something closes it.
                OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
                m->ModeButton(ListKind::Text);
                m->Pager()->setCurrentIndex(MainWindow::pgSimple);
                check(m->SimplePageWidget(), "text-search-parameters");
                m->Pager()->setCurrentIndex(MainWindow::pgExtended);
                check(m->ExtendedPageWidget(), "text-ext-parameters");
                m->ModeButton(ListKind::DuplicateSet);
                check(m->DupSetPageWidget(), "dup-files-by-set");
                // Must be set before the disks mode is chosen, so that the page lists the made-up
                // volumes and not those of the machine running the test.
                m->DisksPageWidget()->sources = disks;
                m->ModeButton(ListKind::Disks);
                check(m->DisksPageWidget(), "disks-overview");
                m->OptionsButton();
                OptionsPage* o = m->OptionsPageWidget();
                // One name for each tab, in tab order. The loop runs to the tab count, so a tab
                // added to the options page needs a name here.
                const char* tabs[] = {"options-general", "options-archives", "options-exclusions"};
                for (int t = 0; t < o->tabs->count(); ++t) {
                    o->tabs->setCurrentIndex(t);
                    check(o, tabs[t]);
                }
                // The result list of a search.
                m->ModeButton(ListKind::Files);
                m->Pager()->setCurrentIndex(MainWindow::pgSimple);
                QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
                // The search runs on after the click. It is over when the list page is in front
                // and the progress window is gone; both are awaited for up to 20 seconds.
                QTRY_VERIFY_WITH_TIMEOUT(m->TabShown(MainWindow::pgList) && !progress_->Window(),
                                         20000);
                // Both ends belong to the range: rows 2, 3 and 4 give the "3" expected in the
                // label.
                m->ListPage()->List()->SelectRange(2, 4, true);
                m->ListPage()->List()->UpdateSelectedCount();
                QTRY_COMPARE(m->ListPage()->LabelText(QStringLiteral("lSelFiles")),
                             QStringLiteral("3"));
                m->ListPage()->Grid()->Repaint();
                check(m->ListPage(), "found-files");
            }
        }
        UsePalette(false, light_);
    }

    // Every dialog fits a screen of the minimum window size, in both palettes.
    void dialogsFitTheMinimumSize() {
        std::string dir = home_->Folder("dialogs");
        home_->File("dialogs/a.txt", "some text");
        home_->File("dialogs/b.txt", "more text");
        for (const Palette& pal : kPalettes) {
            UsePalette(pal.dark, light_);
            MainWindow* m = Start({QStringLiteral("/search"), Q(dir)});
            // Shrinks the dialog to its size hint and measures that against the fixed minimum
            // window size, whatever the real screen is. The dialog is its own window, so the
            // visibility check covers the whole of it. It must be shown before the call.
            auto fits = [&](QWidget* d, const char* what) {
                d->adjustSize();
                QTest::qWait(10);
                QString name =
                    QStringLiteral("%1-%2").arg(QLatin1String(what), QLatin1String(pal.name));
                QVERIFY2(
                    d->width() <= 652 && d->height() <= 492,
                    qPrintable(
                        QStringLiteral("%1 is %2x%3").arg(name).arg(d->width()).arg(d->height())));
                VerifyAllVisible(d, qPrintable(name));
                Shot(d, name);
            };
            {
                // Shown without a modal loop, so the test can go on and measure it. Each block
                // ends its dialog before the next one opens.
                TextOptionsDialog d(TextSearchBlock{});
                d.show();
                fits(&d, "text-search-dialog");
            }
            {
                SizeCriterionDialog d(SizeCriterion{});
                d.show();
                fits(&d, "file-size-dialog");
            }
            {
                DateCriterionDialog d(DateCriterion{}, 45000.5);
                d.show();
                fits(&d, "file-date-dialog");
            }
            {
                ListOptionsDialog d(m, m->font(), ListOptions());
                d.show();
                fits(&d, "list-options-dialog");
            }
            {
                DuplicateNote d(m);
                d.show();
                fits(&d, "duplicate-note");
            }
            {
                AboutDialog d(m);
                d.show();
                fits(&d, "about");
            }
            {
                FolderPicker d(m);
                d.show();
                fits(&d, "folder-picker");
            }
            {
                FileProperties p;
                QVERIFY(ReadFileProperties(dir + "a.txt", p));
                PropertiesDialog d(m, p);
                d.show();
                fits(&d, "properties");
            }
            {
                SmallProgress d(QStringLiteral("Inverting selections..."), [] {});
                d.show();
                fits(&d, "small-progress");
            }
            // The handler has to be waiting before Ask is called, because Ask returns only after
            // the question is answered; reject() answers it.
            OnModal<FiveAnswerQuestion>([&](FiveAnswerQuestion* d) {
                fits(d, "five-answer-question");
                d->reject();
            });
            FiveAnswerQuestion::Ask(
                m, QStringLiteral("Delete Files"),
                QStringLiteral("The file a.txt is read-only. Delete it anyway?"));
            // The dialogs of the result list's commands, on a real list.
            QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(m->TabShown(MainWindow::pgList) && !progress_->Window(),
                                     20000);
            FoundFilesPage* page = m->ListPage();
            page->List()->Select(0, true);
            page->Grid()->SetCurrent(0);
            struct Command {
                const char* action;
                const char* shot;
            };
            // Runs one list command and checks the dialog it opens. The null pointer passed first
            // is never read; it only tells the template which dialog class to wait for. `shot` is
            // copied so that the handler does not rely on this call's parameter.
            auto run = [&]<class T>(T*, const char* action, const char* shot) {
                OnModal<T>([&, shot](T* d) {
                    fits(d, shot);
                    d->reject();
                });
                page->Action(QLatin1String(action))->trigger();
            };
            // Copying and moving open the same dialog class, so they are told apart by their
            // action and picture names.
            run(static_cast<CopyDialog*>(nullptr), "Copy1", "copy-files");
            run(static_cast<CopyDialog*>(nullptr), "Move1", "move-files");
            run(static_cast<DeleteDialog*>(nullptr), "Delete2", "delete-files");
            run(static_cast<RenameDialog*>(nullptr), "Rename2", "rename");
            run(static_cast<SelectionsDialog*>(nullptr), "MoreSelections1", "selections");
            // The progress window of a search that found nothing.
            progress_->Open(ListKind::Text);
            progress_->ShowState("No files found.");
            progress_->ShowSearchText("needle");
            progress_->SetStopVisible(false);
            progress_->SetMainWindowButtonVisible(true);
            QTRY_VERIFY(progress_->Window());
            fits(progress_->Window(), "progress-text");
            // The button's own handler is called to end the progress window; the wait below makes
            // sure it is gone before the next round starts a new main window.
            progress_->Window()->MainWindowClick();
            QTRY_VERIFY(!progress_->Window());
        }
        UsePalette(false, light_);
    }

    // Rows with a colour of their own (selected, a duplicate group, deleted) are written in a
    // colour that reads on it; the other rows take the palette's, light or dark.
    void rowTextReadsOnItsBackground() {
        // Set before the window is made. Dark is the harder case: the palette's light text would
        // be hard to read on a row with a light colour of its own.
        UsePalette(true, light_);
        std::string dir = home_->Folder("colours");
        // The two x.bin files have equal content and form a duplicate pair. y.bin is also 4 bytes
        // long but differs, so size alone does not make it a match.
        home_->File("colours/one/x.bin", "same");
        home_->File("colours/two/x.bin", "same");
        home_->File("colours/y.bin", "else");
        MainWindow* m = Start({QStringLiteral("/duplicate"), Q(dir)});
        QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m->TabShown(MainWindow::pgList) && !progress_->Window(), 20000);
        FoundListModel* model = m->ListPage()->Grid()->Model();
        // Without this an empty list would pass, since the loop below would check nothing.
        QVERIFY(model->rowCount() >= 2);
        m->ListPage()->List()->Select(1, true);
        for (int r = 0; r < model->rowCount(); ++r) {
            QModelIndex ix = model->index(r, FoundListModel::kFile);
            QVariant bg = ix.data(Qt::BackgroundRole), fg = ix.data(Qt::ForegroundRole);
            // A model that gives no colour leaves the choice to the palette, so the same fallback
            // is used here for the ground and, below, for the text.
            QColor back =
                bg.isValid() ? bg.value<QColor>() : QApplication::palette().color(QPalette::Base);
            QColor fore =
                fg.isValid() ? fg.value<QColor>() : QApplication::palette().color(QPalette::Text);
            // 4.5 is the contrast WCAG asks for normal text at level AA. The dark palette's own
            // text on its base, 0xe6 on 0x24, reaches about 12.4.
            QVERIFY2(Contrast(back, fore) >= 4.5,
                     qPrintable(
                         QStringLiteral("row %1: %2 on %3").arg(r).arg(fore.name(), back.name())));
        }
        UsePalette(false, light_);
    }
};

// Creates the QApplication and runs the private slots in the order they are declared, between
// initTestCase and cleanupTestCase. The moc output is included below because the Q_OBJECT class is
// declared in a source file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

// Qt Test of the search pages, their dialogs, the Options page and the disks page: the grids'
// rules, the checks with their messages, the searches each page starts, and the page states
// and options kept across a restart of the main window.
#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "disks/DriveList.h"
#include "search/SearchOperation.h"
#include "settings/Options.h"
#include "settings/OptionsPageRules.h"
#include "settings/ParameterSets.h"
#include "settings/SearchContext.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"
#include "ui/app/MainWindow.h"
#include "ui/dialogs/DateCriterionDialog.h"
#include "ui/dialogs/DuplicateNote.h"
#include "ui/dialogs/FolderPicker.h"
#include "ui/dialogs/SizeCriterionDialog.h"
#include "ui/dialogs/TextOptionsDialog.h"
#include "ui/pages/DisksPage.h"
#include "ui/pages/DuplicateSetSearchPage.h"
#include "ui/pages/ExtendedSearchPage.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/OptionsPage.h"
#include "ui/pages/SimpleSearchPage.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/MaskGrid.h"
#include "ui/widgets/SearchGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QUrl>

#include <fstream>
#include <memory>
#include <unistd.h>

using namespace skr;
using test::OnModal;
using test::RecordingMessages;
using test::Shot;

class TestPages : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> home_;
    RecordingMessages messages_;
    std::unique_ptr<QtEvents> events_;
    std::unique_ptr<ProgressView> progress_;
    std::unique_ptr<MainWindow> main_;

    MainWindow* Start() {
        test::LetWindowGo(main_);
        // The window before is gone: its store goes with it, as at the end of a run.
        SetStore(nullptr);
        main_ = std::make_unique<MainWindow>(QStringList{}, progress_.get());
        main_->Pages().DefaultFolders = {"/"};
        SetUi(&messages_, progress_.get(), main_->CoreView(), events_.get());
        Options().ShowDupNote = 0;
        main_->show();
        QTest::qWait(20);
        return main_.get();
    }
    // Closes the main window as the user does: options and page states are stored.
    void Restart() {
        main_->close();
        QTest::qWait(20);
        Start();
    }
    // The list is shown and the run has handed back.
    bool SearchDone() {
        return main_->TabShown(MainWindow::pgList) && !progress_->Window() && test::RunFinished();
    }
    std::string Folder(const std::string& rel) { return home_->Folder(rel); }

private Q_SLOTS:
    void initTestCase() {
        home_ = std::make_unique<test::TempDir>();
        test::KeepUserFoldersIn(*home_);
        events_ = std::make_unique<QtEvents>();
        progress_ = std::make_unique<ProgressView>();
        SetUi(&messages_, progress_.get(), nullptr, events_.get());
    }
    void cleanupTestCase() { test::EndWindowTest(main_, progress_, events_, home_); }
    void init() { messages_.Log.clear(); }

    void folderGridRules() {
        FolderGrid grid(QStringLiteral("g"), true, true);
        grid.AddFolder(QStringLiteral("/data/"), false);
        grid.AddFolder(QStringLiteral("/data"), false); // the same folder without "/"
        grid.AddFolder(QStringLiteral("/Data"), true);  // another folder on Linux
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.FolderAt(0), QStringLiteral("/Data/"));
        QVERIFY(grid.SearchAt(1) && grid.SubdirAt(1));
        // "Subdir." cannot be clicked while "Search" is off; an unchecked row is grey.
        grid.ClickCheck(1, FolderGrid::kColSearch);
        QVERIFY(!grid.SearchAt(1) && grid.GreyAt(1) && !grid.GreyAt(0));
        grid.ClickCheck(1, FolderGrid::kColSubdir);
        QVERIFY(grid.SubdirAt(1));
        grid.ClickCheck(1, FolderGrid::kColSearch);
        QVERIFY(grid.SearchAt(1) && !grid.GreyAt(1));
        // Removing every row leaves one empty row whose boxes cannot be clicked.
        grid.selectAll();
        grid.RemoveSelectedRows();
        QCOMPARE(grid.RowCount(), 1);
        QVERIFY(grid.FolderAt(0).isEmpty() && !grid.SearchAt(0));
        grid.ClickCheck(0, FolderGrid::kColSearch);
        QVERIFY(!grid.SearchAt(0));
        QVERIFY(grid.Rows().empty());
        // The empty row takes the next folder.
        grid.AddFolder(QStringLiteral("/x"), false);
        QCOMPARE(grid.RowCount(), 1);
        // The grid holds 100 folders: the 101st is refused with TooManyFolders, and the rest
        // of that addition is dropped.
        QStringList many;
        for (int i = 0; i < 101; ++i)
            many << QStringLiteral("/f%1").arg(i, 3, 10, QLatin1Char('0'));
        QVERIFY(!grid.AddFolders(many));
        QCOMPARE(grid.RowCount(), 100);
        QVERIFY(messages_.Log.contains(
            QStringLiteral("ErrorText(Max. number of Drives/folders reached (100))")));
        // Double-click on a folder: the chosen folder replaces it unless another row holds it.
        FolderGrid two(QStringLiteral("t"), true, true);
        two.AddFolder(QStringLiteral("/b"), false);
        two.AddFolder(QStringLiteral("/c"), false);
        two.ClickCheck(1, FolderGrid::kColSearch);
        two.AskFolder = [](const QString& preset) {
            return preset == QLatin1String("/c/") ? QStringLiteral("/a") : QStringLiteral("/b");
        };
        Q_EMIT two.itemDoubleClicked(two.topLevelItem(0), FolderGrid::kColFolder);
        QCOMPARE(two.FolderAt(0), QStringLiteral("/b/")); // "/b" is there already
        Q_EMIT two.itemDoubleClicked(two.topLevelItem(1), FolderGrid::kColFolder);
        QCOMPARE(two.FolderAt(0), QStringLiteral("/a/")); // replaced, checked, sorted
        QVERIFY(two.SearchAt(0) && two.SubdirAt(0));
        // A grid that does not grey its rows (the source folders of a set).
        FolderGrid plain(QStringLiteral("p"), false, false);
        plain.AddFolder(QStringLiteral("/a"), false);
        plain.ClickCheck(0, FolderGrid::kColSearch);
        QVERIFY(!plain.GreyAt(0));
    }

    void droppingFolders() {
        std::string dir = Folder("drop/folder");
        std::string file = home_->File("drop/file.txt", "x");
        FolderGrid grid(QStringLiteral("g"), true, true);
        auto drop = [](FolderGrid& g, const std::string& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(Q(path))});
            g.Drop(&data);
        };
        drop(grid, file);
        QCOMPARE(grid.RowCount(), 0);
        drop(grid, dir);
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.FolderAt(0), Q(dir));
        // A grid that is no drop target takes nothing.
        FolderGrid noDrop(QStringLiteral("n"), false, false);
        drop(noDrop, dir);
        QCOMPARE(noDrop.RowCount(), 0);
    }

    void maskGridAndDuplicateGroup() {
        MaskGrid grid(QStringLiteral("m"));
        grid.Refuse = [](const std::string& m) { return m == "*.*"; };
        QVERIFY(grid.EditCell(0, QStringLiteral("  *.txt ")));
        QVERIFY(!grid.EditCell(0, QStringLiteral("*.*")));
        QCOMPARE(grid.Masks(), std::vector<std::string>{"*.txt"});
        grid.EditCell(1, QStringLiteral("*.doc"));
        grid.selectRow(0);
        grid.RemoveSelectedRows();
        QCOMPARE(grid.rowCount(), 100);
        QCOMPARE(grid.Masks(), std::vector<std::string>{"*.doc"});

        DupGroup dup(QStringLiteral("t"), false);
        dup.Load({true, false, false});
        QVERIFY(!dup.cbIgnoreExt->isEnabled());
        dup.show();
        QTest::mouseClick(dup.cbContent, Qt::LeftButton, {},
                          QPoint(4, dup.cbContent->height() / 2));
        QVERIFY(!dup.cbContent->isChecked());
        QVERIFY(dup.cbName->isChecked()); // never both off
        QVERIFY(dup.cbIgnoreExt->isEnabled());
    }

    void sizeAndDateDialogs() {
        SizeCriterion size{};
        size.Comparison = kSizeLarger;
        SizeCriterionDialog dlg(size);
        QVERIFY(dlg.rbIgnore->isChecked() && !dlg.edSize->isEnabled() &&
                !dlg.grpRange->isEnabled());
        dlg.rbSpecific->setChecked(true);
        QVERIFY(dlg.edSize->isEnabled() && !dlg.grpRange->isEnabled());
        dlg.rbSmaller->setChecked(true);
        dlg.edSize->setText(QStringLiteral("0"));
        QVERIFY(!dlg.OkClick());
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(10002)"));
        // Six digits at most.
        dlg.edSize->clear();
        QTest::keyClicks(dlg.edSize, QStringLiteral("12345678"));
        QCOMPARE(dlg.edSize->text(), QStringLiteral("123456"));
        // 1 MB to 1000 KB is refused, 1 MB to 1024 KB is taken.
        dlg.rbRange->setChecked(true);
        dlg.edfromSize->setText(QStringLiteral("1"));
        dlg.fromSizeType->setCurrentText(QStringLiteral("MB"));
        dlg.edToSize->setText(QStringLiteral("1000"));
        dlg.toSizeType->setCurrentText(QStringLiteral("KB"));
        QVERIFY(!dlg.OkClick());
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(10003)"));
        dlg.edToSize->setText(QStringLiteral("1024"));
        QVERIFY(dlg.OkClick());
        QCOMPARE(dlg.Data().Type, kCriterionRange);
        QCOMPARE(int64_t{dlg.Data().Lower},
                 int64_t{1}); // copies: the packed fields are not aligned
        QCOMPARE(dlg.Data().LowerUnit, kUnitMB);
        QCOMPARE(int64_t{dlg.Data().Upper}, int64_t{1024});
        QCOMPARE(dlg.Data().UpperUnit, kUnitKB);

        DateCriterion date{};
        DateCriterionDialog dd(date, EncodeDate(2011, 3, 15) + EncodeTime(9, 30));
        QVERIFY(dd.rbIgnore->isChecked());
        QCOMPARE(dd.dtSpecific->date(), QDate(2011, 3, 15));
        QCOMPARE(dd.edTimeFrom->time(), QTime(0, 0));
        dd.rbRange->setChecked(true);
        dd.dtFrom->setDate(QDate(2011, 3, 2));
        dd.edTimeFrom->setTime(QTime(0, 0));
        dd.dtTo->setDate(QDate(2011, 3, 1));
        dd.edTimeTo->setTime(QTime(23, 59));
        QVERIFY(!dd.OkClick());
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(10004)"));
        dd.dtTo->setDate(QDate(2011, 3, 2));
        QVERIFY(dd.OkClick());
        QCOMPARE(dd.Data().Type, kCriterionRange);
        QCOMPARE(double{dd.Data().LastTime}, EncodeTime(23, 59));
    }

    void textDialog() {
        TextSearchBlock block{};
        TextOptionsDialog dlg(block);
        // "Show line number" needs "Show found line" and checks it.
        QVERIFY(!dlg.cbLineNr->isEnabled());
        dlg.show();
        dlg.cbLine->click();
        QVERIFY(dlg.cbLineNr->isEnabled());
        dlg.cbLine->click();
        QVERIFY(!dlg.cbLineNr->isEnabled());
        dlg.cbLine->click();
        dlg.cbLineNr->click();
        dlg.cbLine->click(); // off again: line numbers stay checked but cannot be clicked
        dlg.cbLine->click();
        // A count of 0 unchecks its box; checked with 0 lines is refused with EnterLineCount.
        dlg.edBefore->clear();
        QTest::keyClicks(dlg.edBefore, QStringLiteral("3"));
        QVERIFY(dlg.cbBefore->isChecked());
        dlg.edBefore->clear();
        QTest::keyClicks(dlg.edBefore, QStringLiteral("0"));
        QVERIFY(!dlg.cbBefore->isChecked());
        dlg.cbBefore->setChecked(true);
        dlg.edText->setText(QStringLiteral("x"));
        QVERIFY(!dlg.OkClick());
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(30)"));
        dlg.cbBefore->setChecked(false);
        // Hex codes.
        dlg.cbHex->setChecked(true);
        struct Case {
            const char* text;
            const char* log;
        } cases[] = {{"0d 0a", "ErrorMsg(27)"}, {"ABC", "ErrorMsg(28)"}, {"", "ErrorMsg(26)"}};
        for (const auto& c : cases) {
            dlg.edText->setText(QString::fromLatin1(c.text));
            QVERIFY(!dlg.OkClick());
            QCOMPARE(messages_.Log.last(), QString::fromLatin1(c.log));
        }
        dlg.edText->setText(QStringLiteral("0d 0a"));
        dlg.OkClick();
        QCOMPARE(dlg.edText->selectedText(), QStringLiteral(" ")); // the offending blank
        dlg.edText->setText(QStringLiteral("0D0A"));
        QVERIFY(dlg.OkClick());
        QCOMPARE(int(dlg.Result().TextLength), 2);
        QCOMPARE(int(dlg.Result().Text[0]), 13);
        QCOMPARE(int(dlg.Result().Text[1]), 10);
        QVERIFY(dlg.Result().ShowLine && dlg.Result().LineNumbers);
        // Fast Text Search switches the other options off in the block.
        dlg.cbFast->click();
        QVERIFY(!dlg.cbHex->isEnabled() && !dlg.cbHex->isChecked() && dlg.cbOne->isEnabled());
        dlg.edText->setText(QStringLiteral("abc"));
        QVERIFY(dlg.OkClick());
        const TextSearchBlock& r = dlg.Result();
        QVERIFY(r.Fast && !r.Hex && !r.WholeWords && !r.ShowLine && !r.LineNumbers &&
                !r.LinesBefore && !r.LinesAfter);
        // Shown again, the block's options come back.
        TextOptionsDialog again(r);
        QVERIFY(again.cbFast->isChecked() && !again.cbLine->isEnabled());
        QCOMPARE(again.edText->text(), QStringLiteral("abc"));
    }

    void textDialogRegularExpression() {
        TextSearchBlock block{};
        TextOptionsDialog dlg(block);
        dlg.show();
        QVERIFY(dlg.cbRegex->isEnabled() && !dlg.cbRegex->isChecked());
        // Greyed while hex codes or the fast search are chosen; whole words go with it.
        dlg.cbHex->click();
        QVERIFY(!dlg.cbRegex->isEnabled());
        dlg.cbHex->click();
        dlg.cbWord->click();
        dlg.cbRegex->click();
        QVERIFY(!dlg.cbWord->isEnabled() && !dlg.cbWord->isChecked());
        // A pattern the dialect refuses: the message, and the text selected.
        dlg.edText->setText(QStringLiteral("(?=x)a"));
        QVERIFY(!dlg.OkClick());
        QCOMPARE(messages_.Log.last(),
                 QStringLiteral("ErrorText(Invalid regular expression: invalid perl operator: "
                                "(?= (look-ahead and look-behind are not supported))"));
        QCOMPARE(dlg.edText->selectedText(), QStringLiteral("(?=x)a"));
        dlg.edText->setText(QStringLiteral("mutex_(un)?lock"));
        QVERIFY(dlg.OkClick());
        QVERIFY(dlg.RegexResult() && !dlg.Result().WholeWords);
        TextOptionsDialog again(dlg.Result(), nullptr, true);
        QVERIFY(again.cbRegex->isChecked() && !again.cbWord->isEnabled());
        again.cbFast->click();
        QVERIFY(!again.cbRegex->isEnabled() && !again.cbRegex->isChecked());
        QVERIFY(again.OkClick());
        QVERIFY(!again.RegexResult());
    }

    void simplePageTextSearch() {
        std::string dir = Folder("text");
        home_->File("text/a.txt", "one needle here\n");
        home_->File("text/b.txt", "nothing\n");
        home_->File("text/sub/c.log", "Needle\n");
        MainWindow* m = Start();
        // "Search Text" asks for the text at once; cancelled, the page waits for one.
        bool asked = false;
        OnModal<TextOptionsDialog>([&asked](TextOptionsDialog* d) {
            asked = true;
            d->reject();
        });
        m->ModeButton(ListKind::Text);
        QVERIFY(asked);
        QCOMPARE(m->ActivePage(), MainWindow::pgSimple);
        SimpleSearchPage* page = m->SimplePageWidget();
        QVERIFY(page->Text()->isVisible() && !page->Dup()->isVisible());
        QCOMPARE(page->Text()->Label()->text(),
                 QStringLiteral("* click on change to enter text *"));
        page->Folders()->Load({{dir, true, true}});
        // No text yet: EnterSearchText, nothing starts.
        QTest::mouseClick(page->SearchButton(), Qt::LeftButton);
        QCOMPARE(messages_.Log, QStringList{QStringLiteral("ErrorMsg(26)")});
        QVERIFY(!CurrentSearch());
        // The text entered in the dialog goes to both pages.
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) {
            d->edText->setText(QStringLiteral("needle"));
            d->cbLine->click();
            Shot(d, "text-search-dialog");
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCont")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(page->Text()->ChangeButton(), Qt::LeftButton);
        QCOMPARE(page->Text()->Label()->text(), QStringLiteral("needle"));
        QCOMPARE(m->ExtendedPageWidget()->text->Label()->text(), QStringLiteral("needle"));
        Shot(m, "search-text-page");
        QTest::mouseClick(page->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QCOMPARE(CurrentSearch()->Kind, ListKind::Text);
        // a.txt and c.log (without "Match case"), each with its found line.
        QCOMPARE(m->ListPage()->LabelText(QStringLiteral("lFoundFiles")), QStringLiteral("2"));
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 4);
        Shot(m, "found-text");
    }

    void extPageChecksAndSearch() {
        std::string dir = Folder("ext");
        home_->File("ext/keep/a.txt", "aaaa");
        home_->File("ext/keep/b.doc", "bb");
        home_->File("ext/skip/c.txt", "cccccc");
        MainWindow* m = Start();
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        ExtendedSearchPage* page = m->ExtendedPageWidget();
        QVERIFY(!page->dup->isVisible() && !page->text->isVisible());
        QCOMPARE(page->lSize1->text(), QStringLiteral("ignored"));
        // Contradictions are collected into one message; nothing starts.
        page->folders->Load({{dir + "skip/", true, true}});
        page->exclFolders->Load({{dir, true, true}});
        page->masks->Load({"a.txt"});
        page->exclMasks->Load({"*.TXT"});
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(messages_.Log.size(), 1);
        QCOMPARE(messages_.Log[0],
                 Q("ErrorText(Search folder " + dir + "skip/ and excluded folder " + dir +
                   " are contradicting.\nSearch file a.txt and excluded file *.TXT are "
                   "contradicting.\n)"));
        QVERIFY(!CurrentSearch());
        // An excluded mask that leaves out everything is refused as it is typed.
        messages_.Log.clear();
        QVERIFY(!page->exclMasks->EditCell(1, QStringLiteral("*.?")));
        QCOMPARE(messages_.Log,
                 QStringList{QStringLiteral("ErrorText(The mask *.? was not taken: as an excluded "
                                            "mask it matches \"*\" or \"*.*\" and would leave "
                                            "out every file.)")});
        QVERIFY(page->exclMasks->EditCell(1, QStringLiteral("*.tx?")));
        // Search folder, excluded subfolder, a mask and a size: the criteria reach the search.
        messages_.Log.clear();
        page->folders->Load({{dir, true, true}});
        page->exclFolders->Load({{dir + "skip/", true, true}});
        page->masks->Load({"*.txt", "*.doc"});
        page->exclMasks->Load({});
        OnModal<SizeCriterionDialog>([](SizeCriterionDialog* d) {
            d->rbSpecific->setChecked(true);
            d->rbLarger->setChecked(true);
            d->edSize->setText(QStringLiteral("3"));
            Shot(d, "file-size-dialog");
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        QTest::mouseClick(page->btnSize, Qt::LeftButton);
        QCOMPARE(page->lSize1->text(), QStringLiteral("larger than 3 byte(s)"));
        QVERIFY(page->grpSize->font().bold() && !page->grpDate->font().bold());
        page->cbArchive->click();
        QVERIFY(page->grpAttr->font().bold());
        page->cbArchive->click();
        QVERIFY(!page->grpAttr->font().bold());
        Shot(m, "ext-parameters");
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QVERIFY(messages_.Log.isEmpty());
        QCOMPARE(CurrentSearch()->Kind, ListKind::Files);
        // Only a.txt: b.doc is too small and c.txt lies in the excluded folder.
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 1);
        QCOMPARE(m->ListPage()->Grid()->Model()->index(0, 0).data().toString(),
                 QStringLiteral("a.txt"));
        // The last active page of the kind is the extended one.
        QCOMPARE(m->Pages().ReadActivePage(ListKind::Files), std::string("pgExtended"));
    }

    void regularExpressionsOnThePages() {
        std::string dir = Folder("rx");
        home_->File("rx/abc.c", "mutex_unlock(x)\n");
        home_->File("rx/a.c", "x\n");
        home_->File("rx/x.txt", "mutex_lock(y)\n");
        MainWindow* m = Start();
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        ExtendedSearchPage* page = m->ExtendedPageWidget();
        page->folders->Load({{dir, true, true}});
        page->masks->Load({"^a[a-z]+\\.c$", "[b"});
        page->cbRegex->click();
        // The mask that cannot be used is marked, its tip says why, and the search is refused.
        QCOMPARE(page->masks->item(1, 0)->toolTip(),
                 QStringLiteral("Invalid regular expression: missing ]: [b"));
        QVERIFY(page->masks->item(0, 0)->toolTip().isEmpty());
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(),
                 QStringLiteral("ErrorText(Invalid regular expression: missing ]: [b\n)"));
        QVERIFY(!CurrentSearch());
        page->masks->Load({"^a[a-z]+\\.c$"});
        QTest::mouseClick(page->btnSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 1);
        QCOMPARE(m->ListPage()->Grid()->Model()->index(0, 0).data().toString(),
                 QStringLiteral("abc.c"));
        // A text search for a regular expression from the dialog.
        m->ShowMainWindow();
        // "Search Text" opens the dialog at once.
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) {
            d->edText->setText(QStringLiteral("mutex_(un)?lock\\("));
            d->cbRegex->click();
            d->cbLine->click();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnCont")),
                              Qt::LeftButton);
        });
        m->ModeButton(ListKind::Text);
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        m->SimplePageWidget()->Folders()->Load({{dir, true, true}});
        QTest::mouseClick(m->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QCOMPARE(m->ListPage()->LabelText(QStringLiteral("lFoundFiles")), QStringLiteral("2"));
        // Both check boxes come back after a restart.
        m->ModeButton(ListKind::Files);
        Restart();
        m = main_.get();
        m->ModeButton(ListKind::Files);
        QVERIFY(m->ExtendedPageWidget()->cbRegex->isChecked());
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
        m->ModeButton(ListKind::Text);
        QVERIFY(m->Pages().Simple.TextRegex);
        // Off again for the slots after this one, which share the data folder.
        m->Pages().SetSearchText(ListKind::Text, m->Pages().Simple.Text, false);
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        m->ExtendedPageWidget()->cbRegex->click();
        m->ModeButton(ListKind::Duplicates);
        m->ModeButton(ListKind::Files);
        QVERIFY(!m->ExtendedPageWidget()->cbRegex->isChecked());
    }

    void pageStatesAndParameterSetsKeptAcrossARestart() {
        MainWindow* m = Start();
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        ExtendedSearchPage* page = m->ExtendedPageWidget();
        page->folders->Load({{"/one/", true, false}, {"/two/", false, true}});
        page->masks->Load({"*.jpg", "*.png"});
        page->cbHidden->click();
        // A named set with two masks and two folders.
        page->edParName->setEditText(QStringLiteral("pictures"));
        QTest::mouseClick(page->btnSavePar, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(), QStringLiteral("InfoText(Parameters saved.)"));
        QCOMPARE(m->ParamSets().Names(), std::vector<std::string>{"pictures"});
        // An empty name: EnterName and the focus on the name box.
        page->edParName->setEditText(QString());
        QTest::mouseClick(page->btnSavePar, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(8)"));
        // The page as it was left comes back after a restart.
        page->masks->Load({"*.mp3"});
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
        m->ModeButton(ListKind::Text); // leaving the kind stores its pages
        Restart();
        m = main_.get();
        m->ModeButton(ListKind::Files);
        QCOMPARE(m->ActivePage(), MainWindow::pgExtended);
        page = m->ExtendedPageWidget();
        QCOMPARE(page->masks->Masks(), std::vector<std::string>{"*.mp3"});
        QCOMPARE(page->folders->Rows(),
                 (std::vector<FolderRow>{{"/one/", true, false}, {"/two/", false, true}}));
        QVERIFY(page->cbHidden->isChecked() && page->grpAttr->font().bold());
        QVERIFY(page->folders->GreyAt(1));
        // The saved set loads back; "Restore default entries" gives the defaults.
        QCOMPARE(page->edParName->count(), 1);
        QTest::mouseClick(page->btnDefaults, Qt::LeftButton);
        QCOMPARE(page->masks->Masks(), std::vector<std::string>{"*.*"});
        QVERIFY(!page->cbHidden->isChecked());
        page->edParName->setEditText(QStringLiteral("pictures"));
        QTest::mouseClick(page->btnLoadPar, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(), QStringLiteral("InfoText(Parameters loaded.)"));
        QCOMPARE(page->masks->Masks(), (std::vector<std::string>{"*.jpg", "*.png"}));
        QCOMPARE(page->folders->Rows()[0], (FolderRow{"/one/", true, false}));
        // Deleting asks first (answered Yes here) and empties the name box.
        QTest::mouseClick(page->btnDelPar, Qt::LeftButton);
        QVERIFY(messages_.Log.contains(QStringLiteral("YesNo(Delete?)")));
        QCOMPARE(page->edParName->count(), 0);
        // The simple page of another kind keeps its own state.
        m->ModeButton(ListKind::Duplicates);
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        QVERIFY(m->SimplePageWidget()->Dup()->isVisible());
        QVERIFY(m->SimplePageWidget()->Dup()->cbContent->isChecked());
    }

    // Going from kind to kind (through pages of other modes, with "Ext.Parameters" left open)
    // keeps each kind's own pages: none is saved under another kind.
    void pagesKeptPerKindThroughOtherModes() {
        MainWindow* m = Start();
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        m->SimplePageWidget()->Folders()->Load({{"/files-simple/", true, true}});
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        m->ExtendedPageWidget()->masks->Load({"*.files"});
        m->ModeButton(ListKind::Duplicates);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        m->ExtendedPageWidget()->masks->Load({"*.dups"});
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
        m->ModeButton(ListKind::Text);
        m->ModeButton(ListKind::DuplicateSet);
        m->ModeButton(ListKind::Disks);
        m->OptionsButton();
        m->ModeButton(ListKind::Files);
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        QCOMPARE(m->SimplePageWidget()->Folders()->Rows(),
                 (std::vector<FolderRow>{{"/files-simple/", true, true}}));
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        QCOMPARE(m->ExtendedPageWidget()->masks->Masks(), std::vector<std::string>{"*.files"});
        m->ModeButton(ListKind::Duplicates);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        QCOMPARE(m->ExtendedPageWidget()->masks->Masks(), std::vector<std::string>{"*.dups"});
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
        m->ModeButton(ListKind::Text);
        m->Pager()->setCurrentIndex(MainWindow::pgExtended);
        QCOMPARE(m->ExtendedPageWidget()->masks->Masks(), std::vector<std::string>{"*.*"});
        // The other tests start on "Search Parameters" of each kind.
        for (ListKind k : {ListKind::Files, ListKind::Duplicates}) {
            m->ModeButton(k);
            m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        }
        OnModal<TextOptionsDialog>([](TextOptionsDialog* d) { d->reject(); });
        m->ModeButton(ListKind::Text);
        m->Pager()->setCurrentIndex(MainWindow::pgSimple);
        m->LeavePage();
    }

    void duplicateSearches() {
        std::string dir = Folder("dups");
        home_->File("dups/src/photo.jpg", "same bytes");
        home_->File("dups/src/other.jpg", "unique");
        home_->File("dups/copy/photo-copy.jpg", "same bytes");
        home_->File("dups/copy/more/photo.jpg", "same bytes");
        MainWindow* m = Start();
        // Within folders, by content, from "Search Parameters".
        m->ModeButton(ListKind::Duplicates);
        SimpleSearchPage* simple = m->SimplePageWidget();
        QVERIFY(simple->Dup()->isVisible() && !simple->Text()->isVisible());
        simple->Folders()->Load({{dir, true, true}});
        QTest::mouseClick(simple->SearchButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QCOMPARE(CurrentSearch()->Kind, ListKind::Duplicates);
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 3);
        QTest::qWait(50); // the page takes its layout for the duplicate statistics
        Shot(m, "found-duplicates");
        // By set: only the copies in the search folders.
        m->ModeButton(ListKind::DuplicateSet);
        DuplicateSetSearchPage* set = m->DupSetPageWidget();
        set->SourceFolders->Load({{dir + "src/", true, true}});
        set->SearchFolders->Load({{dir + "copy/", true, true}});
        QTest::mouseClick(set->BtnSearch, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QCOMPARE(CurrentSearch()->Kind, ListKind::DuplicateSet);
        QAbstractItemModel* list = m->ListPage()->Grid()->Model();
        QCOMPARE(list->rowCount(), 2);
        for (int r = 0; r < 2; ++r)
            QVERIFY(list->index(r, 1).data().toString().startsWith(Q(dir + "copy/")));
    }

    void dupSetPageChecks() {
        MainWindow* m = Start();
        m->ModeButton(ListKind::DuplicateSet);
        QCOMPARE(m->ActivePage(), MainWindow::pgDupSet);
        QVERIFY(m->ModeButtonOf(ListKind::Duplicates)->isChecked());
        DuplicateSetSearchPage* page = m->DupSetPageWidget();
        QVERIFY(page->Dup->cbContent->isChecked() && !page->Dup->cbIgnoreExt->isEnabled());
        page->SourceFolders->Load({{"/home/me/Pictures/", true, true}});
        page->SearchFolders->Load(
            {{"/media/backup/", true, true}, {"/home/me/Downloads/", true, true}});
        page->SourceMasks->Load({"*.jpg", "*.png"});
        Shot(m, "dup-set");
        // Nothing ticked on either side and a filter that an excluded mask leaves out.
        page->SourceFolders->Load({{"/src/", false, true}});
        page->SearchFolders->Load({{"/dst/", false, true}});
        QVERIFY(!page->SourceFolders->GreyAt(0) && page->SearchFolders->GreyAt(0));
        page->SourceMasks->Load({"a.jpg"});
        page->ExclMasks->Load({"*.JPG"});
        QTest::mouseClick(page->BtnSearch, Qt::LeftButton);
        QCOMPARE(messages_.Log,
                 QStringList{QStringLiteral(
                     "ErrorText(Enter and select at least one source folder.\n"
                     "Enter and select at least one search folder.\n"
                     "Source file filter a.jpg and Exclude file *.JPG are contradicting.\n)")});
        QVERIFY(!CurrentSearch());
        // The page was stored when its search was asked for.
        MainWindow* again = Start();
        again->ModeButton(ListKind::DuplicateSet);
        QCOMPARE(again->DupSetPageWidget()->SourceMasks->Masks(),
                 std::vector<std::string>{"a.jpg"});
    }

    void optionsPage() {
        MainWindow* m = Start();
        m->OptionsButton();
        OptionsPage* o = m->OptionsPageWidget();
        QVERIFY(o->cbThreads->isChecked() && o->cbThreads->font().bold());
        o->cbHidden->click();
        QVERIFY(Options().ExcludeHidden && o->cbHidden->font().bold());
        // Matrix: a row or column with all cells off is struck out; all 21 off turns the
        // archive search off, and turning it on again turns all cells on.
        for (int t = kArchiveZip; t <= kArchive7z; ++t) o->ClickMatrix(kArchiveFileSearch, t);
        QVERIFY(o->FunctionStruck(kArchiveFileSearch) && !o->FunctionStruck(kArchiveDuplicates) &&
                !o->TypeStruck(kArchiveZip));
        for (int f : {kArchiveDuplicates, kArchiveTextSearch}) o->ClickMatrix(f, kArchiveZip);
        QVERIFY(o->TypeStruck(kArchiveZip));
        for (int f : {kArchiveDuplicates, kArchiveTextSearch})
            for (int t = kArchiveCab; t <= kArchive7z; ++t) o->ClickMatrix(f, t);
        QVERIFY(!Options().SearchArchives && !o->cbArchives->isChecked());
        o->ClickMatrix(kArchiveDuplicates, kArchiveArj);
        QVERIFY(Options().SearchArchives && o->cbArchives->isChecked());
        QCOMPARE(int(Options().ArchiveMatrix[7 + 2]), 1); // duplicates, ARJ
        o->ClickMatrix(kArchiveDuplicates, kArchiveArj);
        QVERIFY(!o->cbArchives->isChecked());
        o->cbArchives->click();
        for (uint8_t b : Options().ArchiveMatrix) QCOMPARE(int(b), 1);
        o->tabs->setCurrentIndex(1);
        Shot(m, "options-archives");
        // Exclusions: rows into the record at once; a mask that leaves out everything is
        // refused.
        o->gridExcl->AddFolder(QStringLiteral("/backup"), true);
        std::vector<FolderRow> rows = ExcludedFolderRows(Options());
        QVERIFY(std::find(rows.begin(), rows.end(), FolderRow{"/backup/", true, true}) !=
                rows.end());
        messages_.Log.clear();
        QVERIFY(!o->exclFilesOpt->EditCell(12, QStringLiteral("*.*")));
        QVERIFY(messages_.Log.value(0).startsWith(
            QStringLiteral("ErrorText(The mask *.* was not taken")));
        QVERIFY(o->exclFilesOpt->EditCell(12, QStringLiteral("*.bak")));
        QCOMPARE(TextExclusionMasks(Options()).back(), std::string("*.bak"));
        o->tabs->setCurrentIndex(2);
        Shot(m, "options-exclusions");
        // Kept across a restart.
        Restart();
        QVERIFY(Options().ExcludeHidden);
        QCOMPARE(TextExclusionMasks(Options()).back(), std::string("*.bak"));
        m = main_.get();
        m->OptionsButton();
        QVERIFY(m->OptionsPageWidget()->cbHidden->isChecked());
        // "Restore ALL previous settings" goes back to what was stored.
        m->OptionsPageWidget()->cbHidden->click();
        QVERIFY(!Options().ExcludeHidden);
        QTest::mouseClick(m->OptionsPageWidget()->btnRestoreAll, Qt::LeftButton);
        QVERIFY(Options().ExcludeHidden && m->OptionsPageWidget()->cbHidden->isChecked());
        m->OptionsPageWidget()->cbHidden->click();
    }

    void disksPage() {
        // A machine of the test's own: a disk, a RAM disk and a CD.
        test::TempDir fake;
        std::string root = fake.Path();
        for (const char* dev : {"sda1", "sr0"}) fake.File(std::string("dev/") + dev);
        fake.File("sys/devices/pci/sda/removable", "0\n");
        fake.Folder("sys/devices/pci/sda/sda1");
        fake.File("sys/devices/ata/sr0/removable", "1\n");
        fake.Folder("sys/dev/block");
        QCOMPARE(symlink("../../devices/pci/sda/sda1", (root + "sys/dev/block/8:1").c_str()), 0);
        QCOMPARE(symlink("../../devices/ata/sr0", (root + "sys/dev/block/11:0").c_str()), 0);
        for (const char* mnt : {"disk", "ram", "cd"}) fake.Folder(std::string("mnt/") + mnt);
        {
            std::ofstream mi(root + "mountinfo");
            mi << "20 1 8:1 / " << root << "mnt/disk rw - ext4 /dev/sda1 rw\n"
               << "21 1 0:41 / " << root << "mnt/ram rw - tmpfs tmpfs rw\n"
               << "22 1 11:0 / " << root << "mnt/cd ro - iso9660 /dev/sr0 ro\n";
        }
        MainWindow* m = Start();
        DisksPage* d = m->DisksPageWidget();
        d->sources = {root + "mountinfo", root + "dev/", root + "sys/"};
        m->ModeButton(ListKind::Disks);
        QCOMPARE(m->ActivePage(), MainWindow::pgDisks);
        auto names = [d] {
            QStringList n;
            for (int r = 0; r < d->gridDrives->rowCount(); ++r)
                n << d->gridDrives->item(r, DisksPage::kColDrive)->text();
            return n;
        };
        QString disk = Q(root + "mnt/disk/"), ram = Q(root + "mnt/ram/"), cd = Q(root + "mnt/cd/");
        QCOMPARE(names(), (QStringList{disk, ram})); // CD/DVD drives ignored at first
        d->cbIgnoreCD->click();
        QCOMPARE(names(), (QStringList{disk, ram, cd}));
        d->cbInternal->click();
        QCOMPARE(names(), QStringList{disk});
        QVERIFY(d->cbInternal->font().bold());
        d->cbInternal->click();
        // F5 reads the drives again: a volume mounted since shows up.
        fake.Folder("mnt/usb");
        {
            std::ofstream mi(root + "mountinfo", std::ios::app);
            mi << "23 1 8:17 / " << root << "mnt/usb rw - vfat /dev/sdb1 rw\n";
        }
        d->gridDrives->setFocus();
        QTest::keyClick(d->gridDrives, Qt::Key_F5);
        QCOMPARE(names(), (QStringList{disk, ram, cd, Q(root + "mnt/usb/")}));
        Shot(m, "disks-overview");
        // Every drive's free cell follows the warning rule of its drive.
        for (int r = 0; r < d->gridDrives->rowCount(); ++r)
            QCOMPARE(d->FreeIsRed(r), LowOnFreeSpace(*d->DriveAt(r)));
        // Header clicks flip one direction shared by all columns.
        d->HeaderClicked(DisksPage::kColDrive);
        QStringList first = names();
        d->HeaderClicked(DisksPage::kColDrive);
        QStringList second = names();
        std::reverse(second.begin(), second.end());
        QCOMPARE(first, second);
        // The refresh timer runs while its box is checked.
        d->cbRefresh->click();
        QVERIFY(d->timerRefreshDiskOverview->isActive());
        QCOMPARE(d->timerRefreshDiskOverview->interval(), 60000);
        d->cbRefresh->click();
        QVERIFY(!d->timerRefreshDiskOverview->isActive());
        // The first drive's root is offered for the largest files.
        QCOMPARE(d->edLarge->text(), disk);

        // Largest files: the checks, then the search.
        d->edLarge->setText(QStringLiteral("  "));
        QTest::mouseClick(d->btnFindLarge, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(38)"));
        d->edLarge->setText(Q(root + "missing"));
        QTest::mouseClick(d->btnFindLarge, Qt::LeftButton);
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(47)"));
        std::string big = Folder("large");
        for (int i = 1; i <= 5; ++i)
            home_->File("large/f" + std::to_string(i), std::string(size_t(i * 100), 'x'));
        d->edLarge->setText(Q(big));
        d->spinLarge->setValue(3);
        QTest::mouseClick(d->btnFindLarge, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SearchDone(), 20000);
        QVERIFY(m->Kind() == ListKind::LargestFiles);
        QCOMPARE(m->ListPage()->Grid()->Model()->rowCount(), 3);
        QCOMPARE(m->ListPage()->Grid()->Model()->index(0, 0).data().toString(),
                 QStringLiteral("f5"));
    }

    void systemPanel() {
        MainWindow* m = Start();
        SysInfoPanel* p = m->SystemPanel();
        // A machine without a cache folder: that row says so and its buttons are off, while
        // the temp row keeps its buttons.
        p->CacheFolderPath = home_->Path() + "no-cache/";
        std::string temp = Folder("systemp");
        home_->File("systemp/old.tmp", "12345");
        home_->File("systemp/new.tmp", "123");
        test::SetMTime(temp + "old.tmp", time(nullptr) - 3 * 86400);
        p->TempFolderPath = temp;
        p->FillSystemPanel();
        const SysInfoPanel::Row& cacheRow = p->Rows[SysInfoPanel::kRowCache];
        const SysInfoPanel::Row& tempRow = p->Rows[SysInfoPanel::kRowTemp];
        QTRY_VERIFY(tempRow.Value->toolTip().contains(QStringLiteral("bytes")));
        QCOMPARE(cacheRow.Value->toolTip(), QStringLiteral("* not available *"));
        QVERIFY(!cacheRow.Open->isEnabled() && !cacheRow.Empty->isEnabled());
        QVERIFY(tempRow.Open->isEnabled() && tempRow.Empty->isEnabled());
        QCOMPARE(tempRow.Value->toolTip(), Q(temp + " - (8 bytes)"));
        // "Empty" on the temp folder removes only files older than a day.
        QTest::mouseClick(tempRow.Empty, Qt::LeftButton);
        QVERIFY(messages_.Log.contains(Q("YesNo(Delete all files in: \n" + temp + ")")));
        QTRY_VERIFY(test::RunFinished()); // the deleting runs on the run thread
        QVERIFY(
            messages_.Log.contains(QStringLiteral("InfoText(Deleted files: 1, size: 5 bytes)")));
        QVERIFY(access((temp + "new.tmp").c_str(), F_OK) == 0);
        QVERIFY(access((temp + "old.tmp").c_str(), F_OK) != 0);
        QTRY_COMPARE(tempRow.Value->toolTip(), Q(temp + " - (3 bytes)"));
        Shot(m, "start-screen");
    }

    void duplicateNote() {
        OptionsRecord o = ZeroRecord<OptionsRecord>();
        o.ShowDupNote = 1;
        OnModal<DuplicateNote>([](DuplicateNote* d) {
            QVERIFY(d->findChild<QLabel*>(QStringLiteral("lNote"))
                        ->text()
                        .contains(QStringLiteral("NOTE on Find Duplicate File function")));
            d->cbDontShow->click();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        });
        DuplicateNote::ShowAtStart(o, nullptr);
        QCOMPARE(int(o.ShowDupNote), 0);
        // Not shown again: no dialog comes up.
        DuplicateNote::ShowAtStart(o, nullptr);
    }

    void folderPicker() {
        std::string dir = Folder("pick/inner");
        RefreshDriveList(GlobalDriveList()); // the machine's own volumes again
        FolderPicker dlg(nullptr);
        QVERIFY(dlg.Drives()->count() >= 1);
        dlg.PathBox()->setText(Q(dir));
        QVERIFY(dlg.TickTyped());
        dlg.PathBox()->setText(Q(home_->Path() + "pick/none"));
        QVERIFY(!dlg.TickTyped());
        QCOMPARE(messages_.Log.last(), QStringLiteral("ErrorMsg(47)"));
        QCOMPARE(dlg.Result(), QStringList{Q(dir).chopped(1)});
        dlg.show();
        Shot(&dlg, "folder-picker");
        // "Cancel" gives nothing.
        OnModal<FolderPicker>([](FolderPicker* d) { d->reject(); });
        QVERIFY(FolderPicker::PickFolders(nullptr).isEmpty());
    }
};

QTEST_MAIN(TestPages)
#include "tst_pages.moc"

// The "Found Files" grid over lists longer than its window: selections that start above the
// rows on screen, the end of the list, sorting under the current row, the row under the mouse,
// typing to find a row, and merged text-line rows that follow the scrolling.
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "records/RecordList.h"
#include "records/SortOrders.h"
#include "settings/Options.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/RunThread.h"
#include "ui/pages/FoundFilesPage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <cstring>
#include <memory>
#include <vector>

using namespace skr;

namespace {

// Record i of a test list: "n000.txt".. in /d/even/ or /d/odd/, its size falling with i. A text
// list has a found line below every file.
std::unique_ptr<RecordList> MakeList(int files, bool text = false) {
    uint16_t size = text ? kTextFoundRecSize : kFoundRecSize;
    // A small capacity puts most records in the spill file, as a long search leaves them.
    auto list = std::make_unique<RecordList>(40, size);
    std::vector<uint8_t> buf(size);
    for (int i = 0; i < files; ++i) {
        TextFoundRecord r;
        std::memset(&r, 0, sizeof r);
        r.File.Kind = kRecFile;
        char name[32];
        std::snprintf(name, sizeof name, "n%03d.txt", i);
        SetShortString(r.File.Name, sizeof r.File.Name, name);
        SetShortString(r.File.Folder, sizeof r.File.Folder, i % 2 ? "/d/odd/" : "/d/even/");
        r.File.Size = (files - i) * 10;
        r.File.Modified = 40000.0 + i;
        r.File.Attributes = 0x20;
        std::memcpy(buf.data(), &r, size);
        if (!list->Add(buf.data())) return nullptr;
        if (!text) continue;
        r.File.Kind = kRecTextLine;
        r.File.LineColour = 0xFF0000;
        SetShortString(r.Line, sizeof r.Line, std::string("line of ") + name);
        std::memcpy(buf.data(), &r, size);
        if (!list->Add(buf.data())) return nullptr;
    }
    return list;
}

} // namespace

class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> home_;
    std::unique_ptr<test::FakeUi> ui_;
    std::unique_ptr<RecordList> list_;
    std::unique_ptr<FoundFilesPage> page_;

    // A page of about twelve rows showing a list of `files` records (a file list, or a text list
    // with lines).
    ResultGridView* Show(int files, ListKind kind = ListKind::Files) {
        page_.reset();
        list_ = MakeList(files, kind == ListKind::Text);
        page_ = std::make_unique<FoundFilesPage>();
        page_->resize(760, 420);
        page_->show();
        // Keys and focus need the active window (also on a display without a window manager).
        page_->activateWindow();
        if (!QTest::qWaitForWindowActive(page_.get())) QApplication::setActiveWindow(page_.get());
        page_->SetList(list_.get(), kind);
        page_->PrepareView(false);
        return page_->Grid();
    }
    int FullRows(ResultGridView* g) { return g->viewport()->height() / g->RowHeight(); }
    void Click(ResultGridView* g, int64_t r, Qt::KeyboardModifiers mods = {},
               Qt::MouseButton b = Qt::LeftButton) {
        QRect cell = g->CellRect(r, FoundListModel::kFile);
        QVERIFY2(g->viewport()->rect().contains(cell.center()), "the row is not on screen");
        QTest::mouseClick(g->viewport(), b, mods, cell.center());
    }
    int64_t Selected() const { return page_->List()->SelectedCount(); }
    QString Text(int64_t r, int c) {
        return page_->Grid()->Model()->index(static_cast<int>(r), c).data().toString();
    }

private Q_SLOTS:
    void initTestCase() {
        home_ = std::make_unique<test::TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_->Folder("config")));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home_->Folder("cache")));
        SetWorkFolder(home_->Folder("work"));
        SetSortDataFolder(home_->Folder("data"));
        ui_ = std::make_unique<test::FakeUi>();
    }
    void cleanupTestCase() {
        page_.reset();
        list_.reset();
        ui_.reset();
        SetWorkFolder(DefaultWorkFolder());
        home_.reset();
    }

    void selectionsReachBeyondTheRowsOnScreen() {
        ResultGridView* g = Show(300);
        int full = FullRows(g);
        QVERIFY(full >= 5 && full < 40);
        Click(g, 2);
        QVERIFY(g->hasFocus());
        // Shift with Page Down three times: the cursor leaves the first screen, the range grows.
        for (int i = 0; i < 3; ++i) QTest::keyClick(g, Qt::Key_PageDown, Qt::ShiftModifier);
        int64_t cur = g->CurrentRecord();
        QCOMPARE(cur, int64_t(2 + 3 * (g->VisibleRows() - 1)));
        QVERIFY(g->TopRecord() > 0 && cur < g->TopRecord() + full);
        QCOMPARE(Selected(), cur - 1);
        QVERIFY(page_->List()->IsSelected(2) && page_->List()->IsSelected(cur) &&
                !page_->List()->IsSelected(cur + 1));

        // Shift-click far below, after scrolling with the bar: rows 2..200.
        g->verticalScrollBar()->setValue(195);
        QCOMPARE(g->TopRecord(), int64_t(195));
        Click(g, 200, Qt::ShiftModifier);
        QCOMPARE(Selected(), int64_t(199));
        QCOMPARE(g->CurrentRecord(), int64_t(200));
        // Ctrl-click adds a row and moves the anchor; Shift+Up from there replaces the range.
        Click(g, 204, Qt::ControlModifier);
        QCOMPARE(Selected(), int64_t(200));
        QTest::keyClick(g, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(Selected(), int64_t(2));
        QVERIFY(page_->List()->IsSelected(203) && page_->List()->IsSelected(204));
        // Ctrl with Home only moves the cursor, to the top of the list.
        QTest::keyClick(g, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(g->CurrentRecord(), int64_t(0));
        QCOMPARE(g->TopRecord(), int64_t(0));
        QCOMPARE(Selected(), int64_t(2));
        // Dragging from the top row down the screen selects what it passes.
        QPoint from = g->CellRect(0, 1).center(), to = g->CellRect(full - 1, 1).center();
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), g->viewport()->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &move);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
        QCOMPARE(Selected(), int64_t(full));
        // Ctrl+A selects all, Space on a row with Ctrl takes it out.
        QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Selected(), int64_t(300));
        QTest::keyClick(g, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(Selected(), int64_t(299));
        QVERIFY(!page_->List()->IsSelected(g->CurrentRecord()));
    }

    void scrollingToTheEnd() {
        ResultGridView* g = Show(300);
        int full = FullRows(g);
        QScrollBar* bar = g->verticalScrollBar();
        QCOMPARE(bar->maximum(), 300 - full);
        QTest::keyClick(g, Qt::Key_End);
        QCOMPARE(g->CurrentRecord(), int64_t(299));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(g->TopRow(), int64_t(300 - full + 1));
        // The last row is whole on screen and is the one under its rectangle.
        QRect last = g->CellRect(299, FoundListModel::kFile);
        QVERIFY(g->viewport()->rect().contains(last));
        QCOMPARE(g->RecordAt(last.center()), int64_t(299));
        QCOMPARE(g->RecordAt(last.center() + QPoint(0, g->RowHeight())), int64_t(-1));
        QCOMPARE(Selected(), int64_t(1));
        // The wheel scrolls by rows, Page Up by a screen, Down at the end stays there.
        QPointF at = last.center();
        QWheelEvent wheel(at, g->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &wheel);
        QCOMPARE(bar->value(), bar->maximum() - QApplication::wheelScrollLines());
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->CurrentRecord(), int64_t(299));
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(g, Qt::Key_PageUp);
        QCOMPARE(g->CurrentRecord(), int64_t(299 - (g->VisibleRows() - 1)));
        // Columns wider than the grid scroll sideways under the header; the cursor keys bring
        // the current cell into view.
        g->SetColumnWidth(kColumnFolder, 1500);
        QScrollBar* side = g->horizontalScrollBar();
        QCOMPARE(side->maximum(), g->Header()->length() - g->viewport()->width());
        for (int i = 0; i < 4; ++i) QTest::keyClick(g, Qt::Key_Right);
        QCOMPARE(g->CurrentColumn(), int(FoundListModel::kAttrib));
        QCOMPARE(side->value(), side->maximum());
        QCOMPARE(g->Header()->offset(), side->value());
        QCOMPARE(g->CellRect(0, FoundListModel::kFile).x(), -side->value());
        QVERIFY(g->viewport()->rect().contains(
            g->CellRect(g->CurrentRecord(), FoundListModel::kAttrib)));
        QTest::keyClick(g, Qt::Key_Home);
        QCOMPARE(side->value(), side->maximum());
        page_->List()->FitColumns();
        QCOMPARE(side->maximum(), 0);
        // A larger font makes taller rows: fewer fit, the bar's end moves with them.
        int before = g->RowHeight();
        ListOptions().FontSize = 15;
        page_->ApplyListOptions();
        QVERIFY(g->RowHeight() > before);
        QCOMPARE(bar->maximum(), 300 - FullRows(g));
        ListOptions().FontSize = 8;
        page_->ApplyListOptions();
    }

    void sortingKeepsTheCurrentRow() {
        ResultGridView* g = Show(50);
        QCOMPARE(Text(5, FoundListModel::kFile), QStringLiteral("n005.txt"));
        Click(g, 5);
        QCOMPARE(Selected(), int64_t(1));
        // A click on the "Size" header sorts ascending: the smallest size is the last record.
        QHeaderView* h = g->Header();
        QPoint size(h->sectionViewportPosition(FoundListModel::kSize) + 5, h->height() / 2);
        // The sort runs on the run thread.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, size);
        QTRY_VERIFY(test::RunFinished());
        QCOMPARE(Text(0, FoundListModel::kFile), QStringLiteral("n049.txt"));
        QCOMPARE(g->CurrentRecord(), int64_t(5));
        QCOMPARE(g->CurrentRow(), int64_t(6));
        QCOMPARE(Text(5, FoundListModel::kFile), QStringLiteral("n044.txt"));
        QCOMPARE(Selected(), int64_t(0));
        // The next click sorts descending; the cursor stays on the sixth row.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, size);
        QTRY_VERIFY(test::RunFinished());
        QCOMPARE(Text(5, FoundListModel::kFile), QStringLiteral("n005.txt"));
        QCOMPARE(g->CurrentRow(), int64_t(6));
        // The cursor key goes on from there.
        QTest::keyClick(g, Qt::Key_Down);
        QCOMPARE(g->CurrentRecord(), int64_t(6));
        QVERIFY(page_->List()->IsSelected(6));
    }

    // Ctrl+A selects every row, Ctrl+C copies the selected paths as text (the current row's
    // while none is selected), a drag carries them as file URLs, Delete asks to delete them.
    void desktopKeysAndDrag() {
        ResultGridView* g = Show(30);
        g->setFocus();
        Click(g, 3);
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/d/odd/n003.txt\n"));
        Click(g, 4, Qt::ControlModifier);
        QTest::keyClick(g, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("/d/odd/n003.txt\n/d/even/n004.txt\n"));
        std::unique_ptr<QMimeData> data(g->DragData());
        QVERIFY(data);
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl(QStringLiteral("file:///d/odd/n003.txt")),
                                            QUrl(QStringLiteral("file:///d/even/n004.txt"))}));
        // A click on a selected row that does not drag leaves that row alone selected.
        Click(g, 4);
        QCOMPARE(Selected(), int64_t(1));
        QVERIFY(page_->List()->IsSelected(4));
        QTest::keyClick(g, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(Selected(), int64_t(30));
        QSignalSpy del(page_->Action(QStringLiteral("Delete2")), &QAction::triggered);
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(del.count(), 1);
    }

    // The header shows the column and the direction of the last sort, and nothing where the
    // list was not sorted.
    void sortIndicator() {
        ResultGridView* g = Show(20);
        QHeaderView* h = g->Header();
        QCOMPARE(h->sortIndicatorSection(), -1);
        auto clickHeader = [&g](int section) {
            QHeaderView* on = g->Header();
            QPoint at(on->sectionViewportPosition(section) + 5, on->height() / 2);
            QTest::mouseClick(on->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(test::RunFinished()); // the sort runs on the run thread
        };
        clickHeader(FoundListModel::kSize);
        QCOMPARE(h->sortIndicatorSection(), int(FoundListModel::kSize));
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(FoundListModel::kSize);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(FoundListModel::kFile);
        QCOMPARE(h->sortIndicatorSection(), int(FoundListModel::kFile));
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        // The list shown again starts unsorted.
        page_->PrepareView(false);
        QCOMPARE(h->sortIndicatorSection(), -1);
        // A text list with its found lines is never sorted: no indicator appears.
        g = Show(20, ListKind::Text);
        page_->List()->TextLineRows = true;
        clickHeader(FoundListModel::kSize);
        QCOMPARE(g->Header()->sortIndicatorSection(), -1);
        QCOMPARE(Text(0, FoundListModel::kFile), QStringLiteral("n000.txt"));
    }

    // The columns of fixed form widen with the font until their widest texts fit, in a narrow
    // page too; File and Folder give up the room.
    void columnsFitTheFont_data() {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        QTest::newRow("6 pt") << 6 << 760;
        QTest::newRow("15 pt") << 15 << 760;
        QTest::newRow("15 pt, narrow") << 15 << 470;
    }
    void columnsFitTheFont() {
        QFETCH(int, points);
        QFETCH(int, width);
        ResultGridView* g = Show(20);
        ListOptionsRecord saved = ListOptions();
        ListOptions().FontSize = points;
        page_->ApplyListOptions();
        page_->resize(width, 420);
        QTest::qWait(20);
        QFontMetrics fm(g->font());
        QCOMPARE(g->font().pointSize(), points);
        // "4,997 bytes" and its like: longer than any size of this list.
        for (bool shortSizes : {false, true}) {
            page_->List()->Display.ShortSizes = shortSizes;
            for (int c :
                 {FoundListModel::kSize, FoundListModel::kModified, FoundListModel::kAttrib})
                for (int r = 0; r < 20; ++r) {
                    int need = fm.horizontalAdvance(Text(r, c));
                    QVERIFY2(need < g->Header()->sectionSize(c),
                             qPrintable(QStringLiteral("column %1: %2 in %3 px")
                                            .arg(c)
                                            .arg(Text(r, c))
                                            .arg(g->Header()->sectionSize(c))));
                }
        }
        // The header grew with the font.
        QVERIFY(g->Header()->height() >= fm.height());
        QVERIFY(g->Header()->sectionSize(FoundListModel::kFile) > 0);
        ListOptions() = saved;
    }

    void rowUnderTheMouse() {
        ResultGridView* g = Show(300);
        g->verticalScrollBar()->setValue(100);
        QCOMPARE(g->RecordAt(g->CellRect(103, 1).center()), int64_t(103));
        QPoint menuAt;
        connect(g, &ResultGridView::ContextMenuAsked, this, [&](const QPoint& p) { menuAt = p; });
        // A right click on an unselected row makes it current and the only selected one.
        Click(g, 103, {}, Qt::RightButton);
        QPoint at = g->CellRect(103, 0).center();
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, g->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g->viewport(), &menu);
        QCOMPARE(menuAt, g->viewport()->mapToGlobal(at));
        QCOMPARE(g->CurrentRow(), int64_t(104));
        QCOMPARE(Selected(), int64_t(1));
        // The menu's commands take that row: every file of /d/odd/.
        page_->ContextMenu()->close();
        page_->Action("selInFolder")->trigger();
        QTRY_VERIFY(test::RunFinished());
        QCOMPARE(Selected(), int64_t(150));
        QVERIFY(page_->List()->IsSelected(1) && !page_->List()->IsSelected(2));
        // A right click on a selected row keeps the selection.
        Click(g, 105, {}, Qt::RightButton);
        QCOMPARE(g->CurrentRecord(), int64_t(105));
        QCOMPARE(Selected(), int64_t(150));
        // The tool tip shows the folder under the mouse.
        QPoint folder = g->CellRect(106, FoundListModel::kFolder).center();
        QHelpEvent tip(QEvent::ToolTip, folder, g->viewport()->mapToGlobal(folder));
        QApplication::sendEvent(g->viewport(), &tip);
        QCOMPARE(QToolTip::text(), QStringLiteral("/d/even/"));
        QToolTip::hideText();
        // Below the last row there is none.
        g->verticalScrollBar()->setValue(g->verticalScrollBar()->maximum());
        QCOMPARE(g->RecordAt(QPoint(5, g->viewport()->height() - 1)), int64_t(-1));
    }

    void typingFindsARow() {
        ResultGridView* g = Show(300);
        // Focus from the keyboard puts the cursor on the first row, without selecting it.
        g->verticalScrollBar()->setValue(20);
        g->setFocus(Qt::TabFocusReason);
        QCOMPARE(g->CurrentRecord(), int64_t(0));
        QCOMPARE(g->TopRecord(), int64_t(20));
        QCOMPARE(Selected(), int64_t(0));
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(Selected(), int64_t(1));
        QVERIFY(page_->List()->IsSelected(0));
        QTest::keyClicks(g, QStringLiteral("N25"));
        QCOMPARE(g->CurrentRecord(), int64_t(250));
        QVERIFY(g->CurrentRecord() >= g->TopRecord() &&
                g->CurrentRecord() < g->TopRecord() + FullRows(g));
        QCOMPARE(Selected(), int64_t(1)); // the cursor moves, the selection stays
        // The cursor moves between columns too; typing then searches that column.
        QTest::keyClick(g, Qt::Key_Right);
        QCOMPARE(g->CurrentColumn(), int(FoundListModel::kFolder));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(g, QStringLiteral("/d/o"));
        QCOMPARE(g->CurrentRecord(), int64_t(251));
    }

    void textLinesMergedWhereShown() {
        ResultGridView* g = Show(200, ListKind::Text);
        int full = FullRows(g);
        // Row 1 is the line found in n000.txt: one cell across all columns.
        QCOMPARE(Text(1, FoundListModel::kFile), QStringLiteral("line of n000.txt"));
        QCOMPARE(g->MergedFrom(1), 0);
        QCOMPARE(g->MergedFrom(0), -1);
        QHeaderView* h = g->Header();
        QCOMPARE(g->CellRect(1, FoundListModel::kAttrib), g->CellRect(1, FoundListModel::kFile));
        QCOMPARE(g->CellRect(1, 0).width(), h->length());
        // Far down the merges follow the rows on screen, and only those are kept.
        g->verticalScrollBar()->setValue(301);
        QCOMPARE(g->MergedFrom(1), -1);
        QCOMPARE(g->MergedFrom(301), 0);
        QCOMPARE(g->MergedFrom(302), -1);
        int merged = 0;
        for (int64_t r = 0; r < 400; ++r) merged += g->MergedFrom(r) >= 0;
        QVERIFY(merged <= (full + 2) / 2 + 1);
        // Line rows are not selected by a click; anywhere on one the cursor takes its one cell.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          QPoint(g->Header()->sectionViewportPosition(FoundListModel::kSize) + 5,
                                 g->CellRect(303, 0).center().y()));
        QCOMPARE(g->CurrentRecord(), int64_t(303));
        QCOMPARE(g->CurrentColumn(), int(FoundListModel::kFile));
        QCOMPARE(Selected(), int64_t(0));
        Click(g, 302);
        QCOMPARE(Selected(), int64_t(1));
        // Another list on the page starts at its top, with no current and no merged rows.
        std::unique_ptr<RecordList> other = MakeList(400);
        page_->SetList(other.get(), ListKind::Files);
        page_->PrepareView(false);
        QCOMPARE(g->TopRecord(), int64_t(0));
        QCOMPARE(g->CurrentRow(), int64_t(0));
        QCOMPARE(g->MergedFrom(1), -1);
        QCOMPARE(Text(1, FoundListModel::kFile), QStringLiteral("n001.txt"));
        page_.reset();
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"

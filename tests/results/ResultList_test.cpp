/*
 * Checks the result list handler against a fake grid and a fake main view: cell texts, selection
 * commands, sorting, text rows, shell actions, renaming and deleting. A test builds records, hands
 * them to a ResultList over a RecordList, runs commands and compares the records, the selection
 * and what the fakes logged. Grid rows count from 1 and record indexes from 0, so a command given
 * row 1 acts on record 0. The work folder and the tuning values are shared by the whole process
 * and are put back after use.
 */
#include "tests/results/ResultListFixture.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "records/SortOrders.h"
#include "results/DeleteFiles.h"
#include "results/RenameFile.h"
#include "settings/SearchContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace skr::rtest {
namespace {

// Holds one list and one handler at a time, while the grid and the UI fake live for the whole
// test. Their logs and counters therefore carry over from one Make() to the next unless a test
// clears them.
class ResultListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The work folder is a process-wide setting, and this one lies in the test's own temporary
        // folder, so TearDown() goes back to the default before that folder's owner is destroyed.
        SetWorkFolder(dir.Folder("work"));
        SetSortDataFolder(dir.Folder("data"));
    }
    void TearDown() override { SetWorkFolder(DefaultWorkFolder()); }
    // A handler over a list of the records; a small capacity puts most of them in the spill file.
    ResultList& Make(ListKind kind, const std::vector<FoundRecord>& recs, int64_t capacity = 3) {
        // This replaces the previous list and the next line the previous handler, so a reference
        // returned by an earlier Make() must not be used after a new call.
        list = ListOf(recs, capacity);
        handler = std::make_unique<ResultList>(kind, &grid, list.get());
        handler->ShowList();
        return *handler;
    }
    std::vector<int64_t> Selected() const {
        std::vector<int64_t> v;
        // Next(i) can return i itself, so the search goes on from i + 1; a negative result ends
        // it.
        for (int64_t i = handler->Selection().Next(0); i >= 0; i = handler->Selection().Next(i + 1))
            v.push_back(i);
        return v;
    }

    test::TempDir dir;
    FakeUiPlus ui;
    FakeGrid grid;
    std::unique_ptr<RecordList> list;
    // Declared after the list, the grid and the UI fake so that it is destroyed before them; it
    // holds plain pointers to the list and the grid.
    std::unique_ptr<ResultList> handler;
};

TEST_F(ResultListTest, CellTextsColoursAndSelectability) {
    FoundRecord arch = Rec(kRecArchived, "docs.zip", "/x/", 5);
    // The entry has a path inside the archive. The file column is expected to show only its last
    // part, followed by the archive's own name in brackets.
    SetShortString(arch.Entry.Name, sizeof arch.Entry.Name, "docs/readme.txt");
    auto& h = Make(ListKind::Duplicates,
                   {Rec(kRecFile, "a.txt", "/d/", 102400, 40000.5, kAttrArchive | kAttrReadOnly, 2),
                    Rec(kRecFolder, "", "/d/sub/", 0, 40000.0, 0, 3),
                    Rec(kRecDeleted, "b.txt", "/d/", 1), arch, Rec(kRecTextLine, "", "/d/")});
    // Five records and the heading row make six grid rows.
    grid.Rows = 6;
    h.Display.ShortSizes = false;
    EXPECT_EQ(h.CellText(0, kColumnFile), "a.txt");
    EXPECT_EQ(h.CellText(0, kColumnFolder), "/d/");
    EXPECT_EQ(h.CellText(0, kColumnSize), "102,400");
    EXPECT_EQ(h.CellText(0, kColumnAttributes), "a-r-");
    EXPECT_EQ(h.CellText(1, kColumnFile), "*Folder*");
    EXPECT_EQ(h.CellText(3, kColumnFile), "readme.txt*(docs.zip)");
    EXPECT_EQ(h.CellText(0, kColumnFile - 1), ""); // no column
    h.Display.ShortSizes = true;
    // 102400 / 1024 = 100, shown with one decimal; the same size was "102,400" with short sizes
    // off.
    EXPECT_EQ(h.SizeText(0), "100.0 KB");

    // Deleted rows are silver; duplicate groups alternate by even and odd group number.
    EXPECT_EQ(h.RowColor(0, 7), h.Display.GroupColour1);
    EXPECT_EQ(h.RowColor(1, 7), h.Display.GroupColour2);
    EXPECT_EQ(h.RowColor(2, 7), kDeletedRowColour);
    // A second handler over the same list, differing only in its kind, hands back the colour
    // passed in (7), so group colours depend on the list kind and not on the records alone.
    ResultList plain(ListKind::Files, &grid, list.get());
    EXPECT_EQ(plain.RowColor(0, 7), 7u);

    const bool selectable[] = {true, true, false, true, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h.CanSelectRow(i), selectable[i]) << i;
    // The range covers all five records, but the deleted one (2) and the text line (4) cannot be
    // selected and are passed over without ending the range.
    h.SelectRange(0, 4, true);
    EXPECT_EQ(Selected(), (std::vector<int64_t>{0, 1, 3}));
}

TEST_F(ResultListTest, InvertFlipsFilesOnly) {
    auto& h = Make(ListKind::Files, {Rec(kRecFile, "a", "/d/"), Rec(kRecFolder, "", "/d/e/"),
                                     Rec(kRecTextLine, "", "/d/"), Rec(kRecDeleted, "b", "/d/"),
                                     Rec(kRecArchived, "z.zip", "/d/"), Rec(kRecFile, "c", "/d/")});
    h.Select(1, true); // a folder row selected by hand keeps its state
    h.Select(5, true);
    h.InvertSelection();
    EXPECT_EQ(Selected(), (std::vector<int64_t>{0, 1, 4}));
    EXPECT_EQ(ui.Selected, "3");
    // The fake adds 1 for busy and takes 1 away for not busy, so 0 means the calls were paired.
    EXPECT_EQ(grid.Busy, 0);
    EXPECT_TRUE(h.Idle());
}

TEST_F(ResultListTest, FolderSelections) {
    std::vector<FoundRecord> recs = {Rec(kRecFile, "x", "/A/"),         Rec(kRecFile, "y", "/a/"),
                                     Rec(kRecFile, "z", "/A/B/"),       Rec(kRecFolder, "", "/A/"),
                                     Rec(kRecArchived, "k.zip", "/A/"), Rec(kRecFile, "w", "/A")};
    // The row is a grid row, so row 1 names the folder of record 0, while before and expected hold
    // record indexes.
    struct Case {
        bool inFolder, keep;
        int64_t row;
        std::vector<int64_t> before, expected;
    } cases[] = {
        // Exact folders (Linux paths are case-sensitive), whole folders only, no folder rows;
        // a folder text without its trailing "/" is the same folder.
        {true, false, 1, {}, {0, 4, 5}}, {false, false, 1, {}, {1, 2}},
        {true, false, 2, {0}, {1}},   // without Ctrl the old selection goes
        {true, true, 2, {0}, {0, 1}}, // with Ctrl it stays
        {true, false, 0, {2}, {2}},   // no current row: nothing at all
    };
    for (const auto& c : cases) {
        // A new handler for each case starts with an empty selection, so only the rows in before
        // are selected when the command runs.
        auto& h = Make(ListKind::Files, recs);
        for (auto i : c.before) h.Select(i, true);
        h.SelectFolderFiles(c.row, c.inFolder, c.keep);
        EXPECT_EQ(Selected(), c.expected) << c.inFolder << c.keep << c.row;
    }

    // One record: "NOT in folder" selects nothing (the old selection cleared), "in folder" it.
    auto& one = Make(ListKind::Files, {Rec(kRecFile, "x", "/A/")});
    one.Select(0, true);
    one.SelectFolderFiles(1, false, false);
    EXPECT_TRUE(Selected().empty());
    one.SelectFolderFiles(1, true, false);
    EXPECT_EQ(Selected(), (std::vector<int64_t>{0}));
}

TEST_F(ResultListTest, GroupSelectionsKeepOneFilePerGroup) {
    struct Row {
        uint8_t kind;
        double date;
        int32_t group;
    };
    // With newest set, the newest file of a group stays unselected and the others get selected;
    // otherwise the oldest stays. In the fifth case group 0 keeps row 2 (date 3) although the
    // deleted row has date 9, and group 1 keeps row 3 (date 2), which leaves {0, 4}.
    struct Case {
        std::vector<Row> rows;
        bool newest;
        std::vector<int64_t> expected; // the selected rows
    } cases[] = {
        {{{1, 1, 0}, {1, 3, 0}, {1, 5, 0}}, true, {0, 1}},
        {{{1, 5, 0}, {1, 3, 0}, {1, 1, 0}}, true, {1, 2}},
        {{{1, 1, 0}, {1, 3, 0}, {1, 5, 0}}, false, {1, 2}},
        {{{1, 5, 0}, {6, 5, 0}, {1, 1, 0}}, true, {1, 2}}, // equal newest: the upper one stays
        // A deleted row inside a group is skipped; later groups are still handled.
        {{{1, 1, 0}, {4, 9, 0}, {1, 3, 0}, {1, 2, 1}, {1, 1, 1}}, true, {0, 4}},
        // A group of one file keeps it; a text row between groups opens none.
        {{{1, 1, 0}, {3, 0, 7}, {1, 4, 1}, {1, 2, 1}}, false, {2}},
    };
    for (const auto& c : cases) {
        std::vector<FoundRecord> recs;
        for (const auto& r : c.rows) recs.push_back(Rec(r.kind, "f", "/d/", 1, r.date, 0, r.group));
        auto& h = Make(ListKind::Duplicates, recs);
        // The last row is selected beforehand to show that old selections go: the first case
        // expects {0, 1}, without row 2.
        h.Select(c.rows.size() - 1, true); // cleared first
        h.SelectGroupsExcept(c.newest);
        EXPECT_EQ(Selected(), c.expected) << c.rows.size() << c.newest;
    }
}

TEST_F(ResultListTest, LongBulkSelectionShowsProgressAndStops) {
    std::vector<FoundRecord> recs(20000, Rec(kRecFile, "f", "/d/"));
    auto& h = Make(ListKind::Files, recs, 100);
    h.InvertSelection();
    EXPECT_EQ(h.SelectedCount(), 20000);
    // Picks out the opening and closing of the small progress window, since the grid log also
    // holds other calls.
    auto mini = [&] {
        std::vector<std::string> v;
        for (const auto& l : grid.Log)
            if (l.rfind("Mini", 0) == 0) v.push_back(l);
        return v;
    };
    EXPECT_EQ(mini(), (std::vector<std::string>{"Mini(Selecting Files:)", "MiniClose"}));
    EXPECT_FALSE(grid.MiniOpen);
    // The last value sent to the progress bar is 0, so it does not stay filled after the command.
    EXPECT_EQ(grid.Progress.back(), 0);
    EXPECT_EQ(ui.Selected, "20,000");

    // Cancel in the small progress window: the loop ends at the next row, what was done stays.
    ui.OnPump = [&] { grid.MiniCancel(); };
    h.InvertSelection();
    // All 20,000 rows were selected, so inverting takes rows out. The first pump comes after 500
    // rows, and the cancel there leaves 19,500 selected.
    EXPECT_EQ(h.SelectedCount(), 20000 - 500);
    EXPECT_TRUE(h.Idle());
    EXPECT_EQ(grid.Busy, 0);
    EXPECT_EQ(ui.Status0, "");

    // Group selection shows the window from 1000 rows on; invert not below 10000.
    ui.OnPump = nullptr;
    grid.Log.clear();
    Make(ListKind::Duplicates, std::vector<FoundRecord>(1000, Rec(kRecFile, "f", "/d/")))
        .SelectGroupsExcept(true);
    Make(ListKind::Files, std::vector<FoundRecord>(9999, Rec(kRecFile, "f", "/d/")))
        .InvertSelection();
    // The log was cleared before both commands, so a single pair means the 1000-row group
    // selection opened the window and the 9999-row inversion did not.
    EXPECT_EQ(mini(), (std::vector<std::string>{"Mini(Selecting Files:)", "MiniClose"}));
}

TEST_F(ResultListTest, SortByColumn) {
    std::vector<FoundRecord> recs = {Rec(kRecFile, "b", "/2/", 3), Rec(kRecFile, "c", "/1/", 1),
                                     Rec(kRecFile, "a", "/3/", 2)};
    auto sizes = [&] {
        std::vector<int64_t> v;
        for (int64_t i = 0; i < list->Count(); ++i) v.push_back(At(*list, i).Size);
        return v;
    };
    // With room for two of the three records in memory, sorting also has to move a record that
    // lives in the spill file.
    auto& h = Make(ListKind::Files, recs, 2);
    h.Select(0, true);
    h.SortByColumn(kColumnSize);
    EXPECT_EQ(sizes(), (std::vector<int64_t>{1, 2, 3}));
    // Sorting moves records to other indexes, and the selection made before it is dropped.
    EXPECT_EQ(h.SelectedCount(), 0);
    // The same column a second time turns the order round.
    h.SortByColumn(kColumnSize);
    EXPECT_EQ(sizes(), (std::vector<int64_t>{3, 2, 1}));
    h.SortByColumn(kColumnFolder); // another column starts ascending
    // By folder "/1/", "/2/", "/3/" the sizes are 1, 3, 2.
    EXPECT_EQ(sizes(), (std::vector<int64_t>{1, 3, 2}));
    h.SortByColumn(kColumnFile);
    EXPECT_EQ(h.NameText(0), "a");
    EXPECT_EQ(ui.Status0, "");
    EXPECT_EQ(grid.Busy, 0);
    h.PrepareView(false); // preparing the page makes every column ascending again
    EXPECT_TRUE(h.SortsAscending(kColumnFile));
    EXPECT_TRUE(h.SortsAscending(kColumnSize));

    // Duplicate and duplicate-set lists, and text lists with line rows, are never sorted.
    for (ListKind kind : {ListKind::Duplicates, ListKind::DuplicateSet, ListKind::Text}) {
        auto& other = Make(kind, recs);
        other.TextLineRows = true;
        other.SortByColumn(kColumnSize);
        // The sizes are still in the order in which the records were added, so the sort request
        // changed nothing.
        EXPECT_EQ(sizes(), (std::vector<int64_t>{3, 1, 2})) << static_cast<int>(kind);
    }
    // This handler keeps TextLineRows at its default and does sort, so the flag stops the sorting
    // of a text list, not its kind.
    auto& text = Make(ListKind::Text, recs);
    text.SortByColumn(kColumnSize);
    EXPECT_EQ(sizes(), (std::vector<int64_t>{1, 2, 3}));
}

// The window paints rows while a command changes them on the run thread: every row read shows
// one whole record (its name and folder belong together), also for records that live in the
// spill file, whose copy is shared. Run it under the tsan preset as well.
TEST_F(ResultListTest, RowsReadWhileACommandChangesThem) {
    std::vector<FoundRecord> recs;
    // Name and folder carry the same number, such as "f12" in "/d12/", so a record mixed from two
    // others can be recognised.
    for (int i = 0; i < 400; ++i)
        recs.push_back(Rec(kRecFile, "f" + std::to_string(i), "/d" + std::to_string(i) + "/", i));
    auto& h = Make(ListKind::Files, recs, 8);
    std::atomic<bool> done{false};
    std::thread run([&] {
        for (int pass = 0; pass < 4; ++pass) {
            h.InvertSelection();
            for (int64_t i = 0; i < h.RecordCount(); i += 7) {
                FoundRecord r;
                ASSERT_TRUE(h.GetRecord(i, r));
                // The record goes back unchanged. The write is there to compete with the reading
                // thread, and a mismatch can then only come from a mixed read.
                h.PutRecord(i, r);
            }
            h.SortByColumn(pass % 2 ? kColumnFile : kColumnSize);
        }
        done = true;
    });
    int64_t reads = 0, torn = 0;
    while (!done) {
        for (int64_t i = 0; i < h.RecordCount(); i += 3) {
            // What the grid paints, and one record read whole.
            (void)h.CellText(i, kColumnFile), (void)h.IsSelected(i), (void)h.RowColor(i, 0);
            FoundRecord r;
            if (!h.GetRecord(i, r)) continue;
            std::string name = GetShortString(r.Name, sizeof r.Name);
            // Dropping the "f" of "f12" leaves "12", which must give "/d12/". Mismatches are
            // counted and checked after the join.
            if ("/d" + name.substr(1) + "/" != GetShortString(r.Folder, sizeof r.Folder)) ++torn;
            ++reads;
        }
    }
    run.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(h.RecordCount(), 400);
}

TEST_F(ResultListTest, SortAsksAboveTheWarningSize) {
    // The setting is shared by the whole process, so the old value is kept here and put back at
    // the end for later tests.
    int64_t old = Tuning().SortWarningSize;
    Tuning().SortWarningSize = 3;
    std::vector<FoundRecord> recs = {Rec(kRecFile, "b", "/", 3), Rec(kRecFile, "c", "/", 1),
                                     Rec(kRecFile, "a", "/", 2)};
    Make(ListKind::Files, recs).SortByColumn(kColumnSize); // as many as the setting: no question
    EXPECT_TRUE(ui.With("YesNo").empty());
    recs.push_back(Rec(kRecFile, "d", "/", 0));
    auto& h = Make(ListKind::Files, recs);
    ui.YesNoAnswers = {false};
    h.SortByColumn(kColumnSize);
    EXPECT_EQ(ui.With("YesNo"),
              (std::vector<std::string>{"YesNo(" + MessageText(Msg::AskSortLongList) + ")"}));
    EXPECT_EQ(At(*list, 0).Size, 3); // No: nothing happens
    // A declined sort also leaves the column's direction as it was.
    EXPECT_TRUE(h.SortsAscending(kColumnSize));
    Tuning().SortWarningSize = old;
}

TEST_F(ResultListTest, PrepareViewAndTextRows) {
    std::vector<FoundRecord> recs = {Rec(kRecFile, "a", "/d/"), Rec(kRecTextLine, "", "/d/"),
                                     Rec(kRecTextLine, "", "/d/"), Rec(kRecFile, "b", "/d/")};
    // Make() would use the default record size, so this test builds its own list with the longer
    // text records.
    list = ListOf(recs, 2, kTextFoundRecSize);
    std::vector<uint8_t> line(kTextFoundRecSize, 0);
    FoundRecord r = recs[1];
    r.LineColour = 0x0000FF;
    std::memcpy(line.data(), &r, sizeof r);
    // The found text lies directly behind the FoundRecord part, in a slot of 151 bytes.
    SetShortString(line.data() + sizeof(FoundRecord), 151, "found text here");
    list->Put(line.data(), 1);
    ResultList h(ListKind::Text, &grid, list.get());
    h.ShowList(); // a text search list keeps its merges
    EXPECT_EQ(grid.Rows, 5);
    grid.Width = 1000;
    grid.Top = 1;
    grid.Visible = 3; // rows 1..3 are visible
    h.Select(0, true);
    h.PrepareView(true);
    EXPECT_EQ(grid.Log, (std::vector<std::string>{"Arrange(3)"}));
    // Records 1 and 2 are text lines and stand in grid rows 2 and 3. Row 1 is visible but is a
    // file, so it is not merged.
    EXPECT_EQ(grid.Merged, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(h.SelectedCount(), 0);
    EXPECT_EQ(ui.Selected, "0");
    EXPECT_EQ(ui.Status0, "-> Right-click into the list to see all options.");
    EXPECT_TRUE(ui.Has("Close()"));
    EXPECT_EQ(grid.Widths[2], 200);
    EXPECT_EQ(grid.Widths[3], 400);
    // Column 6 takes what is left of the width, here 75.
    EXPECT_EQ(grid.Widths[6], 1000 - 200 - 400 - 140 - 180 - 5);

    std::string text;
    uint32_t colour = 0;
    ASSERT_TRUE(h.TextRow(1, text, colour));
    EXPECT_EQ(text, "found text here");
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_FALSE(h.TextRow(0, text, colour));

    // A handler without a list kind does not arrange the grid in PrepareView(), and its ShowList()
    // undoes the merges, unlike that of the text list above.
    ResultList none(std::nullopt, &grid, list.get());
    grid.Log.clear();
    none.PrepareView(true);
    EXPECT_TRUE(grid.Log.empty());
    none.ShowList();
    EXPECT_EQ(grid.Log, (std::vector<std::string>{"UnmergeAll"}));
}

TEST_F(ResultListTest, ShellActionsOfRows) {
    // The fake registers itself as the shell while it is in scope, so it has to exist before the
    // first row action.
    FakeShell shell;
    std::string f = dir.File("d/a.txt", "x");
    auto& h =
        Make(ListKind::Files, {RecOf(f), RecOf(dir.Path() + "d"), Rec(kRecTextLine, "", "/q/"),
                               Rec(kRecArchived, "z.zip", "/x/")});
    h.OpenRow(1);
    h.OpenRow(2);
    h.OpenRow(3);
    h.OpenRow(4);
    h.ShowRowInFileManager(1);
    h.ShowRowProperties(1);
    h.ShowRowProperties(2);
    h.ShowRowProperties(0);
    std::string d = dir.Path() + "d/";
    // Eight calls give six entries: the text line in row 3 and the heading row 0 do nothing. A
    // file opens with its folder as second argument, a folder is shown in the file manager, and an
    // archived entry opens the archive itself.
    EXPECT_EQ(shell.Log,
              (std::vector<std::string>{"Open(" + f + "," + d + ")", "ShowInFileManager(" + d + ")",
                                        "Open(/x/z.zip,/x/)", "ShowInFileManager(" + d + ")",
                                        "Properties(" + f + ",File)",
                                        "Properties(" + dir.Path() + "d,Folder)"}));
}

TEST_F(ResultListTest, RenameRowWritesBack) {
    FakeDialogs dialogs;
    std::string f = dir.File("d/old.txt", "x");
    FoundRecord truncated = RecOf(f);
    // Only this flag sets record 3 apart from record 0, so the refusal of row 4 below comes from
    // the flag.
    truncated.Truncated = 1;
    auto& h = Make(ListKind::Files, {RecOf(f), RecOf(dir.Path() + "d"),
                                     Rec(kRecArchived, "z.zip", "/x/"), truncated});
    std::string typed;
    // The reply is captured by reference, so each later assignment to typed changes what the
    // dialog enters next.
    dialogs.Rename = [&](RenameFile& r) { r.Rename(typed); };
    typed = "new.txt";
    h.RenameRow(1);
    EXPECT_EQ(h.NameText(0), "new.txt");
    EXPECT_TRUE(Exists(dir.Path() + "d/new.txt"));
    // For a folder the whole new path is typed, without a trailing "/"; the record's folder text
    // gets one.
    typed = dir.Path() + "e";
    h.RenameRow(2);
    EXPECT_EQ(h.FolderText(1), dir.Path() + "e/");
    EXPECT_EQ(h.FolderText(0), dir.Path() + "d/"); // rows inside the folder keep their text
    ui.Log.clear();
    h.RenameRow(3);
    h.RenameRow(4);
    // An archived entry and a truncated record are both refused with message 60.
    EXPECT_EQ(ui.With("ErrorMsg"), (std::vector<std::string>{"ErrorMsg(60)", "ErrorMsg(60)"}));
}

TEST_F(ResultListTest, CommandsNeedASelectionAndDeletedTotalsAddUp) {
    FakeDialogs dialogs;
    std::string a = dir.File("a", "12345"), b = dir.File("b", "123");
    auto& h = Make(ListKind::Files, {RecOf(a), RecOf(b)});
    h.CopySelected(true);
    h.DeleteSelected();
    // Copying and deleting with nothing selected each give message 34.
    EXPECT_EQ(ui.With("ErrorMsg"), (std::vector<std::string>{"ErrorMsg(34)", "ErrorMsg(34)"}));

    dialogs.Delete = [](DeleteFiles& d) {
        d.SetRecycle(false);
        d.Run();
    };
    h.Select(0, true);
    h.DeleteSelected();
    // The first deleted record stays in the list as a deleted row, so index 1 still means file b.
    h.Select(1, true);
    h.DeleteSelected();
    EXPECT_EQ(h.DeletedCount(), 2);
    // The totals add up over both runs: 5 bytes of a and 3 bytes of b.
    EXPECT_EQ(h.DeletedSize(), 8);
    EXPECT_EQ(ui.Deleted, "2");
    EXPECT_EQ(ui.DeletedSize, "8 bytes");
    EXPECT_EQ(h.SelectedCount(), 0); // a run that deleted something clears the selection
    EXPECT_EQ(h.KindOf(0), kRecDeleted);
    EXPECT_FALSE(h.CanSelectRow(0));
}

TEST_F(ResultListTest, UpdateSelectedCountOnlyWhenIdle) {
    auto& h = Make(ListKind::Files, std::vector<FoundRecord>(600, Rec(kRecFile, "a", "/")));
    h.Select(0, true);
    h.Select(1, true);
    h.UpdateSelectedCount();
    EXPECT_EQ(ui.Selected, "2");
    int pumps = 0;
    ui.OnPump = [&] {
        ++pumps;
        h.UpdateSelectedCount(); // during a bulk selection the label waits for its end
        EXPECT_EQ(ui.Selected, "2");
    };
    h.SelectGroupsExcept(true);
    // The first pump comes after 500 rows, so 600 rows give exactly one.
    EXPECT_EQ(pumps, 1);
    // All 600 records share one group and one date, so the upper one is kept and 599 are selected.
    EXPECT_EQ(ui.Selected, "599");
}

} // namespace
} // namespace skr::rtest

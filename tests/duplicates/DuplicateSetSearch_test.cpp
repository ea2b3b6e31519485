// Duplicates by set: search files that duplicate source files, grouped by the source file, and
// never a source file or a second path of one.
#include "base/TextSlots.h"
#include "duplicates/ContentComparer.h"
#include "duplicates/DuplicateNoteState.h"
#include "duplicates/DuplicateSetSearch.h"
#include "results/ResultList.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {

void PutSide(const std::vector<std::string>& folders, char (*slots)[kFolderSlot], uint8_t* search,
             uint8_t* subdir) {
    for (size_t i = 0; i < folders.size(); ++i) {
        SetZ(slots[i], folders[i]);
        search[i] = 1;
        subdir[i] = 1;
    }
}

std::unique_ptr<DuplicateSetCriteria> SetRec(const std::vector<std::string>& source,
                                             const std::vector<std::string>& search, bool content,
                                             bool name, bool ignoreExt = false) {
    auto r = std::make_unique<DuplicateSetCriteria>(EmptyDupSet());
    SetZ(r->SourceMasks[0], "*");
    PutSide(source, r->SourceFolders, r->SourceSearch, r->SourceSubdir);
    PutSide(search, r->SearchFolders, r->SearchSearch, r->SearchSubdir);
    r->SameContent = content;
    r->SameFilename = name;
    r->IgnoreExtension = ignoreExt;
    return r;
}

void PrepareOptions(bool threads) {
    Options() = DefaultOptions("/nonexistent/");
    Options().SearchArchives = 0;
    Options().MultiThreaded = threads;
    Options().IgnoreZeroLength = 0;
    Options().ExcludeSystem = 0;
}

std::vector<std::string> Groups(DuplicateSetSearch& op, const std::string& base) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < op.DupList->Count(); ++i) {
        FoundRecord r = test::RecordAt(*op.DupList, i);
        out.push_back(std::to_string(r.Group) + " " + test::RecordPath(r).substr(base.size()));
    }
    return out;
}

std::unique_ptr<DuplicateSetSearch> RunSet(const DuplicateSetCriteria& rec, bool threads = false) {
    PrepareOptions(threads);
    auto op = std::make_unique<DuplicateSetSearch>(rec);
    op->Go();
    op->WaitForWalks();
    return op;
}

} // namespace

// Only search files are listed, grouped by the source file they duplicate (largest first),
// each group in search-list order; the same with the multi-threaded walks.
TEST(DuplicateSetSearch, SearchFilesThatDuplicateSourceFiles) {
    for (bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "threads" : "single");
        skr::test::FakeUi ui;
        TempDir t;
        std::string big(5000, 'B'), small(300, 's');
        t.File("src/big.dat", big);
        t.File("src/small.dat", small);
        t.File("src/again.dat", small); // a duplicate inside the source set: not listed
        t.File("src/unique.dat", "only here");
        t.File("dst/x/small-copy", small);
        t.File("dst/big-copy", big);
        t.File("dst/a/small.dat", small);
        t.File("dst/small.dat", "same name, other text");
        t.File("dst/empty");
        t.File("src/empty");
        auto rec = SetRec({t.Path() + "src/"}, {t.Path() + "dst/"}, true, false);
        auto op = RunSet(*rec, threads);
        EXPECT_EQ(Groups(*op, t.Path()),
                  (std::vector<std::string>{"1 dst/big-copy", "2 dst/x/small-copy",
                                            "2 dst/a/small.dat"}));
        EXPECT_EQ(op->DupFiles, 3);
        EXPECT_EQ(op->DupGroups, 2);
        EXPECT_EQ(op->DupSize, 5000 + 2 * 300);
        EXPECT_EQ(op->Counters.Found, 10u); // files found in both sets
        EXPECT_EQ(op->Shown, op->DupList.get());
        EXPECT_EQ(op->Handed.Records, op->DupList.get());
        EXPECT_EQ(op->Kind, ListKind::DuplicateSet);
    }
}

// Overlapping sets and hard links: a search file that is itself a source file is an original,
// never listed; so deleting every listed file keeps every source file.
TEST(DuplicateSetSearch, SourceFilesAreNeverListed) {
    skr::test::FakeUi ui;
    TempDir t;
    std::string s(2000, 'o');
    std::string a = t.File("set/a.txt", s);
    t.File("set/inner/b.txt", s);
    t.Folder("other");
    ASSERT_EQ(link(a.c_str(), (t.Path() + "other/hard.txt").c_str()), 0);
    // Search folder inside the source folder: inner/b.txt is a source file too.
    auto rec =
        SetRec({t.Path() + "set/"}, {t.Path() + "set/inner/", t.Path() + "other/"}, true, false);
    auto op = RunSet(*rec);
    EXPECT_EQ(op->DupList->Count(), 0);
    EXPECT_EQ(ui.Info, "No duplicate files founds.");
    // By name the same holds.
    auto byName = SetRec({t.Path() + "set/"}, {t.Path() + "set/"}, false, true);
    auto op2 = RunSet(*byName);
    EXPECT_EQ(op2->DupList->Count(), 0);
}

// Names: without regard to case and, with ignore extension, without extensions; the set's
// filters apply to both walks.
TEST(DuplicateSetSearch, NamesAndFilters) {
    skr::test::FakeUi ui;
    TempDir t;
    t.File("src/Report.doc", "1");
    t.File("src/notes.txt", "2");
    t.File("dst/REPORT.txt", "3");
    t.File("dst/report.final.doc", "4");
    t.File("dst/sub/report.pdf", "5");
    t.File("dst/notes.txt", "6");
    auto rec = SetRec({t.Path() + "src/"}, {t.Path() + "dst/"}, false, true, true);
    auto op = RunSet(*rec);
    EXPECT_EQ(
        Groups(*op, t.Path()),
        (std::vector<std::string>{"1 dst/notes.txt", "2 dst/sub/report.pdf", "2 dst/REPORT.txt"}));
    SetZ(rec->ExclMasks[0], "*.pdf");
    SetZ(rec->SourceMasks[0], "*r*");
    auto filtered = RunSet(*rec);
    EXPECT_EQ(Groups(*filtered, t.Path()), (std::vector<std::string>{"1 dst/REPORT.txt"}));
}

// A stop during the source walk: no comparison, "No duplicate files founds.".
TEST(DuplicateSetSearch, StopDuringTheWalk) {
    skr::test::FakeUi ui;
    TempDir t;
    for (int i = 0; i < 100; ++i) {
        t.File("src/d" + std::to_string(i % 5) + "/f" + std::to_string(i), "x");
        t.File("dst/f" + std::to_string(i), "x");
    }
    auto rec = SetRec({t.Path() + "src/"}, {t.Path() + "dst/"}, true, false);
    PrepareOptions(false);
    auto op = std::make_unique<DuplicateSetSearch>(*rec);
    ui.OnPump = [&] { op->StopCompare(); };
    op->Go();
    ui.OnPump = nullptr;
    EXPECT_EQ(op->TargetSearch, nullptr);
    EXPECT_EQ(op->DupList->Count(), 0);
    EXPECT_EQ(ui.Info, "No duplicate files founds.");
}

// The note on deleting duplicates: its "OK" sets the option to the opposite of the box.
TEST(DuplicateNoteState, OkSetsTheOption) {
    OptionsRecord o = DefaultOptions("/nonexistent/");
    EXPECT_TRUE(DuplicateNoteState::ShowAtStart(o));
    DuplicateNoteState w;
    w.DontShowAgain = true;
    w.Ok(o);
    EXPECT_FALSE(DuplicateNoteState::ShowAtStart(o));
    w.DontShowAgain = false;
    w.Ok(o);
    EXPECT_EQ(o.ShowDupNote, 1);
    EXPECT_EQ(std::string(DuplicateNoteState::Heading()),
              "NOTE on Find Duplicate File function and file deletions:");
    EXPECT_EQ(std::string(DuplicateNoteState::Text())
                  .rfind("Please note that although Seekraft can find "
                         "duplicate files either by content and/or name, "
                         "it has no means of determining which files "
                         "can be safely deleted",
                         0),
              0u);
}

/*
 * Checks the search pages as they move between three forms: the page state the user edits, the
 * fixed-size record, and the record in the settings store. The first tests convert between page
 * and record directly and look at trimming, clamping and the history ring. The later ones drive
 * PageStates over a real store, where the order of calls matters: loading one page first saves the
 * other one. Records are stored per search kind, so a change of kind decides under which name a
 * page lands. The last test fills the store to see how failed writes are reported.
 */
#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "settings/PageStates.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace skr {
namespace {

// A fixed present moment, so that no result depends on the clock. Date and time add up to one
// double.
const double kNow = EncodeDate(2011, 3, 15) + EncodeTime(10, 20);

TEST(PageStates, FileNameBoxRules) {
    struct Case {
        const char* box;
        const char* shown;
        const char* stored;
    } cases[] = {
        {"report", "report", "*report*"},
        {"  report.txt ", "report.txt", "*report.txt*"},
        {"rep?rt", "rep?rt", "rep?rt"},
        {"*.txt", "*.txt", "*.txt"},
        {"", "*", "*"},
        {"   ", "*", "*"},
    };
    // SimplePageToRecord also changes the page it is given: the box is trimmed, and a blank one
    // becomes "*". A name without wildcards gets a star on both sides in the record only, so
    // "report" stays as typed but is stored as "*report*". The history takes the stored form.
    for (const auto& c : cases) {
        SimplePageState p;
        p.FileName = c.box;
        auto rec = std::make_unique<SimpleCriteria>(SimplePageToRecord(p));
        EXPECT_EQ(p.FileName, c.shown) << c.box;
        EXPECT_EQ(GetZ(rec->Mask), c.stored) << c.box;
        ASSERT_EQ(p.History.size(), 1u);
        EXPECT_EQ(p.History[0], c.stored);
    }
}

TEST(PageStates, HistoryWrapsAround) {
    SimplePageState p;
    for (int i = 0; i < 100; ++i) {
        // The leading star counts as a wildcard, so the text goes into the history as it is,
        // without added stars.
        p.FileName = "*" + std::to_string(i);
        SimplePageToRecord(p);
    }
    ASSERT_EQ(p.History.size(), 100u);
    // HistoryIndex is the slot that the next new entry takes. After entries 0 to 99 it has wrapped
    // to 0, so "*new1" overwrites the oldest entry and moves the index to 1.
    EXPECT_EQ(+p.HistoryIndex, 0);
    p.FileName = "*new1";
    SimplePageToRecord(p);
    EXPECT_EQ(p.History[0], "*new1");
    EXPECT_EQ(+p.HistoryIndex, 1);
    p.FileName = "*new1"; // known: nothing changes
    SimplePageToRecord(p);
    EXPECT_EQ(+p.HistoryIndex, 1);
    p.FileName = "*new2";
    auto rec = std::make_unique<SimpleCriteria>(SimplePageToRecord(p));
    EXPECT_EQ(p.History[1], "*new2");
    EXPECT_EQ(rec->HistoryIndex, 2);
    EXPECT_EQ(GetZ(rec->History[1]), "*new2");
    EXPECT_EQ(GetZ(rec->History[99]), "*99");

    // Slots 2 to 99 take 98 more entries, which brings the index from 2 to 100 and so back to 0.
    for (int i = 2; i < 100; ++i) {
        p.FileName = "*again" + std::to_string(i);
        SimplePageToRecord(p);
    }
    EXPECT_EQ(+p.HistoryIndex, 0); // wrapped from 100 to 0
}

TEST(PageStates, SimplePageRoundTripAndDuplicateRule) {
    SimplePageState p;
    p.FileName = "*.log";
    p.Folders = {{"/home/u/", true, false}, {"/srv/data/", false, true}};
    // With all three checks off a duplicate search would have nothing to compare, so the
    // conversion turns SameContent on.
    p.Dup = {false, false, false};
    SetZ(p.Text.Text, "needle");
    p.Text.TextLength = 6;
    auto rec = std::make_unique<SimpleCriteria>(SimplePageToRecord(p));
    EXPECT_TRUE(p.Dup.SameContent); // on the page too
    EXPECT_EQ(rec->SameContent, 1);
    EXPECT_EQ(GetZ(rec->Folders[1]), "/srv/data/");
    // The two flags of a row are search first, then subfolders: {false, true} is stored as 0 and 1
    // in two separate arrays.
    EXPECT_EQ(rec->FolderSearch[1], 0);
    EXPECT_EQ(rec->FolderSubdir[1], 1);
    EXPECT_EQ(GetZ(rec->Folders[2]), "");

    SimplePageState back = SimplePageFromRecord(*rec);
    EXPECT_EQ(back.FileName, "*.log");
    EXPECT_EQ(back.Folders, p.Folders);
    EXPECT_EQ(back.History, p.History);
    EXPECT_EQ(back.Dup, p.Dup);
    EXPECT_EQ(GetZ(back.Text.Text), "needle");
}

TEST(PageStates, StoredIndexesAreClampedOnLoad) {
    auto rec = std::make_unique<SimpleCriteria>(EmptySimpleCriteria());
    // Values a damaged record could hold. An index outside the history goes back to 0, while the
    // text length and the line counts are cut to their maximum, 60 and 9.
    rec->HistoryIndex = 4000;
    rec->Text.TextLength = 200;
    rec->Text.BeforeCount = 50;
    rec->Text.AfterCount = 10;
    std::memset(rec->Text.Text, 'x', sizeof rec->Text.Text); // no terminator
    SimplePageState p = SimplePageFromRecord(*rec);
    EXPECT_EQ(+p.HistoryIndex, 0);
    EXPECT_EQ(p.Text.TextLength, 60);
    EXPECT_EQ(p.Text.BeforeCount, 9);
    EXPECT_EQ(p.Text.AfterCount, 9);
    // The slot is full to its last byte, so reading must stop at the slot's size and not look for
    // a zero beyond it.
    EXPECT_EQ(GetZ(p.Text.Text).size(), 60u);

    auto ext = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    // In field order: type 9, value 5, comparison 9, unit 7, bounds 1 and 2, bound units 8 and 4.
    // Each bad code falls back by itself: the type to none, the size comparison to larger, the
    // units to bytes.
    ext->Size = {9, 5, 9, 7, 1, 2, 8, 4}; // no field holds one of its codes
    ext->Date.Type = 3;
    ext->Date.Comparison = 6;
    // NaN compares unequal even to itself, so it would upset later date arithmetic and checks;
    // loading puts the present moment in its place.
    ext->Date.Date = std::numeric_limits<double>::quiet_NaN();
    ExtendedPageState e = ExtendedPageFromRecord(*ext, kNow);
    EXPECT_EQ(e.Size.Type, kCriterionNone);
    EXPECT_EQ(e.Size.Comparison, kSizeLarger);
    EXPECT_EQ(e.Size.Unit, kUnitBytes);
    EXPECT_EQ(e.Size.LowerUnit, kUnitBytes);
    EXPECT_EQ(e.Size.UpperUnit, kUnitBytes);
    EXPECT_EQ(e.Date.Type, kCriterionNone);
    EXPECT_EQ(e.Date.Comparison, kDateEquals);
    EXPECT_EQ(+e.Date.Date, kNow);
}

TEST(PageStates, FoldersTooLongForTheirSlotAreNotStoredCut) {
    ExtendedPageState p;
    std::string longFolder = "/" + std::string(300, 'a') + "/";
    p.Folders = {{longFolder, true, true}, {"/ok/", true, true}};
    auto rec = std::make_unique<ExtendedCriteria>(ExtendedPageToRecord(p));
    // The folder of 302 characters is left out whole, since a shortened path would name another
    // folder. The next one moves up, so no empty slot is left in front of it.
    EXPECT_EQ(GetZ(rec->Folders[0]), "/ok/");
    EXPECT_EQ(GetZ(rec->Folders[1]), "");
}

TEST(PageStates, ExtendedPageRoundTrip) {
    ExtendedPageState p = DefaultExtendedPage(ListKind::Duplicates, {"/", "/home/"}, kNow);
    EXPECT_EQ(p.Masks, std::vector<std::string>{"*.*"});
    EXPECT_EQ(p.Folders.size(), 2u);
    EXPECT_EQ(p.Size.Comparison, kSizeLarger);
    // The default date is the bare day, without the 10:20 contained in kNow.
    EXPECT_EQ(+p.Date.Date, EncodeDate(2011, 3, 15));
    EXPECT_TRUE(p.Dup.SameContent);
    EXPECT_FALSE(p.Dup.IgnoreExtensionEnabled());

    p.Masks = {"", " *.txt ", "", "*.md"}; // grid cells: empty rows are dropped
    p.ExclMasks = {"*.tmp"};
    p.ExclFolders = {{"/home/cache/", true, false}};
    p.AttrHidden = true;
    // A range from 1 MB to 2 MB. The third and fourth values belong to the single-size form and
    // play no part in a range.
    p.Size = {kCriterionRange, 0, kSizeEquals, kUnitBytes, 1, 2, kUnitMB, kUnitMB};
    auto rec = std::make_unique<ExtendedCriteria>(ExtendedPageToRecord(p));
    EXPECT_EQ(GetZ(rec->Masks[0]), "*.txt");
    EXPECT_EQ(GetZ(rec->Masks[1]), "*.md");
    EXPECT_EQ(GetZ(rec->Masks[2]), "");
    ExtendedPageState back = ExtendedPageFromRecord(*rec, kNow);
    EXPECT_EQ(back.Masks, (std::vector<std::string>{"*.txt", "*.md"}));
    EXPECT_EQ(back.ExclMasks, p.ExclMasks);
    EXPECT_EQ(back.Folders, p.Folders);
    EXPECT_EQ(back.ExclFolders, p.ExclFolders);
    EXPECT_TRUE(back.AttrHidden);
    EXPECT_FALSE(back.AttrSystem);
    EXPECT_EQ(+back.Size.Lower, 1);
    EXPECT_EQ(back.Size.UpperUnit, kUnitMB);

    // Only the search masks fall back to "*". The exclusion masks are not touched by it.
    p.Masks.clear(); // none: "*"
    rec = std::make_unique<ExtendedCriteria>(ExtendedPageToRecord(p));
    EXPECT_EQ(GetZ(rec->Masks[0]), "*");
    EXPECT_EQ(GetZ(rec->ExclMasks[0]), "*.tmp");
}

TEST(PageStates, DupSetPageRoundTrip) {
    DuplicateSetPageState p = DefaultDupSetPage();
    EXPECT_TRUE(p.Dup.SameContent);
    p.SourceFolders = {{"/src/", true, true}};
    p.SearchFolders = {{"/a/", true, false}, {"/b/", false, true}};
    // SameContent is off here, but other checks are on, so nothing is forced and the three flags
    // come back as set.
    p.Dup = {false, true, true};
    auto rec = std::make_unique<DuplicateSetCriteria>(DupSetPageToRecord(p));
    EXPECT_EQ(GetZ(rec->SourceMasks[0]), "*");
    EXPECT_EQ(rec->SearchSubdir[1], 1);
    EXPECT_EQ(rec->SearchSearch[1], 0);
    DuplicateSetPageState back = DupSetPageFromRecord(*rec);
    EXPECT_EQ(back.SourceFolders, p.SourceFolders);
    EXPECT_EQ(back.SearchFolders, p.SearchFolders);
    EXPECT_EQ(back.Dup, (DupChecks{false, true, true}));
    // The "*" written to the record comes back as a visible mask on the page.
    EXPECT_EQ(back.SourceMasks, std::vector<std::string>{"*"});
}

TEST(PageStates, PagesAreStoredPerKindAndSavedWhenTheOtherIsShown) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    SettingsStore store(dir.Path() + "s.cfg");
    auto pages = std::make_unique<PageStates>(store);
    pages->DefaultFolders = {"/"};

    pages->LoadSimpleCriteria(ListKind::Files); // nothing stored: the defaults
    EXPECT_EQ(pages->Simple.Folders, (std::vector<FolderRow>{{"/", true, true}}));
    pages->Simple.FileName = "notes";
    // Showing the extended page saves the simple one first, which the store is asked about
    // directly below.
    pages->LoadExtendedCriteria(ListKind::Files,
                                kNow); // saves "Search Parameters" under the files kind first
    SimpleCriteria probe;
    ASSERT_TRUE(store.Read("EasyParFind", probe));
    EXPECT_EQ(GetZ(probe.Mask), "*notes*");
    EXPECT_EQ(pages->Extended.Masks, std::vector<std::string>{"*.*"});

    pages->Extended.Masks = {"*.cpp"};
    pages->LoadSimpleCriteria(
        ListKind::Text); // mode change: Extended.Parameters goes under the new kind
    auto ext = std::make_unique<ExtendedCriteria>();
    ASSERT_TRUE(store.Read("ExtParText", *ext));
    EXPECT_EQ(GetZ(ext->Masks[0]), "*.cpp");
    // The extended page was edited while the kind was Files, but it is saved only now, under Text.
    // Nothing was ever written for it under Files.
    EXPECT_FALSE(store.Read("ExtParFind", *ext));
    EXPECT_EQ(pages->Simple.FileName, ""); // nothing stored for the text kind

    pages->LoadSimpleCriteria(ListKind::Files);
    // The page shows the stored mask with its stars, not the "notes" that was typed.
    EXPECT_EQ(pages->Simple.FileName, "*notes*");
    EXPECT_EQ(pages->SimpleRec.Mask, std::string("*notes*"));

    // Kinds without page records only fill the in-memory records.
    pages->Simple.FileName = "x";
    // True although nothing is written: only the record in memory changes, as the lookup below
    // confirms.
    EXPECT_TRUE(pages->SaveSimpleCriteria(ListKind::LargestFiles));
    EXPECT_EQ(GetZ(pages->SimpleRec.Mask), "*x*");
    EXPECT_FALSE(store.Read("EasyPar", probe));
    EXPECT_TRUE(msgs.Errors.empty());
}

TEST(PageStates, SearchTextGoesIntoBothPagesAndTheirRecords) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    SettingsStore store(dir.Path() + "s.cfg");
    // Extended.Parameters of the text kind stored in an earlier run, with its own folders.
    {
        auto earlier = std::make_unique<PageStates>(store);
        earlier->LoadExtendedCriteria(ListKind::Text, kNow);
        earlier->Extended.Folders = {{"/docs/", true, false}};
        // The second argument true asks for a write to the store as well as to the record in
        // memory.
        ASSERT_TRUE(earlier->SaveExtendedCriteria(ListKind::Text, true));
    }
    // A new object on the same store stands for the next run. It has not loaded the extended page
    // when the text is set, so the stored folders must be read before that record is written
    // again.
    auto pages = std::make_unique<PageStates>(store);
    pages->DefaultFolders = {"/"};
    pages->LoadSimpleCriteria(ListKind::Text);
    pages->Simple.FileName = "*.txt";
    TextSearchBlock t{};
    SetZ(t.Text, "needle");
    t.TextLength = 6;
    pages->SetSearchText(ListKind::Text, t);
    EXPECT_EQ(GetZ(pages->Extended.Text.Text), "needle");
    auto simple = std::make_unique<SimpleCriteria>();
    ASSERT_TRUE(store.Read("EasyParText", *simple));
    EXPECT_EQ(GetZ(simple->Text.Text), "needle");
    EXPECT_EQ(GetZ(simple->Mask), "*.txt");
    // The page not shown yet keeps its stored folders; only its text changed.
    auto ext = std::make_unique<ExtendedCriteria>();
    ASSERT_TRUE(store.Read("ExtParText", *ext));
    EXPECT_EQ(GetZ(ext->Text.Text), "needle");
    EXPECT_EQ(GetZ(ext->Folders[0]), "/docs/");
    // 0 is the subfolder flag false from the earlier run, which shows that the record was not
    // rebuilt from defaults.
    EXPECT_EQ(ext->FolderSubdir[0], 0);
    pages->LoadExtendedCriteria(ListKind::Text, kNow);
    EXPECT_EQ(GetZ(pages->Extended.Text.Text), "needle");
    EXPECT_EQ(pages->Extended.Folders, (std::vector<FolderRow>{{"/docs/", true, false}}));
    EXPECT_TRUE(msgs.Errors.empty());
}

// The "Regular expression" check boxes are kept beside the page records (whose layouts do
// not change), per kind, and come back after a restart.
TEST(PageStates, RegularExpressionFlagsAcrossARestart) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    {
        SettingsStore store(dir.Path() + "s.cfg");
        PageStates pages(store);
        pages.LoadExtendedCriteria(ListKind::Files, kNow);
        EXPECT_FALSE(pages.Extended.MasksAreRegex);
        pages.Extended.Masks = {"\\.c$"};
        pages.Extended.MasksAreRegex = true;
        ASSERT_TRUE(pages.SaveExtendedCriteria(ListKind::Files, true));
        // Loading the simple page under another kind also saves the extended page, with its mask
        // flag, under the text kind. The check further down relies on this.
        pages.LoadSimpleCriteria(ListKind::Text);
        TextSearchBlock t{};
        SetZ(t.Text, "mutex_(un)?lock");
        t.TextLength = 15;
        // The last argument is the flag for the text; it must be stored for the simple page as
        // well, since that is where it is read back.
        pages.SetSearchText(ListKind::Text, t, true);
    }
    SettingsStore store(dir.Path() + "s.cfg");
    PageStates pages(store);
    pages.LoadExtendedCriteria(ListKind::Files, kNow);
    EXPECT_TRUE(pages.Extended.MasksAreRegex);
    EXPECT_EQ(pages.Extended.Masks, std::vector<std::string>{"\\.c$"});
    // The text flag was set for the text kind, so the page of the files kind stays without it.
    EXPECT_FALSE(pages.Extended.TextRegex);
    ExtendedCriteria plain = ExtendedPageToRecord(pages.Extended);
    auto stored = std::make_unique<ExtendedCriteria>();
    ASSERT_TRUE(store.Read("ExtParFind", *stored));
    // The comparison covers the whole record, unused slots included, so the conversion has to fill
    // every byte the same way each time.
    EXPECT_EQ(std::memcmp(stored.get(), &plain, sizeof plain), 0); // the record as before
    pages.LoadSimpleCriteria(ListKind::Text);
    EXPECT_TRUE(pages.Simple.TextRegex);
    EXPECT_EQ(GetZ(pages.Simple.Text.Text), "mutex_(un)?lock");
    // Each flag goes with its record: "Ext.Parameters" went under the text kind with its
    // masks when the kind changed, as its other contents do.
    pages.LoadExtendedCriteria(ListKind::Text, kNow);
    EXPECT_TRUE(pages.Extended.MasksAreRegex);
    EXPECT_EQ(pages.Extended.Masks, std::vector<std::string>{"\\.c$"});
    // The two pages keep separate text flags: clearing this one, which the next load saves with
    // its page, must leave the simple page's flag on.
    pages.Extended.TextRegex = false;
    pages.LoadSimpleCriteria(ListKind::Text);
    EXPECT_TRUE(pages.Simple.TextRegex);
    EXPECT_TRUE(msgs.Errors.empty());
}

TEST(PageStates, DupSetPageInTheStore) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    auto pages = std::make_unique<PageStates>(store);
    pages->LoadDupSetPar();
    EXPECT_EQ(pages->DupSet.Dup, (DupChecks{true, false, false}));
    pages->DupSet.SourceFolders = {{"/music/", true, true}};
    ASSERT_TRUE(pages->SaveDupSetPar());
    // A second object on the same store has only what was written there, so equal folders prove
    // the save.
    auto other = std::make_unique<PageStates>(store);
    other->LoadDupSetPar();
    EXPECT_EQ(other->DupSet.SourceFolders, pages->DupSet.SourceFolders);
}

TEST(PageStates, ActivePage) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    auto pages = std::make_unique<PageStates>(store);
    EXPECT_EQ(pages->ReadActivePage(ListKind::Duplicates), "pgEasy");
    EXPECT_TRUE(pages->SaveActivePage(ListKind::Duplicates, "pgExtended"));
    EXPECT_EQ(pages->ReadActivePage(ListKind::Duplicates), "pgExtended");
    EXPECT_EQ(pages->ReadActivePage(ListKind::Files), "pgEasy");
    // Accepted with true but ignored, so the page remembered before stays the active one.
    EXPECT_TRUE(pages->SaveActivePage(ListKind::Duplicates, "pgDupSet")); // not stored
    EXPECT_EQ(pages->ReadActivePage(ListKind::Duplicates), "pgExtended");
    ActivePageRecord rec;
    // The name of the record ends in the kind, which is why the files kind still answered with its
    // default above.
    ASSERT_TRUE(store.Read("searchActivePageSame", rec));
    EXPECT_EQ(GetZ(rec.Name), "pgExtended");
}

TEST(PageStates, AFailedWriteSaysWhere) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    SettingsStore store(dir.Path() + "s.cfg");
    // 199 records fill the store, so a record under a new name can no longer be added and each
    // page save below must fail.
    for (int i = 0; i < 199; ++i) ASSERT_TRUE(store.WriteRec("n" + std::to_string(i), "x", 1));
    auto pages = std::make_unique<PageStates>(store);
    EXPECT_FALSE(pages->SaveSimpleCriteria(ListKind::Files));
    EXPECT_FALSE(pages->SaveExtendedCriteria(ListKind::Files, true));
    // Without the request to store, only the record in memory is filled. That succeeds in a full
    // store and adds no message, which leaves four errors for five calls.
    EXPECT_TRUE(pages->SaveExtendedCriteria(ListKind::Files, false));
    EXPECT_FALSE(pages->SaveDupSetPar());
    EXPECT_FALSE(pages->SaveActivePage(ListKind::Files, "pgEasy"));
    EXPECT_EQ(msgs.Errors, (std::vector<std::string>{"Error in ini.save, saveEasyPar()",
                                                     "Error in ini.save, SaveExtPar()",
                                                     "Error in ini.save, saveDupSetPar()",
                                                     "Error in saveSearchActivePage"}));
}

} // namespace
} // namespace skr

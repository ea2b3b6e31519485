/*
 * Checks the option records in the settings store and the rules of the options page. The store
 * tests read a missing record, then save, reopen and load, so that both the defaults and the
 * corrections to stored values show. The start-up test covers the three outcomes of opening a
 * store: writable, in use by another holder, and damaged. The page tests work on an OptionsRecord
 * in memory, moving grid rows and masks into its fixed slots and back.
 */
#include "base/TextSlots.h"
#include "settings/Options.h"
#include "settings/OptionsPageRules.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace skr {
namespace {

TEST(Options, MissingRecordGivesTheDefaults) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    auto o = std::make_unique<OptionsRecord>(LoadOptions(store, "/opt/seekraft"));
    EXPECT_EQ(o->SearchArchives, 1);
    for (uint8_t b : o->ArchiveMatrix) EXPECT_EQ(b, 1);
    EXPECT_EQ(o->ShowProgress, 1);
    EXPECT_EQ(o->ExcludeHidden, 0);
    EXPECT_EQ(o->IgnoreZeroLength, 1);
    EXPECT_EQ(o->MultiThreaded, 1);
    EXPECT_EQ(GetZ(o->ExclFolders[0]), "/proc/");
    EXPECT_EQ(GetZ(o->ExclFolders[1]), "/sys/");
    // The program folder was passed without a trailing slash; the record holds it with one, as a
    // folder entry of its own.
    EXPECT_EQ(GetZ(o->ExclFolders[2]), "/opt/seekraft/");
    EXPECT_EQ(o->ExclActive[2], 1);
    EXPECT_EQ(o->ExclSubdir[2], 1);
    EXPECT_EQ(GetZ(o->ExclFolders[3]), "");
    EXPECT_EQ(GetZ(o->TextExclMasks[0]), "*.DLL");
    EXPECT_EQ(GetZ(o->TextExclMasks[11]), "*.7Z");
    EXPECT_EQ(GetZ(o->TextExclMasks[12]), "");
}

TEST(Options, SavedOptionsAndListOptionsComeBack) {
    test::TempDir dir;
    std::string path = dir.Path() + "s.cfg";
    {
        SettingsStore store(path);
        auto o = std::make_unique<OptionsRecord>(DefaultOptions("/p/"));
        o->ExcludeHidden = 1;
        ListOptionsRecord l = LoadListOptions(store);
        l.FontSize = 0; // stored as 8
        l.ShortSizes = 0;
        // SaveOptions corrects the list options in the caller's object as well: the 0 set above
        // reads 8 right after the call.
        EXPECT_TRUE(SaveOptions(store, *o, l));
        // EXPECT_EQ takes its arguments by reference; the unary plus hands it a temporary copy
        // instead of the record's own field.
        EXPECT_EQ(+l.FontSize, 8);
    }
    // The first store was closed by the end of the block above. While it was still held, a second
    // one would be told that the file is in use.
    SettingsStore store(path);
    EXPECT_EQ(LoadOptions(store, "/x/").ExcludeHidden, 1);
    ListOptionsRecord l = LoadListOptions(store);
    EXPECT_EQ(+l.FontSize, 8);
    EXPECT_EQ(l.ShortSizes, 0);
}

TEST(Options, ListOptionsFontRules) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    GridDesign design;
    design.FontName = "DejaVu Sans";
    design.FontSize = 0;
    design.FontStyle = kFontItalic;
    // With no record stored, name, style and colours come from the grid design, but its size 0
    // still passes the size rule and becomes 8.
    ListOptionsRecord missing = LoadListOptions(store, design);
    EXPECT_EQ(GetZ(missing.FontName), "DejaVu Sans");
    EXPECT_EQ(+missing.FontSize, 8);
    EXPECT_EQ(missing.FontStyle, kFontItalic);
    EXPECT_EQ(missing.ShortSizes, 1);
    EXPECT_EQ(+missing.GroupColour1, 0x00C0DCC0u);
    EXPECT_EQ(+missing.GroupColour2, 0x00F0FBFFu);
    EXPECT_EQ(+missing.SelectionColour, design.SelectionColour);

    // Sizes 6 to 16 are kept. Smaller ones load as 8 and larger ones as 10, so 5 gives 8 while 17
    // gives 10.
    for (auto [stored, shown] : {std::pair{5, 8}, {6, 6}, {16, 16}, {17, 10}, {-4, 8}}) {
        ListOptionsRecord r = missing;
        r.FontSize = stored;
        SetZ(r.FontName, "");
        ASSERT_TRUE(store.Write(kListOptionsRecord, r));
        ListOptionsRecord back = LoadListOptions(store, design);
        EXPECT_EQ(+back.FontSize, shown) << stored;
        // An empty name in a stored record gives Arial, not the design's DejaVu Sans, which serves
        // only when the record is missing.
        EXPECT_EQ(GetZ(back.FontName), "Arial");
    }
}

TEST(Options, CopyFilesRecordKeepsItsSlotInRange) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    CopyFilesRecord empty = LoadCopyFiles(store);
    EXPECT_EQ(GetZ(empty.LastTarget), "");
    EXPECT_EQ(+empty.NextSlot, 0);
    CopyFilesRecord r = ZeroRecord<CopyFilesRecord>();
    SetZ(r.LastTarget, "/home/u/target/");
    r.NextSlot = 100;
    ASSERT_TRUE(SaveCopyFiles(store, r));
    // 100 is still accepted as a slot, while the 5000 below loads as 0. Saving succeeds in both
    // cases.
    EXPECT_EQ(+LoadCopyFiles(store).NextSlot, 100);
    EXPECT_EQ(GetZ(LoadCopyFiles(store).LastTarget), "/home/u/target/");
    r.NextSlot = 5000; // damaged
    ASSERT_TRUE(SaveCopyFiles(store, r));
    EXPECT_EQ(+LoadCopyFiles(store).NextSlot, 0);
}

TEST(Options, OpeningTheStoreAtStartUp) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    EXPECT_TRUE(OpenSettingsStore(dir.Path()).Writable());
    EXPECT_TRUE(msgs.Errors.empty());
    EXPECT_TRUE(msgs.Infos.empty());

    // Opened again while the first store is still held: the new one is told it is read-only.
    SettingsStore& again = OpenSettingsStore(dir.Path());
    EXPECT_EQ(again.GetAccess(), SettingsStore::Access::InUseByOther);
    ASSERT_EQ(msgs.Infos.size(), 1u);
    EXPECT_EQ(msgs.Infos[0], kReadOnlyStoreNotice);

    // A damaged store: one "Cannot open: " with its name.
    std::string damaged = dir.File("bad/" + std::string(kStoreFileName), "short");
    EXPECT_FALSE(OpenSettingsStore(dir.Path() + "bad").Valid());
    ASSERT_EQ(msgs.Errors.size(), 1u);
    EXPECT_EQ(msgs.Errors[0], "Cannot open: " + damaged);
    SetStore(nullptr);
}

TEST(OptionsPage, ExcludedFoldersGrid) {
    test::RecordingMessages msgs;
    auto o = std::make_unique<OptionsRecord>(DefaultOptions("/p/"));
    std::vector<FolderRow> rows = {
        {"/a/", true, true}, {"/b/", false, false}, {"/c/", true, false}};
    PutExcludedFolderRows(*o, rows);
    EXPECT_EQ(GetZ(o->ExclFolders[0]), "/a/");
    EXPECT_EQ(GetZ(o->ExclFolders[2]), "/c/");
    EXPECT_EQ(o->ExclActive[1], 0);
    EXPECT_EQ(o->ExclSubdir[2], 0);
    EXPECT_EQ(GetZ(o->ExclFolders[3]), ""); // the old fourth entry is gone
    EXPECT_EQ(ExcludedFolderRows(*o), rows);

    // True means the folder is in the list afterwards, whether added or found. "/b" gets its slash
    // first and so matches "/b/"; only "/B/" and "/aa/" are new, which makes 3 + 2 = 5 rows.
    EXPECT_TRUE(AddExcludedFolder(rows, "/b"));  // listed already
    EXPECT_TRUE(AddExcludedFolder(rows, "/B/")); // another folder on Linux
    EXPECT_TRUE(AddExcludedFolder(rows, "/aa"));
    EXPECT_EQ(rows.size(), 5u);
    // Sorting goes by character code, so the capital B comes before the small letters.
    EXPECT_EQ(rows[0].Folder, "/B/"); // sorted by folder
    EXPECT_EQ(rows[2].Folder, "/aa/");
    // Fills the list to its limit of 100, so that the next new folder is refused with a message.
    while (rows.size() < 100)
        rows.push_back({"/x" + std::to_string(rows.size()) + "/", true, true});
    EXPECT_FALSE(AddExcludedFolder(rows, "/one-more/"));
    EXPECT_EQ(msgs.Errors, std::vector<std::string>{"Max. number of Drives/folders reached (100)"});
}

TEST(OptionsPage, TextExclusionMasks) {
    // Once trimmed, each refused mask has a star and otherwise only stars, question marks and
    // dots. The accepted ones hold a literal character or have no star.
    for (const char* refused : {"*", "*.*", "*.?", " *.* ", "**", "*?*"})
        EXPECT_TRUE(ExclusionMaskRefused(refused)) << refused;
    for (const char* accepted : {"*.DLL", "*.txt", "?", "?.?", "a*", "*.??x"})
        EXPECT_FALSE(ExclusionMaskRefused(accepted)) << accepted;
    auto o = std::make_unique<OptionsRecord>(DefaultOptions("/p/"));
    // Masks are trimmed and blank ones dropped, so the two left move up into slots 0 and 1 and the
    // default masks are gone.
    PutTextExclusionMasks(*o, {" *.bak ", "", "*.o"});
    EXPECT_EQ(TextExclusionMasks(*o), (std::vector<std::string>{"*.bak", "*.o"}));
}

} // namespace
} // namespace skr

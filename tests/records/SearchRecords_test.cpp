#include "records/SearchRecords.h"
#include "base/TextSlots.h"

#include <cstddef>
#include <gtest/gtest.h>

using namespace skr;

TEST(Records, OffsetsOfTheStoredLayouts) {
    struct Case {
        size_t actual, expected;
        const char* what;
    } cases[] = {
        {offsetof(TOptionsRec, ArchiveMatrix), 1, "options matrix"},
        {offsetof(TOptionsRec, ShowProgress), 22, "show progress"},
        {offsetof(TOptionsRec, MultiThreaded), 28, "multi-threaded"},
        {offsetof(TOptionsRec, ExclFolders), 35, "excluded folders"},
        {offsetof(TOptionsRec, ExclActive), 25891, "excl. active"},
        {offsetof(TOptionsRec, ExclSubdir), 25992, "excl. subdir"},
        {offsetof(TOptionsRec, TextExclMasks), 26093, "text exclusion masks"},
        {offsetof(TOptionsRec, ShowFoundInProgress), 46394, "found files in progress"},
        {offsetof(TOptionsRec, Reserved47416), 47416, "last reserved"},
        {offsetof(TEasyPar, History), 201, "easy history"},
        {offsetof(TEasyPar, HistoryIndex), 20502, "easy history index"},
        {offsetof(TEasyPar, Folders), 20504, "easy folders"},
        {offsetof(TEasyPar, FolderSearch), 46360, "easy search flags"},
        {offsetof(TEasyPar, FolderSubdir), 46461, "easy subdir flags"},
        {offsetof(TEasyPar, SameContent), 46562, "easy same content"},
        {offsetof(TEasyPar, Text), 46565, "easy text block"},
        {offsetof(TExtPar, ExclMasks), 20301, "ext excluded masks"},
        {offsetof(TExtPar, Folders), 40602, "ext folders"},
        {offsetof(TExtPar, FolderSearch), 66458, "ext search flags"},
        {offsetof(TExtPar, ExclFolders), 66660, "ext excluded folders"},
        {offsetof(TExtPar, ExclSearch), 92516, "ext excl. search"},
        {offsetof(TExtPar, AttrReadOnly), 92718, "ext read-only"},
        {offsetof(TExtPar, AttrArchive), 92721, "ext archive"},
        {offsetof(TExtPar, SameContent), 92722, "ext same content"},
        {offsetof(TExtPar, Size), 92725, "ext size"},
        {offsetof(TExtPar, Size) + offsetof(TSizeCriterion, Lower), 92736, "ext size lower"},
        {offsetof(TExtPar, Size) + offsetof(TSizeCriterion, UpperUnit), 92753, "ext upper unit"},
        {offsetof(TExtPar, Date), 92754, "ext date"},
        {offsetof(TExtPar, Date) + offsetof(TDateCriterion, Date), 92756, "ext date value"},
        {offsetof(TExtPar, Date) + offsetof(TDateCriterion, LastTime), 92796, "ext last time"},
        {offsetof(TExtPar, Text), 92804, "ext text block"},
        {offsetof(TDupSetRec, SourceFolders), 40602, "dupset source folders"},
        {offsetof(TDupSetRec, SearchFolders), 66458, "dupset search folders"},
        {offsetof(TDupSetRec, SourceSearch), 92314, "dupset source flags"},
        {offsetof(TDupSetRec, SearchSubdir), 92617, "dupset search subdir"},
        {offsetof(TDupSetRec, SameContent), 92718, "dupset same content"},
        {offsetof(TTextSearchParams, HexText), 61, "text hex"},
        {offsetof(TTextSearchParams, TextLength), 122, "text length"},
        {offsetof(TTextSearchParams, Fast), 133, "text fast"},
        {offsetof(TFoundRec, Size), 8, "found size"},
        {offsetof(TFoundRec, Attributes), 16, "found attributes"},
        {offsetof(TFoundRec, Name), 20, "found name"},
        {offsetof(TFoundRec, Folder), 221, "found folder"},
        {offsetof(TFoundRec, Reserved477), 477, "found reserved"},
        {offsetof(TFoundRec, LineColour), 481, "found line colour"},
        {offsetof(TFoundRec, Kind), 485, "found kind"},
        {offsetof(TFoundRec, Group), 487, "found group"},
        {offsetof(TFoundRec, InArchive), 491, "found in archive"},
        {offsetof(TFoundRec, Entry), 492, "found entry"},
        {offsetof(TFoundRec, SignatureFlag), 766, "found signature flag"},
        {offsetof(TFoundRec, Truncated), 767, "found truncated"},
        {offsetof(TFoundRec, Signature), 768, "found signature"},
        {offsetof(TFoundRec, ArchiveSlot), 788, "found archive slot"},
        {offsetof(TFoundRec, EntrySlot), 796, "found entry slot"},
        {offsetof(TTextFoundRec, Line), 804, "text line"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Records, OptionDefaults) {
    TOptionsRec o = DefaultOptions("/opt/seekraft/bin");
    EXPECT_EQ(o.SearchArchives, 1);
    for (int f = 1; f <= 3; ++f)
        for (int t = 1; t <= 7; ++t) EXPECT_TRUE(ArchiveMatrixOn(o, f, t));
    EXPECT_FALSE(ArchiveMatrixOn(o, 4, 1)); // outside the matrix
    EXPECT_EQ(o.ShowProgress, 1);
    EXPECT_EQ(o.ExcludeHidden, 0);
    EXPECT_EQ(o.IgnoreZeroLength, 1);
    EXPECT_EQ(o.SearchFolderNames, 0);
    EXPECT_EQ(o.MultiThreaded, 1);
    EXPECT_EQ(o.ShowFoundInProgress, 1);
    EXPECT_EQ(GetZ(o.ExclFolders[0]), "/proc/");
    EXPECT_EQ(GetZ(o.ExclFolders[1]), "/sys/");
    EXPECT_EQ(GetZ(o.ExclFolders[2]), "/opt/seekraft/bin/");
    EXPECT_EQ(GetZ(o.ExclFolders[3]), "");
    EXPECT_EQ(o.ExclActive[2] + o.ExclSubdir[2], 2);
    auto masks = SlotList(o.TextExclMasks);
    ASSERT_EQ(masks.size(), 12u);
    EXPECT_EQ(masks.front(), "*.DLL");
    EXPECT_EQ(masks.back(), "*.7Z");
}

TEST(Records, RoundTripThroughTheReaderAndWriter) {
    TExtPar x = EmptyExtPar();
    SetZ(x.Masks[0], "*.txt");
    x.Size.Type = 2;
    x.Size.Upper = 77;
    auto bytes = RecordBytes(x);
    ASSERT_EQ(bytes.size(), 92938u);
    EXPECT_EQ(bytes[92725], 2);
    EXPECT_EQ(bytes[92744], 77);
    TExtPar y;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), y));
    EXPECT_EQ(GetZ(y.Masks[0]), "*.txt");
    EXPECT_FALSE(ReadRecord(bytes.data(), bytes.size() - 1, y));
}

TEST(TextSlots, CutsAtCharacterBoundaries) {
    char slot[6];
    SetZ(slot, "abcd\xC3\xA4"); // "abcdä" needs 6 bytes, the slot holds 5
    EXPECT_EQ(GetZ(slot), "abcd");
    uint8_t ss[4];
    SetShortString(ss, sizeof ss, "\xE2\x82\xAC\xE2\x82\xAC"); // two euro signs, 3 bytes fit
    EXPECT_EQ(GetShortString(ss, sizeof ss), "\xE2\x82\xAC");
    EXPECT_EQ(ss[0], 3);
}

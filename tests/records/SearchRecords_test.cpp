#include "base/TextSlots.h"
#include "records/SearchRecords.h"

#include <cstddef>
#include <gtest/gtest.h>

using namespace skr;

TEST(Records, OffsetsOfTheStoredLayouts) {
    struct Case {
        size_t actual, expected;
        const char* what;
    } cases[] = {
        {offsetof(OptionsRecord, ArchiveMatrix), 1, "options matrix"},
        {offsetof(OptionsRecord, ShowProgress), 22, "show progress"},
        {offsetof(OptionsRecord, MultiThreaded), 28, "multi-threaded"},
        {offsetof(OptionsRecord, ExclFolders), 35, "excluded folders"},
        {offsetof(OptionsRecord, ExclActive), 25891, "excl. active"},
        {offsetof(OptionsRecord, ExclSubdir), 25992, "excl. subdir"},
        {offsetof(OptionsRecord, TextExclMasks), 26093, "text exclusion masks"},
        {offsetof(OptionsRecord, ShowFoundInProgress), 46394, "found files in progress"},
        {offsetof(OptionsRecord, Reserved47416), 47416, "last reserved"},
        {offsetof(SimpleCriteria, History), 201, "easy history"},
        {offsetof(SimpleCriteria, HistoryIndex), 20502, "easy history index"},
        {offsetof(SimpleCriteria, Folders), 20504, "easy folders"},
        {offsetof(SimpleCriteria, FolderSearch), 46360, "easy search flags"},
        {offsetof(SimpleCriteria, FolderSubdir), 46461, "easy subdir flags"},
        {offsetof(SimpleCriteria, SameContent), 46562, "easy same content"},
        {offsetof(SimpleCriteria, Text), 46565, "easy text block"},
        {offsetof(ExtendedCriteria, ExclMasks), 20301, "ext excluded masks"},
        {offsetof(ExtendedCriteria, Folders), 40602, "ext folders"},
        {offsetof(ExtendedCriteria, FolderSearch), 66458, "ext search flags"},
        {offsetof(ExtendedCriteria, ExclFolders), 66660, "ext excluded folders"},
        {offsetof(ExtendedCriteria, ExclSearch), 92516, "ext excl. search"},
        {offsetof(ExtendedCriteria, AttrReadOnly), 92718, "ext read-only"},
        {offsetof(ExtendedCriteria, AttrArchive), 92721, "ext archive"},
        {offsetof(ExtendedCriteria, SameContent), 92722, "ext same content"},
        {offsetof(ExtendedCriteria, Size), 92725, "ext size"},
        {offsetof(ExtendedCriteria, Size) + offsetof(SizeCriterion, Lower), 92736,
         "ext size lower"},
        {offsetof(ExtendedCriteria, Size) + offsetof(SizeCriterion, UpperUnit), 92753,
         "ext upper unit"},
        {offsetof(ExtendedCriteria, Date), 92754, "ext date"},
        {offsetof(ExtendedCriteria, Date) + offsetof(DateCriterion, Date), 92756, "ext date value"},
        {offsetof(ExtendedCriteria, Date) + offsetof(DateCriterion, LastTime), 92796,
         "ext last time"},
        {offsetof(ExtendedCriteria, Text), 92804, "ext text block"},
        {offsetof(DuplicateSetCriteria, SourceFolders), 40602, "dupset source folders"},
        {offsetof(DuplicateSetCriteria, SearchFolders), 66458, "dupset search folders"},
        {offsetof(DuplicateSetCriteria, SourceSearch), 92314, "dupset source flags"},
        {offsetof(DuplicateSetCriteria, SearchSubdir), 92617, "dupset search subdir"},
        {offsetof(DuplicateSetCriteria, SameContent), 92718, "dupset same content"},
        {offsetof(TextSearchBlock, HexText), 61, "text hex"},
        {offsetof(TextSearchBlock, TextLength), 122, "text length"},
        {offsetof(TextSearchBlock, Fast), 133, "text fast"},
        {offsetof(FoundRecord, Size), 8, "found size"},
        {offsetof(FoundRecord, Attributes), 16, "found attributes"},
        {offsetof(FoundRecord, Name), 20, "found name"},
        {offsetof(FoundRecord, Folder), 221, "found folder"},
        {offsetof(FoundRecord, Reserved477), 477, "found reserved"},
        {offsetof(FoundRecord, LineColour), 481, "found line colour"},
        {offsetof(FoundRecord, Kind), 485, "found kind"},
        {offsetof(FoundRecord, Group), 487, "found group"},
        {offsetof(FoundRecord, InArchive), 491, "found in archive"},
        {offsetof(FoundRecord, Entry), 492, "found entry"},
        {offsetof(FoundRecord, SignatureFlag), 766, "found signature flag"},
        {offsetof(FoundRecord, Truncated), 767, "found truncated"},
        {offsetof(FoundRecord, Signature), 768, "found signature"},
        {offsetof(FoundRecord, ArchiveSlot), 788, "found archive slot"},
        {offsetof(FoundRecord, EntrySlot), 796, "found entry slot"},
        {offsetof(TextFoundRecord, Line), 804, "text line"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(Records, OptionDefaults) {
    OptionsRecord o = DefaultOptions("/opt/seekraft/bin");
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
    ExtendedCriteria x = EmptyExtPar();
    SetZ(x.Masks[0], "*.txt");
    x.Size.Type = 2;
    x.Size.Upper = 77;
    auto bytes = RecordBytes(x);
    ASSERT_EQ(bytes.size(), 92938u);
    EXPECT_EQ(bytes[92725], 2);
    EXPECT_EQ(bytes[92744], 77);
    ExtendedCriteria y;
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

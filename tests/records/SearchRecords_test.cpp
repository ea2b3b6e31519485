/*
 * Checks the default search options, the byte form of the extended criteria and the fixed-size
 * text slots they use. A record is filled, turned into bytes and read back, with single bytes
 * compared at fixed offsets so that a change of layout shows up.
 */
#include "base/TextSlots.h"
#include "records/SearchRecords.h"

#include <cstddef>
#include <gtest/gtest.h>

using namespace skr;

TEST(Records, OptionDefaults) {
    OptionsRecord o = DefaultOptions("/opt/seekraft/bin");
    EXPECT_EQ(o.SearchArchives, 1);
    for (int f = kArchiveFileSearch; f <= kArchiveTextSearch; ++f)
        for (int t = kArchiveZip; t <= kArchive7z; ++t) EXPECT_TRUE(ArchiveMatrixOn(o, f, t));
    EXPECT_FALSE(ArchiveMatrixOn(o, kArchiveTextSearch + 1, kArchiveZip)); // outside the matrix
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
    // Both flags of the third folder are 1, so the sum is 2 only if the entry is active and covers
    // subfolders.
    EXPECT_EQ(o.ExclActive[2] + o.ExclSubdir[2], 2);
    auto masks = SlotList(o.TextExclMasks);
    ASSERT_EQ(masks.size(), 12u);
    EXPECT_EQ(masks.front(), "*.DLL");
    EXPECT_EQ(masks.back(), "*.7Z");
}

TEST(Records, RoundTripThroughTheReaderAndWriter) {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], "*.txt");
    x.Size.Type = kCriterionRange;
    x.Size.Upper = 77;
    auto bytes = RecordBytes(x);
    ASSERT_EQ(bytes.size(), 92938u);
    // Size.Type is stored here as 2 for a range; the low byte of Size.Upper follows 19 bytes
    // later.
    EXPECT_EQ(bytes[92725], 2);
    EXPECT_EQ(bytes[92744], 77);
    ExtendedCriteria y;
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), y));
    EXPECT_EQ(GetZ(y.Masks[0]), "*.txt");
    // One byte short is refused, not read in part.
    EXPECT_FALSE(ReadRecord(bytes.data(), bytes.size() - 1, y));
}

TEST(TextSlots, CutsAtCharacterBoundaries) {
    char slot[6];
    SetZ(slot, "abcd\xC3\xA4"); // "abcdä" needs 6 bytes, the slot holds 5
    EXPECT_EQ(GetZ(slot), "abcd");
    uint8_t ss[4];
    SetShortString(ss, sizeof ss, "\xE2\x82\xAC\xE2\x82\xAC"); // two euro signs, 3 bytes fit
    EXPECT_EQ(GetShortString(ss, sizeof ss), "\xE2\x82\xAC");
    // The length byte counts bytes, so one euro sign gives 3.
    EXPECT_EQ(ss[0], 3);
}

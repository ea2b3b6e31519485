/*
 * Pins the byte offsets of three stored settings records, so that a reordered, resized or padded
 * field fails here instead of misreading saved data.
 */
#include "records/SettingsRecords.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace skr {

TEST(ConfigRecords, OffsetsOfTheStoredLayouts) {
    EXPECT_EQ(offsetof(StoreHeader, Used), 0u);
    EXPECT_EQ(offsetof(StoreHeader, Names), 200u);
    EXPECT_EQ(sizeof(StoreHeader::Name), 31u);
    // The names fill 6400 - 200 = 6200 bytes, which is 200 slots of 31.
    EXPECT_EQ(offsetof(StoreHeader, Offsets), 6400u);
    EXPECT_EQ(offsetof(StoreHeader, NextFree), 7200u);

    EXPECT_EQ(offsetof(ListOptionsRecord, FontSize), 0u);
    EXPECT_EQ(offsetof(ListOptionsRecord, FontStyle), 4u);
    EXPECT_EQ(offsetof(ListOptionsRecord, ShortSizes), 5u);
    EXPECT_EQ(offsetof(ListOptionsRecord, FontName), 6u);
    // An odd offset for a four-byte field holds only while the record is packed.
    EXPECT_EQ(offsetof(ListOptionsRecord, GroupColour1), 207u);
    EXPECT_EQ(offsetof(ListOptionsRecord, GroupColour2), 211u);
    EXPECT_EQ(offsetof(ListOptionsRecord, SelectionColour), 215u);

    EXPECT_EQ(offsetof(CopyFilesRecord, LastTarget), 0u);
    EXPECT_EQ(offsetof(CopyFilesRecord, History), 256u);
    EXPECT_EQ(offsetof(CopyFilesRecord, NextSlot), 26112u);
}

} // namespace skr

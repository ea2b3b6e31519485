#include "records/SettingsRecords.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace skr {

TEST(ConfigRecords, OffsetsOfTheStoredLayouts) {
    EXPECT_EQ(offsetof(TIniHeader, Used), 0u);
    EXPECT_EQ(offsetof(TIniHeader, Names), 200u);
    EXPECT_EQ(sizeof(TIniHeader::Name), 31u);
    EXPECT_EQ(offsetof(TIniHeader, Offsets), 6400u);
    EXPECT_EQ(offsetof(TIniHeader, NextFree), 7200u);

    EXPECT_EQ(offsetof(TListOptionsRec, FontSize), 0u);
    EXPECT_EQ(offsetof(TListOptionsRec, FontStyle), 4u);
    EXPECT_EQ(offsetof(TListOptionsRec, ShortSizes), 5u);
    EXPECT_EQ(offsetof(TListOptionsRec, FontName), 6u);
    EXPECT_EQ(offsetof(TListOptionsRec, GroupColour1), 207u);
    EXPECT_EQ(offsetof(TListOptionsRec, GroupColour2), 211u);
    EXPECT_EQ(offsetof(TListOptionsRec, SelectionColour), 215u);

    EXPECT_EQ(offsetof(TCopyFilesRec, LastTarget), 0u);
    EXPECT_EQ(offsetof(TCopyFilesRec, History), 256u);
    EXPECT_EQ(offsetof(TCopyFilesRec, NextSlot), 26112u);
}

} // namespace skr

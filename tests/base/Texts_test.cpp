/*
 * Pins the exact strings that the count, size, attribute, entry name and date formatters give for
 * fixed values.
 */
#include "base/NumberTexts.h"
#include "results/CellTexts.h"

#include <gtest/gtest.h>

using namespace skr;

TEST(Texts, CountAndSizeTexts) {
    EXPECT_EQ(CountText(1234567), "1,234,567");
    EXPECT_EQ(CountText(123456), "123,456");
    EXPECT_EQ(CountText(0), "0");
    EXPECT_EQ(CountText(-1000), "-1,000");
    // Plain bytes last up to 10239; scaled numbers are padded to four characters: 1024000 /
    // 1048576 = 0.98 gives " 1.0 MB".
    struct Case {
        int64_t s;
        const char* text;
    } cases[] = {{0, "0 bytes"},           {1, "1 byte"},           {512, "512 bytes"},
                 {10239, "10239 bytes"},   {10240, "10.0 KB"},      {9728 * 10, "95.0 KB"},
                 {1024000, " 1.0 MB"},     {1073741824, " 1.0 GB"}, {9728, "9728 bytes"},
                 {9800 * 1024, " 9.6 MB"}, {-5, "-5 bytes"}};
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.s), c.text) << c.s;
}

TEST(Texts, CellTexts) {
    // Each flag keeps its place in the order a, s, r, h, with a dash where unset.
    EXPECT_EQ(AttributesText(kAttrArchive | kAttrHidden), "a--h");
    EXPECT_EQ(AttributesText(kAttrSystem | kAttrReadOnly), "-sr-");
    EXPECT_EQ(EntryFileNamePart("docs\\readme.txt"), "readme.txt");
    EXPECT_EQ(EntryFileNamePart("docs/sub/readme.txt"), "readme.txt");
    // The fraction is the time of day, .5 being noon; a whole number shows the date alone.
    EXPECT_EQ(ModifiedText(40603.0), "2011-03-01");
    EXPECT_EQ(ModifiedText(40603.5), "2011-03-01 12:00:00");
}

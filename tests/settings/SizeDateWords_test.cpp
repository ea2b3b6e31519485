#include "base/DateTime.h"
#include "settings/SizeDateChecks.h"
#include "settings/SizeDateWords.h"

#include <gtest/gtest.h>

namespace skr {
namespace {

TEST(SizeDateWords, WordsReadInAnyCase) {
    struct Case {
        std::optional<int> (*read)(std::string_view);
        const char* word;
        std::optional<int> value;
    } cases[] = {
        {SizeCompareFromWord, "Larger", 1},
        {SizeCompareFromWord, "larger than", 1},
        {SizeCompareFromWord, "EQUAL", 0},
        {SizeCompareFromWord, "equals", 0},
        {SizeCompareFromWord, "Smaller Than", 2},
        {SizeCompareFromWord, "bigger", std::nullopt},
        {SizeCompareFromWord, "", std::nullopt},
        {DateCompareFromWord, "AFTER", 1},
        {DateCompareFromWord, "before", 2},
        {DateCompareFromWord, "Equals", 0},
        {DateCompareFromWord, "equal", std::nullopt},
        {MeasureFromWord, "Bytes", 0},
        {MeasureFromWord, "byte(s)", 0},
        {MeasureFromWord, "kb", 1},
        {MeasureFromWord, "MB", 2},
        {MeasureFromWord, "gB", 3},
        {MeasureFromWord, "TB", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(c.word), c.value) << c.word;

    EXPECT_EQ(CriterionTypeFromWord("Range"), 2);
    EXPECT_EQ(CriterionTypeFromWord("SPECIFIC"), 1);
    EXPECT_EQ(CriterionTypeFromWord("whatever"), 0);
}

TEST(SizeDateWords, CodesToWords) {
    EXPECT_EQ(SizeCompareText(0), "equals");
    EXPECT_EQ(SizeCompareText(1), "larger than");
    EXPECT_EQ(SizeCompareText(2), "smaller than");
    EXPECT_EQ(SizeCompareText(7), "*** unknown ***");
    EXPECT_EQ(DateCompareText(1), "after");
    EXPECT_EQ(DateCompareText(3), "*** unknown ***");
    EXPECT_EQ(MeasureText(0), "byte(s)");
    EXPECT_EQ(MeasureText(3), "GB");
    EXPECT_EQ(MeasureText(4), std::nullopt);
    EXPECT_EQ(CriterionTypeText(2), "range");
    EXPECT_EQ(CriterionTypeText(9), "ignore");
    // Every word written reads back as its code.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SizeCompareFromWord(SizeCompareText(i)), i);
        EXPECT_EQ(DateCompareFromWord(DateCompareText(i)), i);
        EXPECT_EQ(CriterionTypeFromWord(CriterionTypeText(i)), i);
    }
    for (int u = 0; u < 4; ++u) EXPECT_EQ(MeasureFromWord(*MeasureText(u)), u);
}

TEST(SizeDateChecks, SizeDialog) {
    auto single = [](int64_t v, uint8_t cmp) { return SizeCriterion{1, v, cmp, 0, 0, 0, 0, 0}; };
    auto range = [](int64_t lo, uint8_t lu, int64_t hi, uint8_t hu) {
        return SizeCriterion{2, 0, 0, 0, lo, hi, lu, hu};
    };
    EXPECT_EQ(CheckSizeDialog(single(0, 2)).Message, StringNumber(Msg::SizeBelowZero));
    EXPECT_EQ(CheckSizeDialog(single(0, 2)).Focus, "edSize");
    EXPECT_TRUE(CheckSizeDialog(single(0, 1)).Ok());
    EXPECT_TRUE(CheckSizeDialog(single(1, 2)).Ok());
    EXPECT_EQ(CheckSizeDialog(range(1, 2, 1000, 1)).Message,
              StringNumber(Msg::UpperSizeTooSmall)); // 1,024,000 < 1,048,576
    EXPECT_EQ(CheckSizeDialog(range(1, 2, 1000, 1)).Focus, "edToSize");
    EXPECT_TRUE(CheckSizeDialog(range(1, 2, 1024, 1)).Ok());
    EXPECT_TRUE(CheckSizeDialog(SizeCriterion{0, 0, 2, 0, 5, 1, 0, 0}).Ok()); // ignored
}

TEST(SizeDateChecks, DateDialog) {
    DateCriterion c{};
    c.Type = 2;
    c.FirstDate = EncodeDate(2011, 3, 2);
    c.FirstTime = 0;
    c.LastDate = EncodeDate(2011, 3, 1);
    c.LastTime = EncodeTime(23, 59);
    EXPECT_EQ(CheckDateDialog(c).Message, StringNumber(Msg::LastDateTooEarly));
    EXPECT_EQ(CheckDateDialog(c).Focus, "dtFrom");
    c.LastDate = EncodeDate(2011, 3, 2); // same day, later time
    EXPECT_TRUE(CheckDateDialog(c).Ok());
    c.LastTime = 0; // the very same moment
    EXPECT_TRUE(CheckDateDialog(c).Ok());
    c.FirstTime = EncodeTime(0, 1);
    EXPECT_EQ(CheckDateDialog(c).Message, StringNumber(Msg::LastDateTooEarly));
    c.Type = 1;
    EXPECT_TRUE(CheckDateDialog(c).Ok());
}

} // namespace
} // namespace skr

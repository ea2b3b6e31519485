/*
 * Pins down how size, date, unit and criterion words turn into codes and back, and which settings
 * the two dialog checks accept. The first two tests feed words to the readers and codes to the
 * writers, then join both directions in a round trip. The last two fill criteria by hand and
 * compare the message number and the control to focus, or expect Ok(). No state passes from one
 * test to the next.
 */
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
        {SizeCompareFromWord, "Larger", kSizeLarger},
        {SizeCompareFromWord, "larger than", kSizeLarger},
        {SizeCompareFromWord, "EQUAL", kSizeEquals},
        {SizeCompareFromWord, "equals", kSizeEquals},
        {SizeCompareFromWord, "Smaller Than", kSizeSmaller},
        {SizeCompareFromWord, "bigger", std::nullopt},
        {SizeCompareFromWord, "", std::nullopt},
        {DateCompareFromWord, "AFTER", kDateAfter},
        {DateCompareFromWord, "before", kDateBefore},
        {DateCompareFromWord, "Equals", kDateEquals},
        {DateCompareFromWord, "equal", std::nullopt},
        {MeasureFromWord, "Bytes", kUnitBytes},
        {MeasureFromWord, "byte(s)", kUnitBytes},
        {MeasureFromWord, "kb", kUnitKB},
        {MeasureFromWord, "MB", kUnitMB},
        {MeasureFromWord, "gB", kUnitGB},
        {MeasureFromWord, "TB", std::nullopt},
    };
    // All rows share this one line, so the word is printed to show which row failed.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.word), c.value) << c.word;

    EXPECT_EQ(CriterionTypeFromWord("Range"), kCriterionRange);
    EXPECT_EQ(CriterionTypeFromWord("SPECIFIC"), kCriterionSingle);
    // An unknown word gives a code here, while the other readers answer nullopt.
    EXPECT_EQ(CriterionTypeFromWord("whatever"), kCriterionNone);
}

TEST(SizeDateWords, CodesToWords) {
    EXPECT_EQ(SizeCompareText(kSizeEquals), "equals");
    EXPECT_EQ(SizeCompareText(kSizeLarger), "larger than");
    EXPECT_EQ(SizeCompareText(kSizeSmaller), "smaller than");
    EXPECT_EQ(SizeCompareText(7), "*** unknown ***");
    EXPECT_EQ(DateCompareText(kDateAfter), "after");
    EXPECT_EQ(DateCompareText(3), "*** unknown ***");
    EXPECT_EQ(MeasureText(kUnitBytes), "byte(s)");
    EXPECT_EQ(MeasureText(kUnitGB), "GB");
    // An unknown unit has no text at all, unlike an unknown comparison, which gets a placeholder.
    EXPECT_EQ(MeasureText(4), std::nullopt);
    EXPECT_EQ(CriterionTypeText(kCriterionRange), "range");
    EXPECT_EQ(CriterionTypeText(9), "ignore");
    // Every word written reads back as its code.
    for (int i = 0; i < 3; ++i) {
        // The bound 3 covers codes 0, 1 and 2; a code added later is tested only if it is raised.
        EXPECT_EQ(SizeCompareFromWord(SizeCompareText(i)), i);
        EXPECT_EQ(DateCompareFromWord(DateCompareText(i)), i);
        EXPECT_EQ(CriterionTypeFromWord(CriterionTypeText(i)), i);
    }
    // The dereference needs a text for every code in this span.
    for (int u = kUnitBytes; u <= kUnitGB; ++u) EXPECT_EQ(MeasureFromWord(*MeasureText(u)), u);
}

TEST(SizeDateChecks, SizeDialog) {
    auto single = [](int64_t v, SizeComparison cmp) {
        // Filled by position: type, single value, comparison, its unit, lower and upper bound,
        // their units. Reordering the fields would shift the values.
        return SizeCriterion{kCriterionSingle, v, cmp, kUnitBytes, 0, 0, 0, 0};
    };
    auto range = [](int64_t lo, SizeUnit lu, int64_t hi, SizeUnit hu) {
        return SizeCriterion{kCriterionRange, 0, 0, 0, lo, hi, lu, hu};
    };
    // No size is below 0, so "smaller than 0" is refused, while "smaller than 1" still matches
    // empty files.
    EXPECT_EQ(CheckSizeDialog(single(0, kSizeSmaller)).Message, StringNumber(Msg::SizeBelowZero));
    EXPECT_EQ(CheckSizeDialog(single(0, kSizeSmaller)).Focus, "edSize");
    EXPECT_TRUE(CheckSizeDialog(single(0, kSizeLarger)).Ok());
    EXPECT_TRUE(CheckSizeDialog(single(1, kSizeSmaller)).Ok());
    EXPECT_EQ(CheckSizeDialog(range(1, kUnitMB, 1000, kUnitKB)).Message,
              StringNumber(Msg::UpperSizeTooSmall)); // 1,024,000 < 1,048,576
    EXPECT_EQ(CheckSizeDialog(range(1, kUnitMB, 1000, kUnitKB)).Focus, "edToSize");
    // 1024 KB equals 1 MB, and equal bounds pass.
    EXPECT_TRUE(CheckSizeDialog(range(1, kUnitMB, 1024, kUnitKB)).Ok());
    // The bounds 5 and 1 would fail as a range; type none skips them.
    EXPECT_TRUE(
        CheckSizeDialog(SizeCriterion{kCriterionNone, 0, kSizeSmaller, 0, 5, 1, 0, 0}).Ok());
}

TEST(SizeDateChecks, DateDialog) {
    DateCriterion c{};
    c.Type = kCriterionRange;
    c.FirstDate = EncodeDate(2011, 3, 2);
    c.FirstTime = 0;
    c.LastDate = EncodeDate(2011, 3, 1);
    c.LastTime = EncodeTime(23, 59);
    EXPECT_EQ(CheckDateDialog(c).Message, StringNumber(Msg::LastDateTooEarly));
    // Focus goes to the first date, whereas the size range points at its upper field.
    EXPECT_EQ(CheckDateDialog(c).Focus, "dtFrom");
    c.LastDate = EncodeDate(2011, 3, 2); // same day, later time
    EXPECT_TRUE(CheckDateDialog(c).Ok());
    c.LastTime = 0; // the very same moment
    EXPECT_TRUE(CheckDateDialog(c).Ok());
    // First is now 00:01 and last 00:00 on one day, so the times must count too.
    c.FirstTime = EncodeTime(0, 1);
    EXPECT_EQ(CheckDateDialog(c).Message, StringNumber(Msg::LastDateTooEarly));
    // The reversed range stays in place but is ignored for this type.
    c.Type = kCriterionSingle;
    EXPECT_TRUE(CheckDateDialog(c).Ok());
}

} // namespace
} // namespace skr

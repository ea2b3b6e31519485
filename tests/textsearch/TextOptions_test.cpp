/*
 * Checks the way from what a user enters to the block that the search reads, and back. An input is
 * first checked by CheckTextOptions, which reports the first error with its field and the position
 * to select, and is then turned by FillTextSearchParams into a block with the text decoded and the
 * flags settled. SearchTextLabel and TextOptionsOf read such a block again, for display and for
 * refilling the input. The fast search runs through all of it, since it overrules most other
 * options.
 */
#include "textsearch/TextOptions.h"

#include "base/TextSlots.h"

#include <gtest/gtest.h>

namespace skr {
namespace {

// The fields not set here keep their defaults, so each test changes just what it is about.
TextOptionsInput Input(const std::string& text, bool hex = false) {
    TextOptionsInput in;
    in.Text = text;
    in.Hex = hex;
    return in;
}

TEST(TextOptions, ChecksStopAtTheFirstError) {
    struct C {
        const char* name;
        TextOptionsInput in;
        // No message has two meanings, told apart by the field: None is valid input, while Text is
        // a text over 60 bytes, whose error has no Msg value of its own.
        std::optional<Msg> message;
        TextOptionsField field;
        // Counted in the text as typed, blanks included: in "  0G" the wrong digit is at 3, not at
        // 1 as in the trimmed text.
        size_t selStart;
    };
    TextOptionsInput before0 = Input("x");
    before0.LinesBefore = true;
    before0.BeforeCount = 0;
    TextOptionsInput after0 = Input("x");
    after0.LinesAfter = true;
    after0.AfterCount = 0;
    // Holds two errors at once, to show that the text is checked before the line counts.
    TextOptionsInput emptyAndBefore0 = before0;
    emptyAndBefore0.Text = "";
    TextOptionsInput fastBefore0 = before0;
    fastBefore0.Fast = true; // the dialog disables the box
    // The count is 0 but its option is not checked, so the count must not matter.
    TextOptionsInput unchecked0 = Input("x");
    unchecked0.BeforeCount = 0;
    // The length limit counts the characters typed, not the bytes they stand for: 62 hex digits
    // make just 31 bytes and are still refused.
    const C cases[] = {
        {"empty text", Input(""), Msg::EnterSearchText, TextOptionsField::Text, 0},
        {"empty text first", emptyAndBefore0, Msg::EnterSearchText, TextOptionsField::Text, 0},
        {"blank hex codes", Input("   ", true), Msg::EnterSearchText, TextOptionsField::Text, 0},
        {"before checked with 0 lines", before0, Msg::EnterLineCount, TextOptionsField::Before, 0},
        {"after checked with 0 lines", after0, Msg::EnterLineCount, TextOptionsField::After, 0},
        {"0 lines unchecked is fine", unchecked0, std::nullopt, TextOptionsField::None, 0},
        {"fast: before not checked", fastBefore0, std::nullopt, TextOptionsField::None, 0},
        {"hex with a blank inside", Input("0d 0a", true), Msg::InvalidHexCharacter,
         TextOptionsField::Text, 2},
        {"hex digit selected after the trimmed blanks", Input("  0G", true),
         Msg::InvalidHexCharacter, TextOptionsField::Text, 3},
        {"hex of odd length", Input("ABC", true), Msg::OddHexLength, TextOptionsField::Text, 0},
        {"hex in lower case", Input(" 0d0a ", true), std::nullopt, TextOptionsField::None, 0},
        {"text of 60 bytes", Input(std::string(60, 'x')), std::nullopt, TextOptionsField::None, 0},
        {"text of 61 bytes", Input(std::string(61, 'x')), std::nullopt, TextOptionsField::Text, 0},
        {"62 hex digits", Input(std::string(62, 'A'), true), std::nullopt, TextOptionsField::Text,
         0},
        {"a blank is a text", Input(" "), std::nullopt, TextOptionsField::None, 0},
    };
    for (const C& c : cases) {
        TextOptionsError e = CheckTextOptions(c.in);
        EXPECT_EQ(e.Message, c.message) << c.name;
        EXPECT_EQ(e.Field, c.field) << c.name;
        EXPECT_EQ(e.SelStart, c.selStart) << c.name;
        // This covers the length error as well, which must yield a text although its Message is
        // empty.
        if (!e.Ok()) {
            EXPECT_FALSE(e.Text().empty()) << c.name;
        }
    }
    EXPECT_EQ(CheckTextOptions(Input("")).Text(), "Enter text to be searched.");
    EXPECT_EQ(CheckTextOptions(Input("ABC", true)).Text(),
              "Hex text has invalid length (needs to even number).");
}

TEST(TextOptions, HexCodesAreDecoded) {
    // The blanks around the codes are dropped and both cases of digits are read: 0d is 13 and 0A
    // is 10. HexText keeps the digits in upper case.
    TextSearchBlock p = FillTextSearchParams(Input(" 0d0A ", true));
    EXPECT_TRUE(p.Hex);
    EXPECT_EQ(p.TextLength, 2);
    EXPECT_EQ(p.Text[0], 13);
    EXPECT_EQ(p.Text[1], 10);
    EXPECT_EQ(p.Text[2], 0);
    EXPECT_EQ(GetZ(p.HexText), "0D0A");
    EXPECT_EQ(SearchTextLabel(p), "0D0A (Hex)");

    p = FillTextSearchParams(Input("00FF0041", true));
    // The decoded bytes start with a zero, so TextLength alone tells where they end; read as a
    // zero-terminated string they would be empty.
    EXPECT_EQ(p.TextLength, 4);
    EXPECT_EQ(std::string(p.Text, 4), std::string("\0\xFF\0A", 4));
}

TEST(TextOptions, TextAndFlags) {
    TextOptionsInput in = Input("Grüße");
    in.MatchCase = in.WholeWords = in.FirstOnly = in.ShowLine = in.LineNumbers = true;
    in.LinesBefore = true;
    in.BeforeCount = 3;
    // LinesAfter stays unset, yet its count must still reach the block.
    in.AfterCount = 9;
    TextSearchBlock p = FillTextSearchParams(in);
    EXPECT_EQ(GetZ(p.Text), "Grüße");
    // "ü" and "ß" take two bytes each in UTF-8, so five characters make 7.
    EXPECT_EQ(p.TextLength, 7); // bytes
    EXPECT_EQ(GetZ(p.HexText), "");
    EXPECT_FALSE(p.Hex);
    EXPECT_TRUE(p.MatchCase && p.WholeWords && p.FirstOnly && p.ShowLine && p.LineNumbers);
    EXPECT_TRUE(p.LinesBefore);
    EXPECT_FALSE(p.LinesAfter);
    EXPECT_EQ(p.BeforeCount, 3);
    EXPECT_EQ(p.AfterCount, 9);
    EXPECT_EQ(SearchTextLabel(p), "Grüße");

    // What the dialog shows again for the block.
    TextOptionsInput back = TextOptionsOf(p);
    EXPECT_EQ(back.Text, "Grüße");
    EXPECT_TRUE(back.WholeWords && back.LinesBefore && !back.LinesAfter);
    EXPECT_EQ(back.BeforeCount, 3);
}

TEST(TextOptions, FastSwitchesOptionsOff) {
    TextOptionsInput in = Input("0D0A", true);
    in.Fast = in.WholeWords = in.ShowLine = in.LineNumbers = in.LinesBefore = in.LinesAfter =
        in.FirstOnly = true;
    // Passes although several options are set that the fast search does not use.
    ASSERT_TRUE(CheckTextOptions(in).Ok());
    TextSearchBlock p = FillTextSearchParams(in);
    EXPECT_TRUE(p.Fast);
    EXPECT_FALSE(p.Hex || p.WholeWords || p.ShowLine || p.LineNumbers || p.LinesBefore ||
                 p.LinesAfter);
    // Stopping at the first hit is the one of these options that the fast search keeps.
    EXPECT_TRUE(p.FirstOnly);
    EXPECT_EQ(GetZ(p.Text), "0D0A"); // taken as text
    TextOptionsInput shown = TextOptionsOf(p);
    EXPECT_TRUE(shown.Fast);
    EXPECT_FALSE(shown.FirstOnly); // unchecked and disabled on showing
}

} // namespace
} // namespace skr

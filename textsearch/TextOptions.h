// The text search options as the "Text Search" dialog and the command line enter them: their
// checks, the filled text search block (TextSearchBlock) and back, and the label that shows
// the search text. The dialog's window only moves values between its controls and these.
#pragma once

#include "base/Messages.h"
#include "records/SearchRecords.h"

#include <cstddef>
#include <optional>
#include <string>

namespace skr {

// The dialog's controls, as values.
struct TextOptionsInput {
    std::string Text; // the text box: the text, or the hex codes
    bool Hex = false;
    bool Fast = false;
    // "Regular expression": the text is a regular expression. Off where hex codes or the fast
    // search are chosen; it has its own word boundaries (\b), so whole words are off with it.
    bool Regex = false;
    bool MatchCase = false;
    bool WholeWords = false;
    bool FirstOnly = false;
    bool ShowLine = false;
    bool LineNumbers = false;
    bool LinesBefore = false;
    int BeforeCount = 1;
    bool LinesAfter = false;
    int AfterCount = 1;
};

// The field a failed check puts the focus on.
enum class TextOptionsField { None, Text, Before, After };

struct TextOptionsError {
    std::optional<Msg> Message; // numbered message; none with Detail for other errors
    std::string Detail;         // the text of an error without a numbered message
    TextOptionsField Field = TextOptionsField::None;
    size_t SelStart = 0; // the offending part of the text box (bytes), for an invalid hex digit
    size_t SelLength = 0;
    bool Ok() const { return Field == TextOptionsField::None; }
    // The message to show: the numbered text or Detail.
    std::string Text() const;
};

// Most bytes the search text may have (the block's text slot less its terminating 0).
constexpr size_t kMaxSearchText = 60;

// Whether the input searches for a regular expression (Regex, and neither Hex nor Fast).
bool RegexChosen(const TextOptionsInput& in);

// The checks of "OK", in order, stopping at the first error. A regular expression that cannot
// be used is refused with the library's reason (its field is the text box). The text may be at most
// 60 bytes (60 hex digits in hex mode). Options that "Fast Text Search" switches off are not
// checked.
TextOptionsError CheckTextOptions(const TextOptionsInput& in);

// The block for input that passed the checks. With Fast the options it switches off (hex codes,
// whole words, found line, line numbers, lines before and after) are off in the block.
TextSearchBlock FillTextSearchParams(const TextOptionsInput& in);

// What the dialog shows for a block (the hex codes in hex mode, else the text); with Fast the
// options it switches off are shown unchecked.
TextOptionsInput TextOptionsOf(const TextSearchBlock& p);

// The search text as the search pages and the progress window show it: the text, or the hex
// codes followed by " (Hex)".
std::string SearchTextLabel(const TextSearchBlock& p);

// Hex input as it is checked and stored: blanks and control characters removed at both ends,
// upper case.
std::string NormalizedHex(const std::string& text);

} // namespace skr

/*
 * Checks entered search options, packs them into a TextSearchBlock and unpacks such a block again.
 * CheckTextOptions is meant to run first; FillTextSearchParams still clamps, cuts and defaults, so
 * its result fits the block's slots either way. Both put hex input through NormalizedHex, so the
 * digits checked are the digits stored. The regular expression choice is not written to the block,
 * so TextOptionsOf leaves it off.
 */
#include "textsearch/TextOptions.h"

#include "base/Messages.h"
#include "base/RegexPattern.h"
#include "base/TextSlots.h"

#include <algorithm>
#include <cstring>

namespace skr {

namespace {
// Control characters count as blanks too. The parameter is unsigned so that UTF-8 bytes from 0x80
// on do not turn negative and pass as blanks.
bool IsBlank(unsigned char c) {
    return c <= 0x20;
}

// Knows upper-case digits only, so callers pass text through NormalizedHex first.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The field must not be None: Ok() looks at the field alone.
TextOptionsError Error(std::optional<Msg> message, TextOptionsField field,
                       std::string detail = {}) {
    TextOptionsError e;
    e.Message = message;
    e.Field = field;
    e.Detail = std::move(detail);
    return e;
}
} // namespace

std::string TextOptionsError::Text() const {
    return Message ? MessageText(*Message) : Detail;
}

// Blanks between digits stay and fail the later check: " 4a 4b " becomes "4A 4B".
std::string NormalizedHex(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && IsBlank(static_cast<unsigned char>(text[a]))) ++a;
    while (b > a && IsBlank(static_cast<unsigned char>(text[b - 1]))) --b;
    std::string h = text.substr(a, b - a);
    for (char& c : h)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return h;
}

bool RegexChosen(const TextOptionsInput& in) {
    return in.Regex && !in.Hex && !in.Fast;
}

TextOptionsError CheckTextOptions(const TextOptionsInput& in) {
    const bool hex = in.Hex && !in.Fast;
    // Hex codes that are nothing but blanks give nothing to search for.
    if (in.Text.empty() || (hex && NormalizedHex(in.Text).empty()))
        return Error(Msg::EnterSearchText, TextOptionsField::Text);
    if (!in.Fast) {
        if (in.LinesBefore && in.BeforeCount < 1)
            return Error(Msg::EnterLineCount, TextOptionsField::Before);
        if (in.LinesAfter && in.AfterCount < 1)
            return Error(Msg::EnterLineCount, TextOptionsField::After);
        if (in.LinesBefore && in.BeforeCount > 9)
            return Error(std::nullopt, TextOptionsField::Before, "At most 9 lines can be shown.");
        if (in.LinesAfter && in.AfterCount > 9)
            return Error(std::nullopt, TextOptionsField::After, "At most 9 lines can be shown.");
    }
    if (hex) {
        size_t lead = 0;
        while (lead < in.Text.size() && IsBlank(static_cast<unsigned char>(in.Text[lead]))) ++lead;
        std::string h = NormalizedHex(in.Text);
        for (size_t i = 0; i < h.size(); ++i)
            if (HexValue(h[i]) < 0) {
                TextOptionsError e = Error(Msg::InvalidHexCharacter, TextOptionsField::Text);
                // Only leading blanks shift positions, as upper-casing keeps the length: in "  4G"
                // lead is 2 and i is 1, so byte 3 is selected.
                e.SelStart = lead + i;
                e.SelLength = 1;
                return e;
            }
        // Tested after the digits, so a wrong character is reported before an odd length.
        if (h.size() % 2 != 0) return Error(Msg::OddHexLength, TextOptionsField::Text);
        if (h.size() > kMaxSearchText)
            return Error(std::nullopt, TextOptionsField::Text,
                         "At most 60 hex digits can be searched for.");
    } else if (in.Text.size() > kMaxSearchText) {
        return Error(std::nullopt, TextOptionsField::Text,
                     "The text to be searched is longer than 60 bytes.");
    } else if (RegexChosen(in)) {
        if (std::string error = RegexError(in.Text); !error.empty())
            return Error(std::nullopt, TextOptionsField::Text, error);
    }
    return {};
}

TextSearchBlock FillTextSearchParams(const TextOptionsInput& in) {
    TextSearchBlock p = ZeroRecord<TextSearchBlock>();
    const bool fast = in.Fast;
    // Fast Text Search switches these off in the dialog.
    const bool hex = in.Hex && !fast;
    std::string text = in.Text.substr(0, Utf8CutLength(in.Text, kMaxSearchText));
    SetZ(p.Text, text);
    p.TextLength = static_cast<uint8_t>(std::strlen(p.Text));
    p.Hex = hex;
    p.WholeWords = in.WholeWords && !fast && !RegexChosen(in);
    p.LinesBefore = in.LinesBefore && !fast;
    p.LinesAfter = in.LinesAfter && !fast;
    // Clamped before narrowing: 300 would otherwise wrap to 44 in a byte. The count is stored even
    // when its lines are off.
    p.BeforeCount = static_cast<uint8_t>(std::clamp(in.BeforeCount, 0, 9));
    p.AfterCount = static_cast<uint8_t>(std::clamp(in.AfterCount, 0, 9));
    p.FirstOnly = in.FirstOnly;
    p.ShowLine = in.ShowLine && !fast;
    p.LineNumbers = in.LineNumbers && !fast;
    p.MatchCase = in.MatchCase;
    p.Fast = fast;
    if (hex) {
        std::string h = NormalizedHex(in.Text);
        // Clearing the lowest bit drops an unpaired last digit: 5 digits become 4, which give 2
        // bytes.
        h.resize(std::min(h.size(), kMaxSearchText) & ~size_t(1));
        // The slot still holds the digits as typed; without clearing, some would remain behind the
        // shorter decoded bytes.
        std::memset(p.Text, 0, sizeof p.Text);
        SetZ(p.HexText, h);
        size_t n = h.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            int hi = HexValue(h[2 * i]), lo = HexValue(h[2 * i + 1]);
            // "4A" gives 4 * 16 + 10 = 74; a character that is no digit counts as 0.
            p.Text[i] = static_cast<char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
        }
        // Set from the digit count, since decoded bytes may include 0, where strlen would stop.
        p.TextLength = static_cast<uint8_t>(n);
    }
    return p;
}

TextOptionsInput TextOptionsOf(const TextSearchBlock& p) {
    TextOptionsInput in;
    in.Hex = p.Hex;
    in.Text = p.Hex ? GetZ(p.HexText) : GetZ(p.Text);
    in.WholeWords = p.WholeWords;
    in.FirstOnly = p.FirstOnly;
    in.ShowLine = p.ShowLine;
    in.LineNumbers = p.LineNumbers;
    in.MatchCase = p.MatchCase;
    in.Fast = p.Fast;
    in.BeforeCount = p.BeforeCount;
    in.AfterCount = p.AfterCount;
    in.LinesBefore = p.LinesBefore;
    in.LinesAfter = p.LinesAfter;
    // Runs after the copying, so flags set in a fast block are still shown off.
    if (in.Fast) {
        in.Hex = in.FirstOnly = in.WholeWords = in.LineNumbers = in.ShowLine = false;
        in.LinesBefore = in.LinesAfter = false;
    }
    return in;
}

std::string SearchTextLabel(const TextSearchBlock& p) {
    return p.Hex ? GetZ(p.HexText) + " (Hex)" : GetZ(p.Text);
}

} // namespace skr

// The text search options from any bytes: the checks of the "Text Search" dialog, the hex
// text parser and the block they fill. Input: a byte of option flags, a byte whose bit 0 is
// "lines after", the two line counts, then the text box. Input that passes the checks must
// give a block that holds the decoded bytes (hex) or the text itself, and that shown again in
// the dialog passes the checks and fills the same block. A block read as it lies in a stored
// file (the input's first bytes) is shown without harm.
#include "base/TextSlots.h"
#include "tests/fuzz/FuzzSupport.h"
#include "textsearch/TextOptions.h"

#include <cstring>

using namespace skr;

namespace {
bool SameBlock(const TextSearchBlock& a, const TextSearchBlock& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A block that passed the checks, shown in the dialog again, passes them and fills itself
// (but for "first only", which the dialog shows unchecked with "Fast Text Search").
void ShownAgain(const TextSearchBlock& p) {
    TextOptionsInput again = TextOptionsOf(p);
    FUZZ_CHECK(CheckTextOptions(again).Ok());
    TextSearchBlock want = p;
    if (want.Fast) want.FirstOnly = 0;
    FUZZ_CHECK(SameBlock(FillTextSearchParams(again), want));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= sizeof(TextSearchBlock)) {
        TextSearchBlock stored;
        std::memcpy(&stored, data, sizeof stored);
        TextOptionsInput shown = TextOptionsOf(stored);
        FUZZ_CHECK(shown.Text.size() <=
                   sizeof stored.Text); // a slot without its zero is read whole
        (void)SearchTextLabel(stored);
        if (CheckTextOptions(shown).Ok()) ShownAgain(FillTextSearchParams(shown));
    }
    if (size < 4) return 0;
    TextOptionsInput in;
    in.Hex = data[0] & 1;
    in.Fast = data[0] & 2;
    in.MatchCase = data[0] & 4;
    in.WholeWords = data[0] & 8;
    in.FirstOnly = data[0] & 16;
    in.ShowLine = data[0] & 32;
    in.LineNumbers = data[0] & 64;
    in.LinesBefore = data[0] & 128;
    in.LinesAfter = data[1] & 1;
    in.BeforeCount = static_cast<int8_t>(data[2]);
    in.AfterCount = static_cast<int8_t>(data[3]);
    // A text box holds no zero byte.
    in.Text.assign(reinterpret_cast<const char*>(data + 4), size - 4);
    in.Text.resize(in.Text.find('\0') == std::string::npos ? in.Text.size() : in.Text.find('\0'));

    TextOptionsError e = CheckTextOptions(in);
    FUZZ_CHECK(!e.Text().empty() || e.Ok());
    if (e.Message == Msg::InvalidHexCharacter) {
        // The selection is the first character that is no hex digit.
        FUZZ_CHECK(e.SelLength == 1 && e.SelStart < in.Text.size());
        FUZZ_CHECK(HexDigit(in.Text[e.SelStart]) < 0);
        for (size_t i = 0; i < e.SelStart; ++i)
            FUZZ_CHECK(static_cast<unsigned char>(in.Text[i]) <= 0x20 || HexDigit(in.Text[i]) >= 0);
    }
    if (!e.Ok()) return 0;

    TextSearchBlock p = FillTextSearchParams(in);
    const bool hex = in.Hex && !in.Fast;
    FUZZ_CHECK(p.Hex == hex);
    if (hex) {
        std::string h = NormalizedHex(in.Text);
        FUZZ_CHECK(h.size() % 2 == 0 && h.size() <= kMaxSearchText);
        FUZZ_CHECK(GetZ(p.HexText) == h);
        FUZZ_CHECK(p.TextLength == h.size() / 2);
        for (size_t i = 0; i < h.size() / 2; ++i)
            FUZZ_CHECK(static_cast<uint8_t>(p.Text[i]) ==
                       HexDigit(h[2 * i]) * 16 + HexDigit(h[2 * i + 1]));
        FUZZ_CHECK(SearchTextLabel(p) == h + " (Hex)");
    } else {
        FUZZ_CHECK(in.Text.size() <= kMaxSearchText);
        FUZZ_CHECK(GetZ(p.Text) == in.Text && p.TextLength == in.Text.size());
        FUZZ_CHECK(p.HexText[0] == 0);
    }
    FUZZ_CHECK(p.BeforeCount <= 9 && p.AfterCount <= 9);
    if (in.Fast)
        FUZZ_CHECK(!p.Hex && !p.WholeWords && !p.ShowLine && !p.LineNumbers && !p.LinesBefore &&
                   !p.LinesAfter);
    ShownAgain(p);
    return 0;
}

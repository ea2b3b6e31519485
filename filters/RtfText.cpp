// seekraft-filter-rtf: the text of Rich Text Format documents. Reads the groups and control words
// of the published RTF syntax, keeps the document's text (body, headers, footers, footnotes, field
// results, shape text) and drops the tables of fonts, colours and styles, pictures, field
// instructions and other destinations. Characters come from \uN or from the bytes of the
// code page in force (\ansicpg, or the charset of the current font).
#include "filters/FilterCommon.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <map>
#include <string_view>
#include <unordered_set>

namespace skr::filters {
namespace {

// Maps a font's \fcharset number to a code page. Charsets 0 to 2 and unknown ones name no page of
// their own and take the document's, passed as ansi.
int CodePageOfCharset(int charset, int ansi) {
    switch (charset) {
    case 0:
    case 1:
    case 2:
        return ansi;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return ansi;
    }
}

// Destinations whose contents are not text.
const std::unordered_set<std::string_view>& SkippedDestinations() {
    // Nested groups inherit the skipping, so one listed word silences everything below it, except
    // where a text destination turns it off again. The views point at string literals, which live
    // as long as the program.
    static const std::unordered_set<std::string_view> s = {"fonttbl",
                                                           "colortbl",
                                                           "stylesheet",
                                                           "info",
                                                           "pict",
                                                           "object",
                                                           "fldinst",
                                                           "themedata",
                                                           "colorschememapping",
                                                           "datastore",
                                                           "latentstyles",
                                                           "listtable",
                                                           "listoverridetable",
                                                           "rsidtbl",
                                                           "generator",
                                                           "xmlnstbl",
                                                           "mmathPr",
                                                           "filetbl",
                                                           "revtbl",
                                                           "pgdsctbl",
                                                           "bkmkstart",
                                                           "bkmkend",
                                                           "listtext",
                                                           "pntext",
                                                           "pntxta",
                                                           "pntxtb",
                                                           "template",
                                                           "wgrffmtfilter",
                                                           "userprops",
                                                           "docvar",
                                                           "xmlopen",
                                                           "passwordhash",
                                                           "protusertbl",
                                                           "atnid",
                                                           "atnauthor",
                                                           "atndate",
                                                           "atnref",
                                                           "sp",
                                                           "shppict",
                                                           "nonshppict",
                                                           "blipuid",
                                                           "objdata",
                                                           "objclass",
                                                           "objname",
                                                           "datafield",
                                                           "formfield",
                                                           "ftnsep",
                                                           "ftnsepc",
                                                           "ftncn",
                                                           "aftnsep",
                                                           "aftnsepc",
                                                           "aftncn",
                                                           "fchars",
                                                           "lchars",
                                                           "factoidname",
                                                           "keywords",
                                                           "title",
                                                           "subject",
                                                           "author",
                                                           "operator",
                                                           "comment",
                                                           "doccomm",
                                                           "hlinkbase",
                                                           "category",
                                                           "company",
                                                           "manager",
                                                           "falt",
                                                           "panose",
                                                           "fname",
                                                           "leveltext",
                                                           "levelnumbers",
                                                           "tc",
                                                           "xe",
                                                           "rxe",
                                                           "txe",
                                                           "bkmkcolf",
                                                           "bkmkcoll",
                                                           "oldsprops",
                                                           "oldpprops",
                                                           "oldcprops",
                                                           "oldtprops",
                                                           "pnseclvl",
                                                           "stylesheet",
                                                           "listpicture",
                                                           "revtim",
                                                           "creatim",
                                                           "printim",
                                                           "buptim",
                                                           "mmath",
                                                           "upr"};
    return s;
}

// Destinations that hold text, kept even when marked ignorable with \*.
const std::unordered_set<std::string_view>& TextDestinations() {
    // Word looks here before it looks at the skipped destinations and at \*, so a match here wins
    // over both.
    static const std::unordered_set<std::string_view> s = {
        "footnote", "header",     "headerl", "headerr", "headerf", "footer",  "footerl", "footerr",
        "footerf",  "annotation", "fldrslt", "result",  "shptxt",  "shpinst", "shp",     "ud"};
    return s;
}

// A single pass over the bytes with a stack of group states. Text takes two ways out: code-page
// bytes gather in pending_ until Flush converts them, while characters known by code point go
// through Emit or EmitUnicode. Those two flush pending_ first, which keeps the output in document
// order. An object serves one Run.
class RtfReader {
public:
    // Keeps a reference only, so the document must outlive the reader.
    explicit RtfReader(const std::vector<uint8_t>& doc) : d_(doc) {}
    ~RtfReader() {
        for (auto& [cp, cd] : converters_)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }

    // Returns false only when the data does not start with {\rtf; damage after that costs some
    // text but not the conversion. Input that ends inside open groups still gives the text read so
    // far.
    bool Run(std::string& out) {
        size_t i = 0;
        // A UTF-8 byte order mark and blank space may precede the opening brace.
        if (d_.size() >= 3 && d_[0] == 0xEF && d_[1] == 0xBB && d_[2] == 0xBF) i = 3;
        while (i < d_.size() && (d_[i] == ' ' || d_[i] == '\r' || d_[i] == '\n')) ++i;
        if (d_.size() - i < 5 || std::memcmp(d_.data() + i, "{\\rtf", 5) != 0) return false;
        out_ = &out;
        // A base group below the document's own, so that G() has an element even before the first
        // brace and after surplus closing ones.
        stack_.push_back(Group{});
        size_t n = d_.size();
        while (i < n) {
            uint8_t c = d_[i];
            if (c == '{') {
                // Converting at each brace keeps a double-byte character from being joined out of
                // bytes on both sides of it.
                Flush();
                ucSkip_ = 0;
                if (stack_.size() < kMaxDepth) {
                    Group g = stack_.back();
                    g.fresh = true;
                    g.star = false;
                    stack_.push_back(g);
                } else {
                    // Groups beyond the limit are only counted and share the state of the deepest
                    // stored one.
                    ++overflow_;
                }
                ++i;
            } else if (c == '}') {
                Flush();
                ucSkip_ = 0;
                // Inner groups close first, so the counted ones are used up before a stored one is
                // popped. The base group stays.
                if (overflow_ > 0)
                    --overflow_;
                else if (stack_.size() > 1)
                    stack_.pop_back();
                ++i;
            } else if (c == '\\') {
                // The returned index lies past the backslash in every case, so the loop advances.
                i = ControlAt(i + 1);
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks in the source are layout, not text; \par and its like make the
                // line ends. They also leave the group fresh.
                ++i;
            } else {
                TextByte(c);
                ++i;
            }
        }
        Flush();
        // Flush returns early when no bytes are pending, so a high surrogate at the very end needs
        // its own call.
        FlushSurrogate();
        return true;
    }

private:
    // Bounds the memory that a run of opening braces can take.
    static constexpr size_t kMaxDepth = 2000;
    // The state that a closing brace undoes.
    struct Group {
        bool skip = false;
        bool fresh = true; // nothing seen yet in this group
        bool star = false; // \* seen at its start
        // Inside the font table \f, \fcharset and \cpg describe a font instead of selecting one.
        bool fontTable = false;
        int uc = 1;
        int codePage = -1; // from the current font; -1: the document's
    };

    // The reference points into stack_ and is good only until the next push or pop.
    Group& G() { return stack_.back(); }
    // Looks up ansi_ at each use, so a later \ansicpg also reaches groups whose font gives no code
    // page.
    int CodePage() { return G().codePage >= 0 ? G().codePage : ansi_; }

    // Collects a byte instead of converting it at once, because a character may need two: in code
    // page 932, \'93\'fa is one character and neither byte means it alone.
    void TextByte(uint8_t b) {
        G().fresh = false;
        if (G().skip) return;
        if (ucSkip_ > 0) {
            --ucSkip_;
            return;
        }
        // Bytes of one run must share a code page, since Flush converts them with a single
        // converter.
        if (!pending_.empty() && pendingCp_ != CodePage()) Flush();
        pendingCp_ = CodePage();
        pending_ += static_cast<char>(b);
    }

    // For characters known by code point. Flush settles a waiting surrogate only when bytes are
    // pending, hence the second call.
    void Emit(char32_t c) {
        if (G().skip) return;
        Flush();
        FlushSurrogate();
        AppendUtf8(*out_, c);
    }

    void EmitUnicode(int32_t v) {
        if (G().skip) return;
        // Text between the two halves is pending here, and flushing it also ends the waiting half.
        // Dropped fallback characters never get into pending_, so they do not split a pair.
        Flush();
        char32_t c = static_cast<char32_t>(v < 0 ? v + 65536 : v);
        if (c >= 0xD800 && c < 0xDC00) {
            FlushSurrogate();
            highSurrogate_ = c;
            return;
        }
        if (c >= 0xDC00 && c < 0xE000 && highSurrogate_) {
            AppendUtf8(*out_, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00));
            highSurrogate_ = 0;
            return;
        }
        // A low surrogate without its partner also gets here, and AppendUtf8 turns it into U+FFFD.
        FlushSurrogate();
        AppendUtf8(*out_, c);
    }

    // Writes U+FFFD for a high surrogate whose second half did not follow.
    void FlushSurrogate() {
        if (highSurrogate_) AppendUtf8(*out_, 0xFFFD);
        highSurrogate_ = 0;
    }

    // Converts the collected code-page bytes to UTF-8.
    void Flush() {
        if (pending_.empty()) return;
        std::string bytes;
        bytes.swap(pending_);
        // A waiting surrogate came before these bytes, because EmitUnicode empties pending_ before
        // it stores one. Its replacement must be written first.
        FlushSurrogate();
        int cp = pendingCp_;
        // 65001 is UTF-8, so the bytes go out unchanged.
        if (cp == 65001) {
            out_->append(bytes);
            return;
        }
        // Code page 1252 has its own table; one that iconv cannot open falls back to the same
        // table.
        iconv_t cd = cp == 1252 ? reinterpret_cast<iconv_t>(-1) : Converter(cp);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            for (unsigned char b : bytes) AppendUtf8(*out_, Cp1252Char(b));
            return;
        }
        // The converter is reused between runs, so any state left by the last one is reset.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = bytes.data();
        size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char buf[1024];
            char* o = buf;
            size_t oLeft = sizeof buf;
            size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
            out_->append(buf, static_cast<size_t>(o - buf));
            // E2BIG only means that buf is full, and the next round goes on from there. Other
            // errors cover invalid bytes and a character cut off at the end of the run, such as a
            // lone 0x93 in code page 932.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // A byte that the code page does not have: replace it and go on.
                AppendUtf8(*out_, 0xFFFD);
                // iconv leaves the pointer at the start of the bad sequence. Stepping over one
                // byte makes sure the loop ends and gives the next byte a chance to start a
                // character.
                ++in;
                --inLeft;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
    }

    // Opens each code page once. A failed open is kept too, so it is not tried again for every
    // run.
    iconv_t Converter(int cp) {
        auto it = converters_.find(cp);
        if (it != converters_.end()) return it->second;
        // Two pages go by names of their own; the rest follow the pattern 932 to CP932.
        std::string name = cp == 10000  ? "MACINTOSH"
                           : cp == 1361 ? "JOHAB"
                                        : "CP" + std::to_string(cp);
        iconv_t cd = iconv_open("UTF-8", name.c_str());
        converters_[cp] = cd;
        return cd;
    }

    // Reads a control sequence after its backslash; returns the index after it.
    size_t ControlAt(size_t i) {
        size_t n = d_.size();
        // The backslash was the last byte of the data.
        if (i >= n) return n;
        uint8_t c = d_[i];
        if (!IsLetter(c)) {
            // Remembered before it is cleared, because \* counts only at the very start of a
            // group.
            bool fresh = G().fresh;
            G().fresh = false;
            switch (c) {
            case '\'': {
                int hi = i + 1 < n ? Hex(d_[i + 1]) : -1;
                int lo = i + 2 < n ? Hex(d_[i + 2]) : -1;
                // A malformed escape loses just the backslash and the apostrophe; what follows is
                // read as usual.
                if (hi < 0 || lo < 0) return i + 1;
                // \'e9 gives 14 * 16 + 9 = 0xE9. It is a byte in the current code page, not a code
                // point, so it joins the pending ones.
                TextByte(static_cast<uint8_t>(hi * 16 + lo));
                return i + 3;
            }
            case '*':
                if (fresh) {
                    G().star = true;
                    // The word after \* is the one that names the destination, so the group must
                    // still look fresh to Word.
                    G().fresh = true;
                }
                return i + 1;
            case '\\':
            case '{':
            case '}':
                TextByte(c);
                return i + 1;
            case '~':
                Emit(0xA0);
                return i + 1;
            case '_':
                Emit('-');
                return i + 1;
            // An escaped line break acts like \par. With CR LF only the CR gets here, and Run
            // drops the LF, so one line end results.
            case '\r':
            case '\n':
                Emit('\n');
                return i + 1;
            case '\t':
                Emit('\t');
                return i + 1;
            default:
                return i + 1; // \- (optional hyphen), \| and others: nothing
            }
        }
        size_t start = i;
        while (i < n && IsLetter(d_[i]) && i - start < 32) ++i;
        // A view into the document, without a copy.
        std::string_view word(reinterpret_cast<const char*>(d_.data() + start), i - start);
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text, as in \par- with its dash.
        if (i < n && d_[i] == '-' && i + 1 < n && IsDigit(d_[i + 1])) {
            negative = true;
            ++i;
        }
        size_t digits = 0;
        while (i < n && IsDigit(d_[i])) {
            // Ten digits at most count, which keeps the value well inside 64 bits. Further ones
            // are consumed, so they do not turn up as text.
            if (digits < 10) param = param * 10 + (d_[i] - '0');
            ++digits;
            ++i;
            hasParam = true;
        }
        if (negative) param = -param;
        // One space ends the word and belongs to it; a second one is text.
        if (i < n && d_[i] == ' ') ++i;
        return Word(word, hasParam, param, i);
    }

    size_t Word(std::string_view w, bool hasParam, int64_t param, size_t next) {
        Group& g = G();
        bool fresh = g.fresh;
        g.fresh = false;
        // Comes before all else and applies in skipped groups too, since braces or backslashes in
        // the data would upset the group stack.
        if (w == "bin") {
            // Binary data: skip it whole.
            uint64_t len = hasParam && param > 0 ? uint64_t(param) : 0;
            // Comparing with the bytes left, rather than adding first, cannot overflow. A length
            // that goes past the end stops the reading there.
            return len >= d_.size() - next ? d_.size() : next + static_cast<size_t>(len);
        }
        if (fresh) {
            // The first word of a group names its destination; after \* an unknown one is
            // skipped.
            bool star = g.star;
            // The mark covers one word only.
            g.star = false;
            if (w == "fonttbl") {
                g.skip = true;
                // Its text is dropped, but its control words are still read, in the nested group
                // of each font as well.
                g.fontTable = true;
                return next;
            }
            if (TextDestinations().count(w)) {
                // These four can lie inside a skipped group and hold the part worth keeping, as
                // \result does in \object. The others keep what they inherited, so a header inside
                // skipped content stays silent.
                if (w == "fldrslt" || w == "result" || w == "shptxt" || w == "ud") g.skip = false;
                return next;
            }
            // An unknown word without \* is no destination and goes on below, such as \b in {\b
            // text}.
            if (SkippedDestinations().count(w) || star) {
                g.skip = true;
                return next;
            }
        }
        // \f comes first in a font's entry and sets the number under which the following \fcharset
        // and \cpg are stored. Returning here keeps it from selecting that font.
        if (g.fontTable) {
            if (w == "f" && hasParam)
                fontBeingDefined_ = static_cast<int>(param);
            else if (w == "fcharset" && hasParam)
                fontCharset_[fontBeingDefined_] = static_cast<int>(param);
            else if (w == "cpg" && hasParam)
                fontCodePage_[fontBeingDefined_] = static_cast<int>(param);
            return next;
        }
        if (w == "u" && hasParam) {
            if (g.skip) return next;
            if (ucSkip_ > 0) ucSkip_ = 0;
            EmitUnicode(static_cast<int32_t>(param));
            ucSkip_ = g.uc;
            return next;
        }
        // A control word counts as one character of the fallback after \u.
        if (ucSkip_ > 0) {
            --ucSkip_;
            // These four use up a fallback place but still act, so that lines and cells do not run
            // together. Other words in the fallback have no effect.
            if (w != "par" && w != "line" && w != "tab" && w != "cell") return next;
        }
        if (w == "uc" && hasParam)
            g.uc = static_cast<int>(std::clamp<int64_t>(param, 0, 10));
        else if (w == "ansicpg" && hasParam && param > 0)
            ansi_ = static_cast<int>(param);
        else if (w == "ansi")
            ansi_ = 1252;
        else if (w == "mac")
            ansi_ = 10000;
        else if (w == "pc")
            ansi_ = 437;
        else if (w == "pca")
            ansi_ = 850;
        else if (w == "f" && hasParam)
            g.codePage = FontCodePage(static_cast<int>(param));
        else if (w == "par" || w == "line" || w == "sect" || w == "page" || w == "row" ||
                 w == "nestrow")
            Emit('\n');
        else if (w == "cell" || w == "nestcell" || w == "tab")
            Emit('\t');
        else if (w == "emdash")
            Emit(0x2014);
        else if (w == "endash")
            Emit(0x2013);
        else if (w == "lquote")
            Emit(0x2018);
        else if (w == "rquote")
            Emit(0x2019);
        else if (w == "ldblquote")
            Emit(0x201C);
        else if (w == "rdblquote")
            Emit(0x201D);
        else if (w == "bullet")
            Emit(0x2022);
        else if (w == "emspace" || w == "enspace" || w == "qmspace")
            Emit(' ');
        // Formatting words not named above end here without effect.
        return next;
    }

    // An explicit \cpg wins over \fcharset. A font without either gives -1, which makes CodePage()
    // use the document's. With \fcharset204 the result is 1251, and \'cf then reads as U+041F.
    int FontCodePage(int font) {
        auto cp = fontCodePage_.find(font);
        if (cp != fontCodePage_.end() && cp->second > 0) return cp->second;
        auto cs = fontCharset_.find(font);
        if (cs == fontCharset_.end()) return -1;
        return CodePageOfCharset(cs->second, ansi_);
    }

    // Plain ASCII ranges, so the result does not depend on the locale.
    static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
    // Returns -1 for a byte that is no hex digit, the same value ControlAt uses past the end of
    // the data.
    static int Hex(uint8_t c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    const std::vector<uint8_t>& d_;
    // Set by Run before anything is written.
    std::string* out_ = nullptr;
    // Holds at least the base group once Run has started.
    std::vector<Group> stack_;
    size_t overflow_ = 0;
    // The document's code page, 1252 until a header word says otherwise.
    int ansi_ = 1252;
    int ucSkip_ = 0;
    // First half of a pair waiting for its second; 0 when there is none.
    char32_t highSurrogate_ = 0;
    // Bytes not yet converted, all in code page pendingCp_.
    std::string pending_;
    int pendingCp_ = 1252;
    int fontBeingDefined_ = 0;
    // Both maps are keyed by font number and filled from the font table.
    std::map<int, int> fontCharset_;
    std::map<int, int> fontCodePage_;
    // Includes failed opens, which the destructor must not close.
    std::map<int, iconv_t> converters_;
};

// A new reader for each document, since its stack and code pages must start from their defaults.
// Its destructor closes the converters even when Run throws.
bool Convert(const std::vector<uint8_t>& doc, std::string& text) {
    RtfReader reader(doc);
    return reader.Run(text);
}

} // namespace
} // namespace skr::filters

// The written \0 ends the extension, and the literal's own terminator forms the empty string that
// ends the list.
SKR_FILTER_ENTRY_POINTS(u"RTF\0", skr::filters::Convert)

#include "base/RegexPattern.h"

#include <re2/re2.h>

#include <algorithm>
#include <vector>

namespace skr {

namespace {

constexpr size_t kNone = std::string_view::npos;

re2::RE2::Options OptionsFor(bool caseSensitive, bool neverNewline) {
    re2::RE2::Options o;
    o.set_encoding(re2::RE2::Options::EncodingUTF8);
    o.set_case_sensitive(caseSensitive);
    o.set_never_nl(neverNewline);
    o.set_log_errors(false);
    return o;
}

// The library's message, with what the dialect lacks where that is why it refused.
std::string Explain(const re2::RE2& re) {
    std::string text = "Invalid regular expression: " + re.error();
    const std::string& arg = re.error_arg();
    if (re.error_code() == re2::RE2::ErrorBadPerlOp &&
        (arg.rfind("(?=", 0) == 0 || arg.rfind("(?!", 0) == 0 || arg.rfind("(?<", 0) == 0))
        text += " (look-ahead and look-behind are not supported)";
    else if (re.error_code() == re2::RE2::ErrorBadEscape && arg.size() >= 2 && arg[0] == '\\' &&
             arg[1] >= '1' && arg[1] <= '9')
        text += " (back-references are not supported)";
    return text;
}

// Whether the pattern names \A or \z outside a class: anchors at the ends of the text.
bool HasTextAnchor(std::string_view p) {
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i] == '\\') {
            if (p[i + 1] == 'A' || p[i + 1] == 'z') return true;
            ++i;
        }
    return false;
}

// From the "[" at i: the index after the class's "]", or kNone.
size_t SkipClass(std::string_view p, size_t i) {
    size_t j = i + 1;
    if (j < p.size() && p[j] == '^') ++j;
    if (j < p.size() && p[j] == ']') ++j; // a "]" first is a member
    while (j < p.size()) {
        if (p[j] == '\\') {
            j += 2;
        } else if (p[j] == '[' && j + 1 < p.size() && p[j + 1] == ':') {
            size_t e = p.find(":]", j + 2);
            if (e == kNone) return kNone;
            j = e + 2;
        } else if (p[j] == ']') {
            return j + 1;
        } else {
            ++j;
        }
    }
    return kNone;
}

// From "\Q" at i: the index after its "\E" (or the end).
size_t SkipQuoted(std::string_view p, size_t i) {
    size_t e = p.find("\\E", i + 2);
    return e == kNone ? p.size() : e + 2;
}

// From the "(" at i: the index after its ")", or kNone.
size_t SkipGroup(std::string_view p, size_t i) {
    int depth = 0;
    size_t j = i;
    while (j < p.size()) {
        char c = p[j];
        if (c == '\\') {
            j = j + 1 < p.size() && p[j + 1] == 'Q' ? SkipQuoted(p, j) : j + 2;
        } else if (c == '[') {
            j = SkipClass(p, j);
            if (j == kNone) return kNone;
        } else {
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return j + 1;
            ++j;
        }
    }
    return kNone;
}

// From "{" at i: the index after a repetition "{n}", "{n,}" or "{n,m}", or kNone when the
// brace starts none (the dialect then takes it as itself).
size_t SkipRepetition(std::string_view p, size_t i) {
    size_t j = i + 1, digits = 0;
    while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j, ++digits;
    if (digits == 0) return kNone;
    if (j < p.size() && p[j] == ',') {
        ++j;
        while (j < p.size() && p[j] >= '0' && p[j] <= '9') ++j;
    }
    return j < p.size() && p[j] == '}' ? j + 1 : kNone;
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

RegexPattern::RegexPattern(std::string_view pattern, bool caseSensitive)
    : text_(pattern), caseSensitive_(caseSensitive) {
    line_ = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()),
                                       OptionsFor(caseSensitive, false));
    if (!line_->ok()) {
        error_ = Explain(*line_);
        return;
    }
    block_ = std::make_unique<re2::RE2>("(?m)" + text_, OptionsFor(caseSensitive, true));
    blockUsable_ = block_->ok() && !HasTextAnchor(text_);
}

RegexPattern::~RegexPattern() = default;
RegexPattern::RegexPattern(RegexPattern&&) noexcept = default;
RegexPattern& RegexPattern::operator=(RegexPattern&&) noexcept = default;

bool RegexPattern::Matches(std::string_view text) const {
    return Ok() && re2::RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *line_);
}

bool RegexPattern::FindInLine(std::string_view line, size_t from, size_t& start,
                              size_t& end) const {
    if (!Ok() || from > line.size()) return false;
    re2::StringPiece text(line.data(), line.size()), m;
    if (!line_->Match(text, from, line.size(), re2::RE2::UNANCHORED, &m, 1)) return false;
    start = static_cast<size_t>(m.data() - line.data());
    end = start + m.size();
    return true;
}

int64_t RegexPattern::CountInLine(std::string_view line) const {
    int64_t n = 0;
    size_t from = 0, s = 0, e = 0, lastEnd = std::string_view::npos;
    while (FindInLine(line, from, s, e)) {
        // An empty match right where the previous match ended is no match of its own.
        if (e > s || s != lastEnd) ++n;
        if (e > s) {
            from = lastEnd = e;
            continue;
        }
        // An empty match: go on after the character that follows it.
        from = e + 1;
        while (from < line.size() && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80)
            ++from;
    }
    return n;
}

bool RegexPattern::FindInBlock(std::string_view block, size_t from, size_t& start) const {
    if (!Ok() || !block_->ok() || from > block.size()) return false;
    re2::StringPiece text(block.data(), block.size()), m;
    if (!block_->Match(text, from, block.size(), re2::RE2::UNANCHORED, &m, 1)) return false;
    start = static_cast<size_t>(m.data() - block.data());
    return true;
}

std::vector<RequiredLiteral> RegexPattern::Literals(size_t minLength) const {
    if (!Ok()) return {};
    return FindRequiredLiterals(text_, caseSensitive_, minLength);
}

bool RegexList::Add(std::string_view pattern, bool caseSensitive, std::string* error) {
    RegexPattern re(pattern, caseSensitive);
    if (!re.Ok()) {
        if (error) *error = re.Error();
        return false;
    }
    patterns_.push_back(std::move(re));
    return true;
}

bool RegexList::MatchesAny(std::string_view name) const {
    for (const auto& p : patterns_)
        if (p.Matches(name)) return true;
    return false;
}

std::string RegexError(std::string_view pattern) {
    return RegexPattern(pattern, true).Error();
}

std::vector<RequiredLiteral> FindRequiredLiterals(std::string_view p, bool caseSensitive,
                                                  size_t minLength) {
    std::vector<RequiredLiteral> runs;
    bool caseless = !caseSensitive;
    RequiredLiteral cur{"", caseless};
    auto endRun = [&] {
        if (!cur.Text.empty()) runs.push_back(cur);
        cur = {"", caseless};
    };
    auto add = [&](char c) {
        if (cur.Text.empty()) cur.Caseless = caseless;
        cur.Text += c;
    };
    // A quantifier that may repeat the last character no times: the run ends before it.
    auto dropLast = [&] {
        if (!cur.Text.empty()) {
            size_t k = cur.Text.size() - 1;
            while (k > 0 && (static_cast<unsigned char>(cur.Text[k]) & 0xC0) == 0x80) --k;
            cur.Text.resize(k);
        }
        endRun();
    };
    // A group of flags is no element: a quantifier after it repeats what came before it, so
    // its change of case applies from the next element on.
    bool flagsPending = false, pendingCaseless = caseless;
    auto applyFlags = [&] {
        if (!flagsPending) return;
        endRun();
        caseless = pendingCaseless;
        cur.Caseless = caseless;
        flagsPending = false;
    };
    // After "+" the last character is there at least once, unless a quantifier follows that
    // may repeat the repetition no times ("k+?" and "k+(?i)?" are taken alike, as optional).
    bool repeated = false;
    size_t i = 0;
    while (i < p.size()) {
        char c = p[i];
        const bool quantifier = c == '*' || c == '?' || c == '+' || c == '{';
        if (!quantifier && c != '(') applyFlags();
        if (repeated && !quantifier && c != '(') {
            endRun();
            repeated = false;
        }
        if (c == '|' || c == ')') return {}; // an alternative at the top level
        if (c == '*' || c == '?') {
            dropLast();
            repeated = false;
            ++i;
        } else if (c == '+') {
            repeated = true;
            ++i;
        } else if (c == '{') {
            repeated = false;
            size_t e = SkipRepetition(p, i);
            dropLast();
            i = e == kNone ? i + 1 : e;
        } else if (c == '.' || c == '^' || c == '$') {
            endRun();
            ++i;
        } else if (c == '[') {
            endRun();
            i = SkipClass(p, i);
            if (i == kNone) return {};
        } else if (c == '(') {
            // A group of flags alone, "(?i)" or "(?-i)", changes case for what follows.
            size_t j = i + 1;
            if (j < p.size() && p[j] == '?') {
                size_t k = j + 1;
                bool negative = false, on = false, off = false;
                while (k < p.size() && std::string_view("imsU-").find(p[k]) != kNone) {
                    if (p[k] == '-') negative = true;
                    if (p[k] == 'i') (negative ? off : on) = true;
                    ++k;
                }
                if (k < p.size() && p[k] == ')') {
                    if (!flagsPending) pendingCaseless = caseless;
                    if (on) pendingCaseless = true;
                    if (off) pendingCaseless = false;
                    flagsPending = true;
                    i = k + 1;
                    continue;
                }
            }
            applyFlags();
            endRun();
            i = SkipGroup(p, i);
            if (i == kNone) return {};
        } else if (c == '\\') {
            if (i + 1 >= p.size()) return {};
            char e = p[i + 1];
            if (e == 'Q') {
                size_t end = p.find("\\E", i + 2);
                size_t stop = end == kNone ? p.size() : end;
                for (size_t k = i + 2; k < stop; ++k) add(p[k]);
                i = end == kNone ? p.size() : end + 2;
            } else if (!IsAsciiAlnum(e) && static_cast<unsigned char>(e) < 0x80) {
                add(e); // an escaped sign stands for itself
                i += 2;
            } else {
                endRun();
                i += 2;
                if ((e == 'p' || e == 'P' || e == 'x') && i < p.size() && p[i] == '{') {
                    size_t close = p.find('}', i);
                    i = close == kNone ? p.size() : close + 1;
                } else if (e == 'p' || e == 'P') {
                    ++i;
                } else if (e == 'x') {
                    i += 2;
                } else if (e >= '0' && e <= '7') {
                    for (int k = 0; k < 2 && i < p.size() && p[i] >= '0' && p[i] <= '7'; ++k) ++i;
                }
            }
        } else {
            add(c);
            ++i;
        }
        if (quantifier && !repeated) applyFlags();
    }
    endRun();

    // A caseless scan compares ASCII letters by their upper-case forms; a run is cut at every
    // other byte of a letter that folds into another script (the Kelvin sign folds to k) and
    // at every byte beyond ASCII, whose case forms the scan does not take from the pattern.
    std::vector<RequiredLiteral> pieces;
    for (const auto& r : runs) {
        if (!r.Caseless) {
            pieces.push_back(r);
            continue;
        }
        RequiredLiteral piece{"", true};
        for (char ch : r.Text) {
            auto u = static_cast<unsigned char>(ch);
            if (u >= 0x80 || ch == 'k' || ch == 'K') {
                if (!piece.Text.empty()) pieces.push_back(piece);
                piece.Text.clear();
            } else {
                piece.Text += ch;
            }
        }
        if (!piece.Text.empty()) pieces.push_back(piece);
    }
    std::erase_if(pieces, [&](const RequiredLiteral& r) { return r.Text.size() < minLength; });
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const RequiredLiteral& a, const RequiredLiteral& b) {
                         if (a.Text.size() != b.Text.size()) return a.Text.size() > b.Text.size();
                         return !a.Caseless && b.Caseless;
                     });
    return pieces;
}

} // namespace skr

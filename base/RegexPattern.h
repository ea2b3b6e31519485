// Regular expressions for file names and text: the dialect of RE2 (classes, alternation,
// bounded repetition, anchors, \b, Unicode classes such as \pL and \p{Greek}, case folding, all
// on UTF-8), matched in time linear in the text for every pattern. Back-references and
// look-around are not part of the dialect: such a pattern is refused with a message that says
// so. \w, \d, \s and \b are the ASCII classes of the dialect; \pL, \pN and the like cover every
// script.
//
// Text is matched line by line: a match never holds a line feed (`\s+` does not reach into the
// next line, `[^a]` does not match a line feed), `^` and `$` match at the ends of the line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace skr {

// A literal that every match of a pattern contains, for a fast scan that finds the lines a
// match may lie in. Caseless: letters match without regard to case (ASCII letters only).
struct RequiredLiteral {
    std::string Text;
    bool Caseless = false;
};

class RegexPattern {
public:
    // Compiles the pattern. `caseSensitive` false matches as if it began with (?i).
    RegexPattern(std::string_view pattern, bool caseSensitive);
    ~RegexPattern();
    RegexPattern(RegexPattern&&) noexcept;
    RegexPattern& operator=(RegexPattern&&) noexcept;

    bool Ok() const { return error_.empty(); }
    // Why the pattern was refused: the library's message, with a word on what the dialect
    // lacks where that is the reason; empty when it compiled.
    const std::string& Error() const { return error_; }
    const std::string& Text() const { return text_; }

    // Whether the pattern matches anywhere in `text` (a file name).
    bool Matches(std::string_view text) const;
    // The first match in `line` that starts at or after `from`, as [start, end); false when
    // there is none. `line` is one whole line without its line feed.
    bool FindInLine(std::string_view line, size_t from, size_t& start, size_t& end) const;
    // Number of matches in the line: each next one is looked for from the end of the previous
    // one (one character on after an empty match); an empty match right at the end of the
    // previous one does not count ("a*" matches "baab" 3 times).
    int64_t CountInLine(std::string_view line) const;
    // A match in `block` (many lines) that starts at or after `from` and holds no line feed,
    // with ^ and $ at the line ends: its start. Finds the lines worth matching one by one;
    // false when no line of the block from `from` on can match.
    bool FindInBlock(std::string_view block, size_t from, size_t& start) const;
    // Whether FindInBlock finds every line that matches (it does not for \A and \z, which
    // mean the ends of the line here but the ends of the block there).
    bool BlockSearchUsable() const { return blockUsable_; }

    // The literals that every match holds, of at least `minLength` bytes, longest first
    // (none when there is no such literal).
    std::vector<RequiredLiteral> Literals(size_t minLength = 3) const;

private:
    std::string text_;
    bool caseSensitive_ = false;
    std::string error_;
    std::unique_ptr<re2::RE2> line_;  // the pattern as given
    std::unique_ptr<re2::RE2> block_; // multi-line, never matching a line feed
    bool blockUsable_ = true;
};

// File name patterns given as regular expressions: a name passes when one of them matches it
// anywhere (anchor with ^ and $ for the whole name). Shared read-only by the walks of a search.
class RegexList {
public:
    // Adds a pattern; false (and `error` set to the reason) when it does not compile.
    bool Add(std::string_view pattern, bool caseSensitive, std::string* error = nullptr);
    bool Empty() const { return patterns_.empty(); }
    size_t Size() const { return patterns_.size(); }
    bool MatchesAny(std::string_view name) const;

private:
    std::vector<RegexPattern> patterns_;
};

// The error of a pattern, or empty when it compiles: what a check before a search shows.
std::string RegexError(std::string_view pattern);

// The literal runs a match must hold, read from the pattern's text, longest first (of equal
// length the case-sensitive first). Conservative: it takes only plain characters outside groups
// and classes, and nothing when the pattern has an alternative at its top level.
std::vector<RequiredLiteral> FindRequiredLiterals(std::string_view pattern, bool caseSensitive,
                                                  size_t minLength);

} // namespace skr

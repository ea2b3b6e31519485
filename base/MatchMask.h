// File mask matching: "*" any run (the empty run too), "?" one character, anything else
// itself, without regard to case. Time is bounded by name length times mask length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skr {

// A mask prepared once and tried against many names.
class WildcardMask {
public:
    WildcardMask() = default;
    explicit WildcardMask(std::string_view mask);
    bool Match(std::string_view name) const;
    bool Empty() const { return upper_.empty(); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::u32string upper_;    // upper-cased mask
    std::u32string upperDot_; // the same with "." appended (for names ending with ".")
    std::string asciiUpper_;  // the upper-cased mask when it is plain ASCII
    std::string asciiUpperDot_;
    bool ascii_ = false;
    bool hasDot_ = false;
    // The common forms, decided without copying the name: only stars (every name), and a star
    // followed by plain ASCII characters (a name ending with them, like "*.DLL").
    enum class Form : uint8_t { General, Any, Suffix };
    Form form_ = Form::General;
};

bool MatchMask(std::string_view mask, std::string_view name);

// The wildcard match itself, on already upper-cased texts.
bool WildMatch(std::u32string_view mask, std::u32string_view text);
bool WildMatchBytes(std::string_view mask, std::string_view text);

} // namespace skr

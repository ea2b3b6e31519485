// Upper-casing of UTF-8 texts for masks, names and text search: ASCII by table, other letters
// by the Unicode rules of the C.UTF-8 locale (ä becomes Ä). Bytes that are not valid UTF-8 are
// kept as they are, each as a character of its own.
#pragma once

#include <string>
#include <string_view>

namespace skr {

// Code points of a UTF-8 text; an invalid byte b becomes 0xDC00 + b (as in "surrogate escape").
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);

char32_t UpperChar(char32_t c);
std::string UpperUtf8(std::string_view s);
std::u32string UpperCodepoints(std::string_view s);

// Exact comparison without regard to case.
bool SameTextNoCase(std::string_view a, std::string_view b);

} // namespace skr

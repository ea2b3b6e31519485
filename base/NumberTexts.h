// The count and size texts of totals, labels and size cells, and the trimming of typed texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skr {

// Separators of the user's locale; "," and "." until the front end sets them.
void SetNumberSeparators(std::string thousands, char decimal);

// 1234567 -> "1,234,567"; "-" in front of negative counts.
std::string CountText(int64_t n);
// The short size form: "0 bytes", "1 byte", "512 bytes", " 9.5 KB", "1.0 MB", "2.0 GB".
std::string SizeText(int64_t s);

// Without the spaces and tabs at both ends.
std::string TrimBlanks(std::string_view s);

} // namespace skr

// Fixed-size text slots of the stored records: zero-terminated slots and length-led short
// strings. Texts are UTF-8 bytes; a text that does not fit is cut at a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skr {

// Length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a UTF-8
// character boundary.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

// Zero-terminated slot of `slotSize` bytes: at most slotSize - 1 text bytes, rest zero.
std::string GetZSlot(const char* slot, size_t slotSize);
void SetZSlot(char* slot, size_t slotSize, std::string_view text);

// Short string: a length byte followed by up to slotSize - 1 bytes, rest zero.
std::string GetShortString(const uint8_t* slot, size_t slotSize);
void SetShortString(uint8_t* slot, size_t slotSize, std::string_view text);

template <size_t N> std::string GetZ(const char (&slot)[N]) {
    return GetZSlot(slot, N);
}
template <size_t N> void SetZ(char (&slot)[N], std::string_view text) {
    SetZSlot(slot, N, text);
}

} // namespace skr

/*
 * Keeps text in fixed-size slots, zero-terminated or led by a length byte; both setters clear the
 * whole slot first, so no old bytes stay behind the text, and cut it with Utf8CutLength.
 */
#include "base/TextSlots.h"

#include <cstring>

namespace skr {

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // text[n] is the first byte left out: cutting "aä" (3 bytes) to 2 would split the ä, so n
    // falls to 1.
    size_t n = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string GetZSlot(const char* slot, size_t slotSize) {
    return std::string(slot, strnlen(slot, slotSize));
}

void SetZSlot(char* slot, size_t slotSize, std::string_view text) {
    std::memset(slot, 0, slotSize);
    if (slotSize == 0) return;
    size_t n = Utf8CutLength(text, slotSize - 1);
    std::memcpy(slot, text.data(), n);
}

std::string GetShortString(const uint8_t* slot, size_t slotSize) {
    size_t n = slot[0];
    // A stored length beyond the slot is clamped: 200 in a 16-byte slot reads 15 bytes.
    if (n > slotSize - 1) n = slotSize - 1;
    return std::string(reinterpret_cast<const char*>(slot + 1), n);
}

void SetShortString(uint8_t* slot, size_t slotSize, std::string_view text) {
    std::memset(slot, 0, slotSize);
    size_t cap = slotSize - 1;
    // The length has to fit in its single byte.
    if (cap > 255) cap = 255;
    size_t n = Utf8CutLength(text, cap);
    slot[0] = static_cast<uint8_t>(n);
    if (n > 0) std::memcpy(slot + 1, text.data(), n); // an empty view may have no data at all
}

} // namespace skr

/*
 * Keeps the selection as bits in 64-bit words, with a count that changes only when a bit really
 * flips.
 */
#include "results/RowSelection.h"

#include <algorithm>
#include <bit>

namespace skr {

void RowSelection::Reset(int64_t rows) {
    rows_ = std::max<int64_t>(rows, 0);
    bits_.assign(static_cast<size_t>((rows_ + 63) / 64), 0);
    count_ = 0;
}

// Shrinking drops the rows one by one through Set, so count_ loses the selected ones and a later
// growth meets zero bits.
void RowSelection::Resize(int64_t rows) {
    rows = std::max<int64_t>(rows, 0);
    while (rows_ > rows) Set(rows_ - 1, false), --rows_;
    rows_ = rows;
    bits_.resize(static_cast<size_t>((rows_ + 63) / 64), 0);
}

void RowSelection::Clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
    count_ = 0;
}

void RowSelection::Set(int64_t i, bool on) {
    if (i < 0 || i >= rows_) return;
    uint64_t& w = bits_[i >> 6];
    uint64_t m = uint64_t{1} << (i & 63);
    if (((w & m) != 0) == on) return;
    w ^= m;
    count_ += on ? 1 : -1;
}

int64_t RowSelection::Next(int64_t from) const {
    if (from < 0) from = 0;
    if (from >= rows_) return -1;
    size_t wi = static_cast<size_t>(from >> 6);
    // Masks off the rows before `from`: 70 starts in word 1 with its low 6 bits cleared, so a hit
    // at bit 6 gives 64 + 6 = 70.
    uint64_t w = bits_[wi] & (~uint64_t{0} << (from & 63));
    while (true) {
        if (w) {
            int64_t i = static_cast<int64_t>(wi) * 64 + std::countr_zero(w);
            return i < rows_ ? i : -1;
        }
        if (++wi >= bits_.size()) return -1;
        w = bits_[wi];
    }
}

} // namespace skr

// The selected rows of a result list: one bit per record, with the number of set bits kept,
// so that selecting, inverting and counting over millions of rows stays linear and cheap.
// Indexes are 0-based record indexes (grid row - 1).
#pragma once

#include <cstdint>
#include <vector>

namespace skr {

class RowSelection {
public:
    // Sets the number of records; every row starts unselected.
    void Reset(int64_t rows);
    // Changes the number of records, keeping the selection of the rows that stay.
    void Resize(int64_t rows);
    int64_t Rows() const { return rows_; }
    // Unselects every row.
    void Clear();
    bool Test(int64_t i) const { return i >= 0 && i < rows_ && ((bits_[i >> 6] >> (i & 63)) & 1u); }
    // Selects or unselects one row; indexes outside the list are ignored.
    void Set(int64_t i, bool on);
    void Flip(int64_t i) { Set(i, !Test(i)); }
    int64_t Count() const { return count_; }
    // The first selected row at or after `from`; -1 when there is none.
    int64_t Next(int64_t from) const;

private:
    std::vector<uint64_t> bits_;
    int64_t rows_ = 0;
    int64_t count_ = 0;
};

} // namespace skr

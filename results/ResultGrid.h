// The result grid as the core sees it: the "Found Files" table that the Qt view and the test
// fake both implement. Row 0 is the header; grid row r >= 1 shows record r - 1. The row
// selection itself is kept by the core (ThdlFileList), the grid only draws it.
#pragma once

#include <cstdint>

namespace skr {

class IResultGrid {
public:
    virtual ~IResultGrid() = default;
    // Number of rows including the header row.
    virtual void SetRowCount(int64_t rows) = 0;
    virtual int64_t RowCount() const = 0;
    // The current (focused) row, 1-based; 0 when no data row is current.
    virtual int64_t CurrentRow() const = 0;
    // The first visible data row and the number of visible rows.
    virtual int64_t TopRow() const = 0;
    virtual int64_t VisibleRows() const = 0;
    // Redraws the visible rows (after a change of records or selection).
    virtual void Repaint() = 0;
    // Merges the cells of a row from column `fromColumn` to the last (text-line rows).
    virtual void MergeRow(int64_t row, int fromColumn) = 0;
    // The selection changed in the core; the view reflects it on the next paint.
    virtual void SelectionChanged() = 0;
};

} // namespace skr

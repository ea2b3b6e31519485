// The result grid as the core sees it: the "Found Files" table that the Qt view and the test
// fake both implement. Row 0 is the header; grid row r >= 1 shows record r - 1. The row
// selection itself is kept by the core (ResultList: ask it IsRowSelected when painting, and
// hand it clicks through SelectRow/SelectRows/ClearSelection), the grid only draws it.
#pragma once

#include "records/ListKind.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skr {

// The columns of the result grid as the core numbers them. The numbering starts at 2: the
// numbers 0 and 1 name no column of this grid (their cells and headers are empty). Views and
// exports that keep the shown columns from 0 (the Qt model, the cells of an exported row) go by
// a column's position among them.
enum ResultColumn : int {
    kColumnFile = 2,
    kColumnFolder = 3,
    kColumnSize = 4,
    kColumnModified = 5,
    kColumnAttributes = 6
};
constexpr int kResultColumnCount = kColumnAttributes - kColumnFile + 1;
constexpr bool IsResultColumn(int column) {
    return column >= kColumnFile && column <= kColumnAttributes;
}
// A column's position among the shown columns (File 0 ... Attributes 4), and back.
constexpr int ColumnPosition(int column) {
    return column - kColumnFile;
}
constexpr int ColumnAtPosition(int position) {
    return kColumnFile + position;
}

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
    // Merges the cells of a row from column `fromColumn` (a ResultColumn) to the last (text-line
    // rows).
    virtual void MergeRow(int64_t row, int fromColumn) = 0;
    // Removes every cell merge (a new list that is not a text search list).
    virtual void UnmergeAll() {}
    // The selection changed in the core; the view reflects it on the next paint.
    virtual void SelectionChanged() = 0;

    // The grid columns (ResultColumn): the width in pixels that they share (the client width
    // less a vertical scroll bar when one is shown), and setting one column's width. A view
    // without pixel widths keeps the defaults.
    virtual int ColumnsWidth() const { return 0; }
    virtual void SetColumnWidth(int column, int pixels) { (void)column, (void)pixels; }

    // The page around the grid.
    // Arranges the statistics labels, the found-text label and the two group-selection menu
    // items for a list kind.
    virtual void ArrangeForKind(ListKind listKind) { (void)listKind; }
    // A long command runs: the main window is disabled and shows the hourglass; false gives
    // the window back (enabled, normal cursor, focus).
    virtual void SetBusy(bool busy) { (void)busy; }
    // The progress bar of the page's status bar (panel 1), 0..100.
    virtual void SetProgressBar(int percent) { (void)percent; }
    // The small progress window of the bulk selections: a caption, a counter and a "&Cancel"
    // button that calls `cancel`.
    virtual void OpenMiniProgress(const std::string& caption, std::function<void()> cancel) {
        (void)caption, (void)cancel;
    }
    virtual void MiniProgressCount(int64_t count) { (void)count; }
    virtual void CloseMiniProgress() {}
};

} // namespace skr

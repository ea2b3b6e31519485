// The "Found Files" grid: a scroll area that paints only the rows on screen, with the texts and
// colours of FoundListModel drawn by Qt's item delegate under a header of the five columns. It
// keeps nothing per row, so that a list of millions of rows costs no more than a short one: the
// vertical scroll bar counts rows (its value is the top row), the current row is one number and
// the row selection is kept by the found list (click, Ctrl-click, Shift-click, dragging, Shift
// with the arrow and page keys, Space, Ctrl+A); the view only draws it. It is the core's result
// grid (row 0 is the header, grid row r shows record r - 1).
#pragma once

#include "frontend/ResultGrid.h"
#include "ui/widgets/FoundListModel.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>

#include <utility>
#include <vector>

class QHeaderView;
class QStyledItemDelegate;
class QStyleOptionViewItem;

namespace skr {

class ResultGridView : public QAbstractScrollArea, public IResultGrid {
    Q_OBJECT
public:
    explicit ResultGridView(QWidget* parent = nullptr);
    FoundListModel* Model() const { return model_; }
    ResultList* List() const { return model_->List(); }
    // The column header; its sectionClicked asks for sorting.
    QHeaderView* Header() const { return header_; }

    // IResultGrid.
    void SetRowCount(int64_t rows) override;
    int64_t RowCount() const override;
    int64_t CurrentRow() const override;
    int64_t TopRow() const override;
    int64_t VisibleRows() const override;
    void Repaint() override;
    void MergeRow(int64_t row, int fromColumn) override;
    void UnmergeAll() override;
    void SelectionChanged() override;
    int ColumnsWidth() const override;
    void SetColumnWidth(int column, int pixels) override;
    void ArrangeForKind(ListKind listKind) override;
    void SetBusy(bool busy) override;
    void SetProgressBar(int percent) override;
    void OpenMiniProgress(const std::string& caption, std::function<void()> cancel) override;
    void MiniProgressCount(int64_t count) override;
    void CloseMiniProgress() override;

    // The page's parts of the grid interface.
    std::function<void(ListKind listKind)> OnArrange;
    std::function<void(int percent)> OnProgressBar;

    // Merges the text-line rows that are visible now (text search lists).
    void MergeVisibleTextRows();
    class SmallProgress* MiniProgress() const {
        return mini_;
    }

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int pixels);
    // The number of records shown, the record in the top row, the current record (-1 for none)
    // and the model column of the current cell.
    int64_t Records() const;
    int64_t TopRecord() const;
    int64_t CurrentRecord() const;
    int CurrentColumn() const { return currentColumn_; }
    // Makes record `r` current (and column `column` unless negative) and scrolls it into view;
    // the selection stays as it is.
    void SetCurrent(int64_t r, int column = -1);
    void ScrollTo(int64_t r);
    // A cell's rectangle in viewport coordinates; a merged cell reaches to the last column.
    QRect CellRect(int64_t r, int column) const;
    // The record and the model column under a viewport point, or -1.
    int64_t RecordAt(const QPoint& at) const;
    int ColumnAt(int x) const;
    // The model column of record `r`'s cell at `x`: the first one of a merged cell.
    int CellColumnAt(int64_t r, int x) const;
    // The model column from which record `r` is merged, or -1.
    int MergedFrom(int64_t r) const;
    // The paths of the selected rows in list order, or of the current row when none is
    // selected: what Ctrl+C copies and a drag carries.
    QStringList SelectedPaths() const;
    // What a drag of the selected rows carries: their paths as file URLs (null: nothing).
    class QMimeData* DragData() const;

Q_SIGNALS:
    // The selection changed by mouse or keyboard (the page updates its count).
    void SelectionEdited();
    void RowActivated(int64_t record);
    void ContextMenuAsked(const QPoint& globalPos);

protected:
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Places the header above the viewport and sets the scroll bar ranges.
    void UpdateGeometries();
    // Gives the columns the widths the list asked for, widened where the font needs more for
    // Size, Modified and Attrib. (the room is taken from File and Folder).
    void ApplyColumnWidths();
    // The width that the widest text of a column needs in the grid's font.
    int FittingWidth(int position) const;
    void UpdateScrollBars();
    QStyleOptionViewItem ItemOption() const;
    // Applies a click or a cursor move to record `r` with the given modifiers.
    void SelectAt(int64_t r, Qt::KeyboardModifiers mods, bool byKey);
    // Typing moves the current row to the next one whose cell in the current column starts
    // with the typed text.
    void KeyboardSearch(const QString& text);

    FoundListModel* model_;
    QHeaderView* header_;
    QStyledItemDelegate* delegate_;
    int rowHeight_ = 20;
    int askedWidths_[FoundListModel::kColumns] = {}; // by position, as the list set them
    int64_t current_ = -1;
    bool currentSet_ = false; // a row was made current since the list came
    int currentColumn_ = 0;
    int64_t anchor_ = -1;
    // Where a press on a selected row began: moving from there drags the selected rows out
    // (a click without moving selects the row alone).
    QPoint dragFrom_;
    bool dragPending_ = false;
    // The merged text-line rows: only those on screen (record, first model column).
    std::vector<std::pair<int64_t, int>> merged_;
    QString typed_;
    QElapsedTimer typedAt_;
    bool inGeometries_ = false;
    class SmallProgress* mini_ = nullptr;
    bool busy_ = false;
};

} // namespace skr

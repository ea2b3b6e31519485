// The "Found Files" grid: a table view over FoundListModel with uniform 20-pixel rows. Clicks
// and keys change the row selection kept by the found list (click, Ctrl-click, Shift-click,
// Shift with the arrow and page keys, Ctrl+Space, Ctrl+A); the view only draws it. It is the
// core's result grid (row 0 is the header, grid row r shows record r - 1).
#pragma once

#include "results/ResultGrid.h"
#include "ui/FoundListModel.h"

#include <QTableView>

namespace skr {

class ResultGridView : public QTableView, public IResultGrid {
    Q_OBJECT
public:
    explicit ResultGridView(QWidget* parent = nullptr);
    FoundListModel* Model() const { return model_; }
    ThdlFileList* List() const { return model_->List(); }

    // IResultGrid.
    void SetRowCount(int64_t rows) override;
    int64_t RowCount() const override;
    int64_t CurrentRow() const override;
    int64_t TopRow() const override;
    int64_t VisibleRows() const override;
    void Repaint() override;
    void MergeRow(int64_t row, int fromColumn) override;
    void SelectionChanged() override;
    int ColumnsWidth() const override;
    void SetColumnWidth(int column, int pixels) override;
    void ArrangeForKind(int listKind) override;
    void SetBusy(bool busy) override;
    void SetProgressBar(int percent) override;
    void OpenMiniProgress(const std::string& caption, std::function<void()> cancel) override;
    void MiniProgressCount(int64_t count) override;
    void CloseMiniProgress() override;

    // The page's parts of the grid interface.
    std::function<void(int listKind)> OnArrange;
    std::function<void(int percent)> OnProgressBar;

    // Merges the text-line rows that are visible now (text search lists).
    void MergeVisibleTextRows();
    class TfrmProgMini* MiniProgress() const {
        return mini_;
    }
    // The record index of the current row, or -1.
    int64_t CurrentRecord() const;

Q_SIGNALS:
    // The selection changed by mouse or keyboard (the page updates its count).
    void SelectionEdited();
    void RowActivated(int64_t record);
    void ContextMenuAsked(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // Applies a click or a cursor move to record `r` with the given modifiers.
    void SelectAt(int64_t r, Qt::KeyboardModifiers mods, bool byKey);
    FoundListModel* model_;
    int64_t anchor_ = -1;
    class TfrmProgMini* mini_ = nullptr;
    bool busy_ = false;
};

} // namespace skr

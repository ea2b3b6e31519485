/*
 * Draws the found list and turns mouse and keyboard input into changes of the selection that the
 * list keeps. Clicks, drags and cursor keys first move Qt's current index, then SelectAt applies
 * the modifiers to the list, repaints and emits SelectionEdited. Mouse and keys share anchor_, the
 * record from which Shift extends a range. Two numberings meet here: model rows and records count
 * from 0, grid rows from 1 with the header as 0.
 */
#include "ui/ResultGridView.h"

#include "results/TfrmProgMini.h"
#include "ui/QtCoreUi.h"

#include <QApplication>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace skr {

ResultGridView::ResultGridView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("grid"));
    model_ = new FoundListModel(this);
    setModel(model_);
    // The view draws the selection that the list keeps; it has none of its own.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Rows of one fixed height are what the division in VisibleRows() relies on.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setMinimumSectionSize(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setFocusPolicy(Qt::StrongFocus);
}

// The anchor is a record index and means nothing once the rows have changed, so the next
// Shift-click starts a new selection.
void ResultGridView::SetRowCount(int64_t) {
    // The rows come from the list; a new count is a reset of the model.
    anchor_ = -1;
    model_->Reset();
}

// Counts the header too: 10 records give 11.
int64_t ResultGridView::RowCount() const {
    return model_->rowCount() + 1;
}

// 0, the header's number, stands for no current row; CurrentRecord() returns -1 then.
int64_t ResultGridView::CurrentRow() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 0;
}

int64_t ResultGridView::CurrentRecord() const {
    QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// rowAt() gives -1 when no row lies at the top edge, as in an empty grid; that becomes 0.
int64_t ResultGridView::TopRow() const {
    int r = rowAt(0);
    return r < 0 ? 0 : r + 1;
}

// Adds one for a row cut off at the bottom: 410 pixels with 20-pixel rows give 21.
int64_t ResultGridView::VisibleRows() const {
    int h = verticalHeader()->defaultSectionSize();
    return h > 0 ? viewport()->height() / h + 1 : 0;
}

void ResultGridView::Repaint() {
    viewport()->update();
}

void ResultGridView::MergeRow(int64_t row, int fromColumn) {
    // Grid columns 2..6 are the model's 0..4.
    int first = std::max(0, fromColumn - 2);
    // The header row is refused, and a row that already has a span is left alone. Grid column 3
    // gives first = 1 and a span of 4, up to the last column.
    if (row >= 1 && columnSpan(static_cast<int>(row - 1), first) == 1)
        setSpan(static_cast<int>(row - 1), first, 1, FoundListModel::kColumns - first);
}

void ResultGridView::SelectionChanged() {
    viewport()->update();
}

int ResultGridView::ColumnsWidth() const {
    // The client width already leaves out a vertical scroll bar that is shown.
    return viewport()->width();
}

void ResultGridView::SetColumnWidth(int column, int pixels) {
    if (column >= 2 && column <= 6) setColumnWidth(column - 2, pixels);
}

void ResultGridView::ArrangeForKind(int listKind) {
    if (OnArrange) OnArrange(listKind);
}

void ResultGridView::SetBusy(bool busy) {
    // Qt stacks override cursors, so a repeated SetBusy(true) must not push a second one that a
    // single SetBusy(false) would leave behind.
    if (busy == busy_) return;
    busy_ = busy;
    QWidget* w = window();
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        w->setEnabled(false);
    } else {
        // The window is enabled before setFocus(), because a disabled widget cannot take the
        // focus.
        w->setEnabled(true);
        QApplication::restoreOverrideCursor();
        w->activateWindow();
        setFocus();
    }
}

void ResultGridView::SetProgressBar(int percent) {
    if (OnProgressBar) OnProgressBar(percent);
}

void ResultGridView::OpenMiniProgress(const std::string& caption, std::function<void()> cancel) {
    // Deletes a window left from an earlier call, whose pointer would otherwise be overwritten.
    CloseMiniProgress();
    // A window of its own: it stays usable while the main window is disabled.
    mini_ = new TfrmProgMini(Q(caption), std::move(cancel));
    QWidget* w = window();
    mini_->move(w->geometry().center() - mini_->rect().center());
    mini_->show();
    // Lets the new window appear before the caller goes on; handlers of other waiting events may
    // run here too.
    QCoreApplication::processEvents();
}

void ResultGridView::MiniProgressCount(int64_t count) {
    if (mini_) mini_->SetCount(count);
}

void ResultGridView::CloseMiniProgress() {
    if (!mini_) return;
    mini_->close();
    delete mini_;
    mini_ = nullptr;
}

void ResultGridView::MergeVisibleTextRows() {
    ThdlFileList* l = List();
    // Other kinds of list have no merged text lines and keep their spans untouched.
    if (!l || l->ListKind() != 3) return;
    // Spans are kept only for the rows on screen.
    clearSpans();
    l->MergeTextRows();
}

// With the anchor at 4, Shift and record 9 select 4 to 9 and drop the rest; Ctrl+Shift keeps the
// rest. The anchor stays put, so the next Shift-click extends from 4 again, and SelectRange may
// get its larger bound first. Shift without an anchor acts like a plain click.
void ResultGridView::SelectAt(int64_t r, Qt::KeyboardModifiers mods, bool byKey) {
    ThdlFileList* l = List();
    if (!l || r < 0) return;
    bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    if (shift && anchor_ >= 0) {
        if (!ctrl) l->ClearSelection();
        l->SelectRange(anchor_, r, true);
    } else if (ctrl) {
        // Ctrl-click toggles the row; Ctrl with a cursor key only moves the cursor.
        if (!byKey) l->Select(r, !l->IsSelected(r));
        anchor_ = r;
    } else {
        l->ClearSelection();
        l->Select(r, true);
        anchor_ = r;
    }
    Repaint();
    Q_EMIT SelectionEdited();
}

void ResultGridView::mousePressEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    // Only clicks outside the cells go to the base class; on a cell the code below does all the
    // work.
    if (!i.isValid()) {
        QTableView::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    // A plain right click selects its row only when that row is not selected yet, so a selection
    // of several rows survives the opening of the context menu.
    if (e->button() == Qt::LeftButton)
        SelectAt(i.row(), e->modifiers(), false);
    else if (e->button() == Qt::RightButton && List() && !List()->IsSelected(i.row()) &&
             !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        SelectAt(i.row(), Qt::NoModifier, false);
}

void ResultGridView::mouseMoveEvent(QMouseEvent* e) {
    // Dragging with the left button extends the selection from the anchor.
    if (!(e->buttons() & Qt::LeftButton) || anchor_ < 0) return;
    QModelIndex i = indexAt(e->position().toPoint());
    // Movement within the current row is ignored, so the range is rebuilt only when the drag
    // reaches another row.
    if (!i.isValid() || i.row() == currentIndex().row()) return;
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    // The added Shift leads SelectAt to its range branch: press on 3 and drag to 6 selects 3 to 6,
    // and going back to 5 shrinks it to 3 to 5 unless Ctrl is held.
    SelectAt(i.row(), e->modifiers() | Qt::ShiftModifier, false);
}

void ResultGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    QModelIndex i = indexAt(e->position().toPoint());
    if (i.isValid() && e->button() == Qt::LeftButton) Q_EMIT RowActivated(i.row());
}

void ResultGridView::keyPressEvent(QKeyEvent* e) {
    ThdlFileList* l = List();
    if (!l) {
        QTableView::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier) {
        l->SelectRange(0, l->RecordCount() - 1, true);
        Repaint();
        Q_EMIT SelectionEdited();
        return;
    }
    // Space adds the current record to the selection, Ctrl+Space toggles it; both make it the new
    // anchor.
    if (e->key() == Qt::Key_Space && CurrentRecord() >= 0) {
        int64_t r = CurrentRecord();
        l->Select(r, (e->modifiers() & Qt::ControlModifier) ? !l->IsSelected(r) : true);
        anchor_ = r;
        Repaint();
        Q_EMIT SelectionEdited();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && CurrentRecord() >= 0) {
        Q_EMIT RowActivated(CurrentRecord());
        return;
    }
    static const int nav[] = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_PageUp,
                              Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    bool isNav = std::find(std::begin(nav), std::end(nav), e->key()) != std::end(nav);
    if (!isNav) {
        QTableView::keyPressEvent(e);
        return;
    }
    int64_t before = CurrentRecord();
    QModelIndex to;
    int rows = model_->rowCount();
    if (rows == 0) return;
    // With no current row, -1 makes Down land on row 0, and Up is clamped to 0 as well.
    int cur = before < 0 ? -1 : static_cast<int>(before);
    // Takes off the partly visible row that VisibleRows() adds, so 410 pixels page by 20 rows; a
    // very low view still moves by one.
    int page = std::max<int>(1, static_cast<int>(VisibleRows()) - 1);
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    switch (e->key()) {
    case Qt::Key_Up:
        cur = std::max(0, cur - 1);
        break;
    case Qt::Key_Down:
        cur = std::min(rows - 1, cur + 1);
        break;
    case Qt::Key_PageUp:
        cur = std::max(0, cur - page);
        break;
    case Qt::Key_PageDown:
        cur = std::min(rows - 1, std::max(0, cur) + page);
        break;
    case Qt::Key_Home:
        cur = 0;
        break;
    case Qt::Key_End:
        cur = rows - 1;
        break;
    }
    to = model_->index(cur, col);
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
    scrollTo(to);
    // At either end of the list the cursor stays where it is, and the selection is then left
    // alone.
    if (cur != before) SelectAt(cur, e->modifiers(), true);
}

void ResultGridView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    if (ThdlFileList* l = List()) l->FitColumns();
}

void ResultGridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Runs after the base class has scrolled, so that the rows are looked up at their new
    // position. Sideways scrolling brings no new rows into view.
    if (dy != 0) MergeVisibleTextRows();
}

void ResultGridView::contextMenuEvent(QContextMenuEvent* e) {
    Q_EMIT ContextMenuAsked(e->globalPos());
}

} // namespace skr

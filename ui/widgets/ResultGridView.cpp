/*
 * Shows the result list as a table that draws only the rows on screen, so its cost does not grow
 * with the list. Cell contents come from the model, column positions from a header placed above
 * the viewport, and the top row from the vertical scroll bar, which counts rows. Records count
 * from 0, with -1 for none; grid rows are one higher, as row 0 is the header. Mouse and keyboard
 * first move the cursor through SetCurrent and then change the list's selection through SelectAt.
 * A reset of the model clears the cursor, the anchor and the merged rows.
 */
#include "ui/widgets/ResultGridView.h"

#include "base/DateTime.h"
#include "base/NumberTexts.h"
#include "results/CellTexts.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/SmallProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QUrl>

#include <algorithm>

namespace skr {

ResultGridView::ResultGridView(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("grid"));
    model_ = new FoundListModel(this);
    delegate_ = new QStyledItemDelegate(this);
    header_ = new QHeaderView(Qt::Horizontal, this);
    header_->setModel(model_);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setStretchLastSection(false);
    header_->setFocusPolicy(Qt::NoFocus);
    // The column the list is sorted by shows Qt's indicator (none until a sort).
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(-1, Qt::AscendingOrder);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);

    connect(header_, &QHeaderView::sectionResized, this, [this] {
        UpdateScrollBars();
        viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { UpdateGeometries(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // These are all record numbers of the old contents and mean nothing after a reset.
        current_ = -1;
        currentSet_ = false;
        anchor_ = -1;
        merged_.clear();
        verticalScrollBar()->setValue(0);
        UpdateScrollBars();
        viewport()->update();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { viewport()->update(); });
    UpdateGeometries();
}

// Grid rows and records ------------------------------------------------------------------------

int64_t ResultGridView::Records() const {
    // Taken from the model, not the list, so the count is 0 without a list and never exceeds what
    // Qt's int rows can hold.
    return model_->rowCount();
}

void ResultGridView::SetRowCount(int64_t) {
    // The rows come from the list; a new count is a reset of the model.
    model_->Reset();
}

int64_t ResultGridView::RowCount() const {
    return Records() + 1;
}

int64_t ResultGridView::CurrentRecord() const {
    // Checked against the present count, so a cursor left past the end of the list reads as none.
    return current_ >= 0 && current_ < Records() ? current_ : -1;
}

int64_t ResultGridView::CurrentRow() const {
    return CurrentRecord() + 1;
}

int64_t ResultGridView::TopRecord() const {
    return Records() > 0 ? verticalScrollBar()->value() : -1;
}

int64_t ResultGridView::TopRow() const {
    return TopRecord() + 1;
}

int64_t ResultGridView::VisibleRows() const {
    // Counts one row more than fit whole, for the one cut off at the bottom: a height of 305 with
    // rows of 20 gives 15 + 1 = 16. Callers have to limit it to the records there are.
    return viewport()->height() / rowHeight_ + 1;
}

void ResultGridView::SetRowHeight(int pixels) {
    // Heights are divided by this value in several places, so it must not be 0.
    rowHeight_ = std::max(1, pixels);
    UpdateScrollBars();
    viewport()->update();
}

void ResultGridView::Repaint() {
    viewport()->update();
}

void ResultGridView::SelectionChanged() {
    viewport()->update();
}

// Merged text-line rows ------------------------------------------------------------------------

void ResultGridView::MergeRow(int64_t row, int fromColumn) {
    // The model's columns are the grid columns by position.
    int first = std::clamp(ColumnPosition(fromColumn), 0, FoundListModel::kColumns - 1);
    // Takes a grid row, so record 0 is row 1, and the header row 0 is refused. A record that is
    // already merged keeps its first column.
    if (row >= 1 && MergedFrom(row - 1) < 0) merged_.emplace_back(row - 1, first);
    viewport()->update();
}

void ResultGridView::UnmergeAll() {
    merged_.clear();
    viewport()->update();
}

// Searches from the start on every call, which is fast enough because MergeVisibleTextRows empties
// the list before each refill.
int ResultGridView::MergedFrom(int64_t r) const {
    for (const auto& [record, column] : merged_)
        if (record == r) return column;
    return -1;
}

void ResultGridView::MergeVisibleTextRows() {
    ResultList* l = List();
    if (!l || l->Kind() != ListKind::Text) return;
    // Merges are kept only for the rows on screen.
    merged_.clear();
    l->MergeTextRows();
}

// Columns --------------------------------------------------------------------------------------

int ResultGridView::ColumnsWidth() const {
    // The client width already leaves out a vertical scroll bar that is shown.
    return viewport()->width();
}

void ResultGridView::SetColumnWidth(int column, int pixels) {
    if (!IsResultColumn(column)) return;
    // The asked width is kept apart from the shown one, so that each new layout starts from what
    // was asked and not from widths already reduced.
    askedWidths_[ColumnPosition(column)] = pixels;
    ApplyColumnWidths();
}

int ResultGridView::FittingWidth(int position) const {
    // The longest texts of a column: its header (with the sort indicator) and, for the columns
    // of fixed form, samples of their widest cells.
    QStringList texts{model_->headerData(position, Qt::Horizontal, Qt::DisplayRole).toString()};
    if (position == FoundListModel::kSize)
        texts << Q(CountText(9'999'999'999)) << Q(SizeText(10'239)) << Q(SizeText(1'073'741'823));
    else if (position == FoundListModel::kModified)
        texts << Q(ModifiedText(EncodeDate(2028, 12, 28) + EncodeTime(23, 58, 58)));
    else if (position == FoundListModel::kAttrib)
        texts << Q(AttributesText(0xFFFF));
    QFontMetrics fm(font());
    int widest = 0;
    for (const QString& t : texts) widest = std::max(widest, fm.horizontalAdvance(t));
    // The room a style leaves beside a cell's text, on both sides.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int indicator = style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    return widest + margins + indicator + 4;
}

// Turns the asked widths into shown ones and resizes only the sections that differ. Each resize
// makes the header report back, which updates the scroll bars and repaints.
void ResultGridView::ApplyColumnWidths() {
    int widths[FoundListModel::kColumns];
    std::copy(std::begin(askedWidths_), std::end(askedWidths_), widths);
    // Size, Modified and Attrib. get what their texts need; File and Folder give it up in
    // proportion to their widths, down to what their headers need.
    int missing = 0;
    for (int c : {FoundListModel::kSize, FoundListModel::kModified, FoundListModel::kAttrib}) {
        int need = FittingWidth(c);
        if (widths[c] < need) {
            missing += need - widths[c];
            widths[c] = need;
        }
    }
    const int file = FoundListModel::kFile, folder = FoundListModel::kFolder;
    // What File and Folder can lose before their headers no longer fit; a column already narrower
    // than that gives nothing.
    int spare[] = {std::max(0, widths[file] - FittingWidth(file)),
                   std::max(0, widths[folder] - FittingWidth(folder))};
    int total = spare[0] + spare[1];
    if (missing > 0 && total > 0) {
        // With 60 missing and spares of 100 and 200, File gives 60 * 100 / 300 = 20 and Folder the
        // other 40. If more is missing than both can spare, they give all of it and the columns
        // grow wider by the rest. The product is formed in 64 bits so that it cannot overflow.
        int fromFile = static_cast<int>(int64_t(std::min(missing, total)) * spare[0] / total);
        // Taken as the remainder, so that rounding loses no pixel.
        int fromFolder = std::min(missing, total) - fromFile;
        widths[file] -= fromFile;
        widths[folder] -= fromFolder;
    }
    for (int c = 0; c < FoundListModel::kColumns; ++c)
        if (header_->sectionSize(c) != widths[c]) header_->resizeSection(c, widths[c]);
}

void ResultGridView::changeEvent(QEvent* e) {
    QAbstractScrollArea::changeEvent(e);
    // A larger font needs wider columns and a higher header.
    if (e->type() == QEvent::FontChange) {
        header_->setFont(font());
        UpdateGeometries();
        ApplyColumnWidths();
    }
}

int ResultGridView::ColumnAt(int x) const {
    return header_->logicalIndexAt(x);
}

// The covered columns of a merged row count as the column where the merge starts: with a merge
// from 1, a point over column 3 gives 1. Past the last column the result is -1.
int ResultGridView::CellColumnAt(int64_t r, int x) const {
    int c = ColumnAt(x), from = MergedFrom(r);
    return from >= 0 && c > from ? from : c;
}

// Geometry -------------------------------------------------------------------------------------

void ResultGridView::UpdateGeometries() {
    // Setting the margins and moving the header can resize the viewport or make the header report
    // new geometry, which would lead back here.
    if (inGeometries_) return;
    inGeometries_ = true;
    int h = header_->isHidden() ? 0 : header_->sizeHint().height();
    // The margin frees a strip above the viewport, and the header is laid into it.
    setViewportMargins(0, h, 0, 0);
    QRect vg = viewport()->geometry();
    header_->setGeometry(vg.left(), vg.top() - h, vg.width(), h);
    UpdateScrollBars();
    inGeometries_ = false;
}

void ResultGridView::UpdateScrollBars() {
    // The vertical bar counts rows: its last position shows the last row whole at the bottom.
    int rows = static_cast<int>(Records());
    int full = std::max(1, viewport()->height() / rowHeight_);
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(full);
    // With 100 rows and 15 that fit whole, the bar runs from 0 to 85, and at 85 the rows 85 to 99
    // are shown. A list that fits gets the range 0 to 0.
    v->setRange(0, std::max(0, rows - full));
    // The horizontal bar counts pixels of the columns.
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, header_->length() - viewport()->width()));
    // A changed range can move the bar's value, so the header is brought into line with it.
    header_->setOffset(h->value());
}

void ResultGridView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    UpdateGeometries();
    // The columns are fitted once the viewport has its new size; the merges follow, because
    // another number of rows may now be on screen.
    if (ResultList* l = List()) l->FitColumns();
    MergeVisibleTextRows();
}

void ResultGridView::scrollContentsBy(int dx, int dy) {
    // The header is a widget of its own and does not scroll with the viewport, so it has to be
    // moved along.
    if (dx != 0) header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
    if (dy != 0) MergeVisibleTextRows();
}

// The cell's place in viewport coordinates, which may lie outside the visible part. With record 10
// at the top and rows of 20, record 12 starts at y = 40. In a merged row every covered column
// gives the same rectangle, from the first merged column to the end of the last.
QRect ResultGridView::CellRect(int64_t r, int column) const {
    if (r < 0 || r >= Records() || column < 0 || column >= FoundListModel::kColumns) return {};
    int y = static_cast<int>((r - verticalScrollBar()->value()) * rowHeight_);
    int x = header_->sectionViewportPosition(column);
    int w = header_->sectionSize(column);
    int from = MergedFrom(r);
    if (from >= 0 && column >= from) {
        x = header_->sectionViewportPosition(from);
        // The header's length less its offset is where the last column ends in the viewport.
        w = header_->length() - header_->offset() - x;
    }
    return QRect(x, y, w, rowHeight_);
}

// The reverse of CellRect for rows: with record 10 at the top and rows of 20, y = 45 gives 10 + 2
// = 12. Points above the viewport, beside the columns or below the last record give -1. There is
// no check against the viewport's lower edge, so dragging below it reaches records further down.
int64_t ResultGridView::RecordAt(const QPoint& at) const {
    if (at.y() < 0 || at.x() < 0 || at.x() >= header_->length() - header_->offset()) return -1;
    int64_t r = verticalScrollBar()->value() + at.y() / rowHeight_;
    return r < Records() ? r : -1;
}

// Scrolls no further than needed. With 10 at the top and 15 whole rows, record 30 moves the top to
// 30 - 15 + 1 = 16, which puts it on the last whole row; a record above the top becomes the top.
void ResultGridView::ScrollTo(int64_t r) {
    if (r < 0 || r >= Records()) return;
    QScrollBar* v = verticalScrollBar();
    int full = std::max(1, viewport()->height() / rowHeight_);
    if (r < v->value())
        v->setValue(static_cast<int>(r));
    else if (r >= v->value() + full)
        v->setValue(static_cast<int>(r - full + 1));
    // The current cell's column comes into view as well, as far as it fits.
    if (MergedFrom(r) >= 0) return;
    QScrollBar* h = horizontalScrollBar();
    int x = header_->sectionPosition(currentColumn_), w = header_->sectionSize(currentColumn_);
    if (x < h->value())
        h->setValue(x);
    else if (x + w > h->value() + viewport()->width())
        h->setValue(std::min(x, x + w - viewport()->width()));
}

// Moves the cursor without touching the selection. A negative column keeps the present one, and a
// record out of range leaves no cursor.
void ResultGridView::SetCurrent(int64_t r, int column) {
    if (column >= 0) currentColumn_ = std::min<int>(column, FoundListModel::kColumns - 1);
    current_ = r >= 0 && r < Records() ? r : -1;
    // Tells focusInEvent that a cursor was set once, so that it does not choose the first row by
    // itself.
    currentSet_ = true;
    ScrollTo(current_);
    viewport()->update();
}

// Painting -------------------------------------------------------------------------------------

QStyleOptionViewItem ResultGridView::ItemOption() const {
    // As Qt's table view prepares its items.
    QStyleOptionViewItem o;
    o.initFrom(this);
    o.state &= ~QStyle::State_MouseOver;
    o.font = font();
    // Without the focus the cells are drawn as in an inactive window.
    if (!hasFocus()) o.state &= ~QStyle::State_Active;
    o.state &= ~QStyle::State_HasFocus;
    int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    o.decorationSize = QSize(icon, icon);
    o.decorationPosition = QStyleOptionViewItem::Left;
    o.decorationAlignment = Qt::AlignCenter;
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    o.textElideMode = Qt::ElideRight;
    o.showDecorationSelected = true;
    o.locale = locale();
    o.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    o.widget = this;
    if (o.state & QStyle::State_Enabled) o.palette.setCurrentColorGroup(QPalette::Normal);
    return o;
}

void ResultGridView::paintEvent(QPaintEvent* e) {
    int64_t rows = Records();
    // Without records there are no cells or lines to draw, and the viewport fills its own
    // background.
    if (rows == 0) return;
    QPainter p(viewport());
    const QStyleOptionViewItem base = ItemOption();
    const QColor lines = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this)));
    const QRect dirty = e->rect();
    const int64_t top = verticalScrollBar()->value();
    const int64_t end = std::min<int64_t>(rows, top + VisibleRows());
    const int right = header_->length() - header_->offset(); // past the last column
    const bool focus = hasFocus() || viewport()->hasFocus();
    for (int64_t r = top; r < end; ++r) {
        const int y = static_cast<int>((r - top) * rowHeight_);
        if (y > dirty.bottom() || y + rowHeight_ <= dirty.top()) continue;
        const int from = MergedFrom(r);
        for (int c = 0; c < FoundListModel::kColumns; ++c) {
            // In a merged row only the first merged cell is drawn; CellRect has already made it as
            // wide as the columns it covers.
            if (header_->isSectionHidden(c) || (from >= 0 && c > from)) continue;
            QRect cell = CellRect(r, c);
            if (cell.right() < dirty.left() || cell.left() > dirty.right()) continue;
            QStyleOptionViewItem o = base;
            // The last pixel column and row of a cell are its grid lines.
            o.rect = cell.adjusted(0, 0, -1, -1);
            if (focus && r == current_ &&
                (c == currentColumn_ || (from >= 0 && currentColumn_ >= from)))
                o.state |= QStyle::State_HasFocus;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &o, &p, this);
            delegate_->paint(&p, o, model_->index(static_cast<int>(r), c));
        }
        // Lines are drawn after the row's cells, on the pixels the cells left free.
        p.setPen(lines);
        p.drawLine(0, y + rowHeight_ - 1, right - 1, y + rowHeight_ - 1);
        for (int c = 0; c < FoundListModel::kColumns; ++c) {
            if (header_->isSectionHidden(c)) continue;
            // A merged row has no lines between the columns it covers.
            if (from >= 0 && c >= from && c < FoundListModel::kColumns - 1) continue;
            int x = header_->sectionViewportPosition(c) + header_->sectionSize(c) - 1;
            p.drawLine(x, y, x, y + rowHeight_ - 1);
        }
    }
}

void ResultGridView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    // Focus from the keyboard or a command puts the cursor on the first row of a list that had
    // none yet; the view stays where it is.
    if (!currentSet_ && CurrentRecord() < 0 && Records() > 0 &&
        e->reason() != Qt::MouseFocusReason) {
        current_ = 0;
        currentSet_ = true;
    }
    viewport()->update();
}

void ResultGridView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

bool ResultGridView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        int64_t r = RecordAt(help->pos());
        // Without a record the lookup finds no merge and gives the plain column; the test of r
        // below then leaves the tip empty.
        int c = CellColumnAt(r, help->pos().x());
        QString tip = r >= 0 && c >= 0
                          ? model_->index(static_cast<int>(r), c).data(Qt::ToolTipRole).toString()
                          : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(r, c));
        // Handled here in both cases, so the base class does not deal with the tooltip again.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// The page around the grid ---------------------------------------------------------------------

void ResultGridView::ArrangeForKind(ListKind listKind) {
    if (OnArrange) OnArrange(listKind);
}

void ResultGridView::SetBusy(bool busy) {
    // Override cursors are stacked by Qt, so a second call with the same state would push or pop
    // one too many.
    if (busy == busy_) return;
    busy_ = busy;
    QWidget* w = window();
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        w->setEnabled(false);
    } else {
        // The window must be enabled before setFocus, since a disabled widget cannot take the
        // focus, and disabling had taken it away.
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
    // At most one such window exists, and the one before is closed first.
    CloseMiniProgress();
    // A window of its own: it stays usable while the main window is disabled.
    mini_ = new SmallProgress(UiText(caption), std::move(cancel));
    QWidget* w = window();
    mini_->move(w->geometry().center() - mini_->rect().center());
    mini_->show();
    // Lets the new window appear now, even if the caller goes on working without returning to the
    // event loop.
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

// Mouse and keyboard ---------------------------------------------------------------------------

void ResultGridView::SelectAt(int64_t r, Qt::KeyboardModifiers mods, bool byKey) {
    ResultList* l = List();
    if (!l || r < 0) return;
    bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    // The anchor stays put, so each further Shift step starts from the same row: with anchor 5,
    // Shift on 9 selects 5 to 9, and then Shift on 7 leaves 5 to 7. With Ctrl as well, the rows
    // selected before are kept. Without an anchor, Shift counts as a plain click.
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

// Paths of the selected records in list order, or that of the cursor's record when nothing is
// selected. Records with an empty path are skipped, so the result can be empty or shorter than the
// selection.
QStringList ResultGridView::SelectedPaths() const {
    QStringList out;
    ResultList* l = List();
    if (!l) return out;
    auto add = [&](int64_t r) {
        std::string p = l->RecordPath(r);
        if (!p.empty()) out << Q(p);
    };
    if (l->SelectedCount() == 0) {
        add(CurrentRecord());
        return out;
    }
    // Next gives the first selected record from a position on and a negative number when there is
    // none, so unselected rows are not visited here.
    for (int64_t r = l->Selection().Next(0); r >= 0; r = l->Selection().Next(r + 1)) add(r);
    return out;
}

// Returns null when there is nothing to drag; otherwise the caller owns the object, and
// mouseMoveEvent passes it on to the QDrag.
QMimeData* ResultGridView::DragData() const {
    // File URLs, which file managers take as the files themselves.
    QList<QUrl> urls;
    for (const QString& p : SelectedPaths()) urls << QUrl::fromLocalFile(p);
    if (urls.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

void ResultGridView::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    QPoint at = e->position().toPoint();
    int64_t r = RecordAt(at);
    dragPending_ = false;
    if (r < 0) return;
    // The cursor moves before the selection, whichever button is pressed.
    SetCurrent(r, CellColumnAt(r, at.x()));
    if (e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && List() &&
        List()->IsSelected(r)) {
        // Perhaps the start of a drag of the selection: decided by the move or the release.
        dragPending_ = true;
        dragFrom_ = at;
        anchor_ = r;
    } else if (e->button() == Qt::LeftButton)
        SelectAt(r, e->modifiers(), false);
    else if (e->button() == Qt::RightButton && List() && !List()->IsSelected(r) &&
             !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        SelectAt(r, Qt::NoModifier, false);
}

void ResultGridView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || anchor_ < 0) return;
    QPoint at = e->position().toPoint();
    if (dragPending_) {
        // Small movements of the hand during a click must not start a drag.
        if ((at - dragFrom_).manhattanLength() < QApplication::startDragDistance()) return;
        // Cleared before the drag starts, so that a later release is not taken for a click that
        // reduces the selection to one row.
        dragPending_ = false;
        QMimeData* data = DragData();
        if (!data) return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        return;
    }
    // Dragging from an unselected row extends the selection from the anchor.
    int64_t r = RecordAt(at);
    // Movement within the same row changes nothing, so the selection is not built anew for each
    // mouse event.
    if (r < 0 || r == current_) return;
    SetCurrent(r, CellColumnAt(r, at.x()));
    // The added Shift leads SelectAt into its range branch, as the anchor was checked above.
    SelectAt(r, e->modifiers() | Qt::ShiftModifier, false);
}

void ResultGridView::mouseReleaseEvent(QMouseEvent* e) {
    // A click on a selected row that did not become a drag selects that row alone.
    if (dragPending_ && e->button() == Qt::LeftButton) {
        dragPending_ = false;
        int64_t r = RecordAt(e->position().toPoint());
        if (r >= 0) SelectAt(r, Qt::NoModifier, false);
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

void ResultGridView::mouseDoubleClickEvent(QMouseEvent* e) {
    int64_t r = RecordAt(e->position().toPoint());
    if (r >= 0 && e->button() == Qt::LeftButton) Q_EMIT RowActivated(r);
}

// Moves the cursor to the next record whose cell in the current column starts with the typed text,
// wrapping past the end. The selection is not changed.
void ResultGridView::KeyboardSearch(const QString& text) {
    int64_t rows = Records();
    if (rows == 0) return;
    // Keys typed in quick succession make one text; a new text starts below the current row,
    // and so does the same key pressed again.
    bool fresh = !typedAt_.isValid() || typedAt_.restart() > QApplication::keyboardInputInterval();
    if (!typedAt_.isValid()) typedAt_.start();
    typed_ = fresh ? text : typed_ + text;
    // "a" pressed twice quickly makes "aa", which is searched as "a" from the next row and so
    // steps through the matches. "a" then "b" makes "ab" and starts at the current row, which
    // keeps the cursor if that row still matches.
    bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
    QString find = sameKey ? QString(typed_.back()) : typed_;
    int64_t start = std::max<int64_t>(0, CurrentRecord());
    // The remainder wraps the start: on the last of 10 rows, (9 + 1) % 10 = 0.
    if ((fresh || sameKey) && CurrentRecord() >= 0) start = (start + 1) % rows;
    for (int64_t i = 0; i < rows; ++i) {
        int64_t r = (start + i) % rows;
        // Each step fetches a cell, so a text without a match reads the whole column once.
        QString cell = model_->index(static_cast<int>(r), currentColumn_).data().toString();
        if (cell.startsWith(find, Qt::CaseInsensitive)) {
            SetCurrent(r);
            return;
        }
    }
}

// Commands are handled first, then movement of the cursor, and printable keys that are left become
// a search. Events not used here are ignored, so that the parent widget can have them.
void ResultGridView::keyPressEvent(QKeyEvent* e) {
    ResultList* l = List();
    int64_t rows = Records();
    if (!l || rows == 0) {
        e->ignore();
        return;
    }
    if (e->key() == Qt::Key_A && e->modifiers() == Qt::ControlModifier) {
        l->SelectRange(0, l->RecordCount() - 1, true);
        Repaint();
        Q_EMIT SelectionEdited();
        return;
    }
    if (e->key() == Qt::Key_Space && CurrentRecord() >= 0) {
        int64_t r = CurrentRecord();
        // Space alone adds the row to the selection; with Ctrl it toggles it.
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
    if (e->matches(QKeySequence::Copy)) {
        // The paths of the selected rows, one to a line.
        QStringList paths = SelectedPaths();
        if (!paths.isEmpty())
            QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')) +
                                                  QLatin1Char('\n'));
        return;
    }
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // The cursor moves between the cells of its row.
        int c = currentColumn_ + (e->key() == Qt::Key_Left ? -1 : 1);
        // Without a cursor, the first row gets it.
        SetCurrent(std::max<int64_t>(0, CurrentRecord()),
                   std::clamp(c, 0, FoundListModel::kColumns - 1));
        return;
    }
    int64_t before = CurrentRecord();
    int64_t cur = before;
    // VisibleRows includes the row cut off at the bottom, so one less makes a page of whole rows.
    int64_t page = std::max<int64_t>(1, VisibleRows() - 1);
    switch (e->key()) {
    case Qt::Key_Up:
        // Without a cursor the number is -1: Up gives max(0, -2) = 0 and Down gives -1 + 1 = 0, so
        // both land on the first row.
        cur = std::max<int64_t>(0, cur - 1);
        break;
    case Qt::Key_Down:
        cur = std::min(rows - 1, cur + 1);
        break;
    case Qt::Key_PageUp:
        cur = std::max<int64_t>(0, cur - page);
        break;
    case Qt::Key_PageDown:
        // The -1 of a missing cursor is raised to 0 first, so that the step is a full page.
        cur = std::min(rows - 1, std::max<int64_t>(0, cur) + page);
        break;
    case Qt::Key_Home:
        cur = 0;
        break;
    case Qt::Key_End:
        cur = rows - 1;
        break;
    default: {
        QString text = e->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            KeyboardSearch(text);
            return;
        }
        e->ignore();
        return;
    }
    }
    SetCurrent(cur);
    // A key that cannot move further, such as Up on the first row, leaves the selection as it is.
    if (cur != before) SelectAt(cur, e->modifiers(), true);
}

void ResultGridView::contextMenuEvent(QContextMenuEvent* e) {
    Q_EMIT ContextMenuAsked(e->globalPos());
}

} // namespace skr

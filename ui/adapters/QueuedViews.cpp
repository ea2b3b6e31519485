/*
 * Forwards view calls from a run to the real widgets on the user-interface thread, in two ways.
 * Main-window calls and grid questions block the caller until they have run, while grid changes
 * and dialog calls are posted and return at once. Both ways go through the same queue, so calls
 * from one thread keep their order across these adapters. The raw view pointers are used only
 * after the QPointer beside them has been found set.
 */
#include "ui/adapters/QueuedViews.h"

#include "ui/adapters/QtCoreUi.h"

namespace skr {

// `window` stands for the lifetime of both interfaces: once it is destroyed, neither pointer is
// used again.
QueuedMainView::QueuedMainView(QObject* window, IMainView* view, IDupStatsView* stats)
    : window_(window), view_(view), stats_(stats) {}

// Capturing by reference is enough because CallOnUi returns only after the lambda has run. The
// window is tested inside it, on the thread that destroys widgets, so it cannot vanish between
// test and call. As the caller waits, it must not hold a lock that the user-interface thread may
// need.
void QueuedMainView::Call(const std::function<void()>& fn) {
    CallOnUi([&] {
        if (window_) fn();
    });
}

void QueuedMainView::ShowMainWindow() {
    Call([&] { view_->ShowMainWindow(); });
}
void QueuedMainView::HideMainWindow() {
    Call([&] { view_->HideMainWindow(); });
}
void QueuedMainView::HideFoundTab() {
    Call([&] { view_->HideFoundTab(); });
}
void QueuedMainView::ShowFoundPage() {
    Call([&] { view_->ShowFoundPage(); });
}
void QueuedMainView::SetFoundLabel(const std::string& text) {
    Call([&] { view_->SetFoundLabel(text); });
}
void QueuedMainView::SetSizeLabel(const std::string& text) {
    Call([&] { view_->SetSizeLabel(text); });
}
void QueuedMainView::SetDeletedLabel(const std::string& text) {
    Call([&] { view_->SetDeletedLabel(text); });
}
void QueuedMainView::SetDeletedSizeLabel(const std::string& text) {
    Call([&] { view_->SetDeletedSizeLabel(text); });
}
void QueuedMainView::SetSelectedLabel(const std::string& text) {
    Call([&] { view_->SetSelectedLabel(text); });
}
void QueuedMainView::SetFoundTextLabel(const std::string& text) {
    Call([&] { view_->SetFoundTextLabel(text); });
}
void QueuedMainView::SetStatus(int panel, const std::string& text) {
    Call([&] { view_->SetStatus(panel, text); });
}
// The three duplicate labels go through stats_ instead of view_, under the same window test.
void QueuedMainView::SetDupFilesLabel(const std::string& text) {
    Call([&] { stats_->SetDupFilesLabel(text); });
}
void QueuedMainView::SetDupGroupsLabel(const std::string& text) {
    Call([&] { stats_->SetDupGroupsLabel(text); });
}
void QueuedMainView::SetDupSizeLabel(const std::string& text) {
    Call([&] { stats_->SetDupSizeLabel(text); });
}

QueuedResultGrid::QueuedResultGrid(QObject* widget, IResultGrid* grid)
    : widget_(widget), grid_(grid) {}

// Captures copies of the members, not `this`, so a task still queued stays valid after this
// adapter is gone.
void QueuedResultGrid::Post(std::function<void(IResultGrid&)> fn) {
    PostToUi([widget = widget_, grid = grid_, fn = std::move(fn)] {
        if (widget) fn(*grid);
    });
}

// Calls the getter through a member pointer, so the real grid's override answers. The question
// queues behind changes posted earlier from the same thread: after SetRowCount(500), RowCount() is
// asked of a grid that has already handled the 500. If the widget is gone, `value` keeps its
// initial 0.
template <class T> T QueuedResultGrid::Ask(T (IResultGrid::*get)() const) const {
    T value{};
    CallOnUi([&] {
        if (widget_) value = (grid_->*get)();
    });
    return value;
}

// These lambdas may run after the method has returned, so they capture by value; a reference to a
// parameter would dangle.
void QueuedResultGrid::SetRowCount(int64_t rows) {
    Post([=](IResultGrid& g) { g.SetRowCount(rows); });
}
int64_t QueuedResultGrid::RowCount() const {
    return Ask(&IResultGrid::RowCount);
}
int64_t QueuedResultGrid::CurrentRow() const {
    return Ask(&IResultGrid::CurrentRow);
}
int64_t QueuedResultGrid::TopRow() const {
    return Ask(&IResultGrid::TopRow);
}
int64_t QueuedResultGrid::VisibleRows() const {
    return Ask(&IResultGrid::VisibleRows);
}
void QueuedResultGrid::Repaint() {
    Post([](IResultGrid& g) { g.Repaint(); });
}
void QueuedResultGrid::MergeRow(int64_t row, int fromColumn) {
    Post([=](IResultGrid& g) { g.MergeRow(row, fromColumn); });
}
void QueuedResultGrid::UnmergeAll() {
    Post([](IResultGrid& g) { g.UnmergeAll(); });
}
void QueuedResultGrid::SelectionChanged() {
    Post([](IResultGrid& g) { g.SelectionChanged(); });
}
int QueuedResultGrid::ColumnsWidth() const {
    return Ask(&IResultGrid::ColumnsWidth);
}
void QueuedResultGrid::SetColumnWidth(int column, int pixels) {
    Post([=](IResultGrid& g) { g.SetColumnWidth(column, pixels); });
}
void QueuedResultGrid::ArrangeForKind(ListKind listKind) {
    Post([=](IResultGrid& g) { g.ArrangeForKind(listKind); });
}
void QueuedResultGrid::SetBusy(bool busy) {
    Post([=](IResultGrid& g) { g.SetBusy(busy); });
}
void QueuedResultGrid::SetProgressBar(int percent) {
    Post([=](IResultGrid& g) { g.SetProgressBar(percent); });
}
// [=] copies the string behind the `caption` reference, not the reference itself. `cancel` is
// passed on unwrapped, so it runs on whichever thread the grid calls it from.
void QueuedResultGrid::OpenMiniProgress(const std::string& caption, std::function<void()> cancel) {
    Post([=](IResultGrid& g) { g.OpenMiniProgress(caption, cancel); });
}
void QueuedResultGrid::MiniProgressCount(int64_t count) {
    Post([=](IResultGrid& g) { g.MiniProgressCount(count); });
}
void QueuedResultGrid::CloseMiniProgress() {
    Post([](IResultGrid& g) { g.CloseMiniProgress(); });
}

QueuedDialogView::QueuedDialogView(QObject* dialog, IDialogView* view)
    : dialog_(dialog), view_(view) {}

void QueuedDialogView::Post(std::function<void(IDialogView&)> fn) {
    PostToUi([dialog = dialog_, view = view_, fn = std::move(fn)] {
        if (dialog) fn(*view);
    });
}

void QueuedDialogView::SetBusy(bool busy) {
    Post([=](IDialogView& v) { v.SetBusy(busy); });
}
void QueuedDialogView::SetStatus(const std::string& text) {
    Post([=](IDialogView& v) { v.SetStatus(text); });
}
// Calls are not merged: SetProgress(10) followed by SetProgress(11) reaches the dialog as two
// tasks, in that order.
void QueuedDialogView::SetProgress(int percent) {
    Post([=](IDialogView& v) { v.SetProgress(percent); });
}
void QueuedDialogView::SetDoneCount(int64_t count) {
    Post([=](IDialogView& v) { v.SetDoneCount(count); });
}
void QueuedDialogView::SetNotDoneCount(int64_t count) {
    Post([=](IDialogView& v) { v.SetNotDoneCount(count); });
}
void QueuedDialogView::FocusInput() {
    Post([](IDialogView& v) { v.FocusInput(); });
}
// Status texts and counts posted before this reach the dialog first; whatever runs after its
// destruction is dropped by the test in Post.
void QueuedDialogView::CloseDialog() {
    Post([](IDialogView& v) { v.CloseDialog(); });
}

// frame_ carries the calls common to all dialogs and this class posts its own. Both use one queue,
// so a SetStatus followed by SetCounters arrives in that order.
QueuedReplaceView::QueuedReplaceView(QObject* dialog, IReplaceView* view)
    : frame_(dialog, view), dialog_(dialog), view_(view) {}

void QueuedReplaceView::Post(std::function<void(IReplaceView&)> fn) {
    PostToUi([dialog = dialog_, view = view_, fn = std::move(fn)] {
        if (dialog) fn(*view);
    });
}

void QueuedReplaceView::SetCounters(int64_t replaced, int64_t gained, int64_t skipped) {
    Post([=](IReplaceView& v) { v.SetCounters(replaced, gained, skipped); });
}
void QueuedReplaceView::AddSkipped(const std::string& path, const std::string& reason) {
    Post([=](IReplaceView& v) { v.AddSkipped(path, reason); });
}

} // namespace skr

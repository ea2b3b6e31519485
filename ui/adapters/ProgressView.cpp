/*
 * Carries the reports of a running search to the progress window. Open and Close wait until the
 * user-interface thread has carried them out, while the Show and Set methods go through WithWindow
 * and lapse when there is no window. Found files take another path: AddFoundFile collects rows
 * under foundMutex_, and a single posted FlushFound hands over the whole batch. The atomic flags
 * open_ and gridFull_ can be read without that lock.
 */
#include "ui/adapters/ProgressView.h"

#include "base/NumberTexts.h"
#include "results/CellTexts.h"
#include "settings/SearchContext.h"
#include "ui/adapters/QtCoreUi.h"

#include <QGuiApplication>
#include <QScreen>

namespace skr {

ProgressView::ProgressView() = default;

ProgressView::~ProgressView() {
    open_ = false;
    // Deleting the window emits destroyed, whose handler would otherwise call OnClosed while this
    // object is being torn down.
    OnClosed = nullptr;
    OnMainWindow = nullptr;
    delete window_;
}

void ProgressView::WithWindow(std::function<void(ProgressWindow*)> fn) {
    // Queued in the order of the calls; the run goes on meanwhile.
    PostToUi([this, fn = std::move(fn)] {
        // Tested when the call runs, as the window may have gone since it was posted.
        if (window_) fn(window_);
    });
}

void ProgressView::Open(ListKind kind) {
    if (!OnUiThread()) {
        CallOnUi([&] { Open(kind); });
        return;
    }
    // At most one progress window.
    if (window_) window_->Release();
    {
        // Rows of an earlier search must not show up in the new window. flushPosted_ is left
        // alone, because a flush already posted still runs and clears it.
        std::lock_guard<std::mutex> lock(foundMutex_);
        pending_.clear();
        accepted_ = 0;
        gridFull_ = false;
    }
    auto* w =
        new ProgressWindow(kind, Options().ShowProgress != 0, Options().ShowFoundInProgress != 0);
    w->OnMainWindow = OnMainWindow;
    w->MinimizeToTray = MinimizeToTray;
    // The old window may be destroyed after window_ already points to its successor, so the
    // handler compares before it clears anything.
    connect(w, &QObject::destroyed, this, [this, w] {
        if (window_ != w) return; // a newer window has taken its place
        window_ = nullptr;
        open_ = false;
        if (OnClosed) OnClosed();
    });
    window_ = w;
    if (QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->show();
    open_ = true;
}

void ProgressView::Close() {
    if (!OnUiThread()) {
        CallOnUi([this] { Close(); });
        return;
    }
    // Stops AddFoundFile from taking rows; window_ itself is cleared by the destroyed handler set
    // in Open().
    open_ = false;
    if (window_) window_->Release();
}

void ProgressView::ShowFound(uint64_t count) {
    WithWindow([=](ProgressWindow* w) { w->ShowFound(count); });
}
void ProgressView::ShowFoundText(uint64_t count) {
    WithWindow([=](ProgressWindow* w) { w->ShowFoundText(count); });
}
void ProgressView::ShowSearchedDirs(uint64_t count) {
    WithWindow([=](ProgressWindow* w) { w->ShowSearchedDirs(count); });
}
void ProgressView::ShowProgress(int percent) {
    WithWindow([=](ProgressWindow* w) { w->ShowProgress(percent); });
}
void ProgressView::ShowState(const std::string& text) {
    // The lambda holds a translated copy, since the caller's string may be gone when it runs.
    WithWindow([t = UiText(text)](ProgressWindow* w) { w->ShowState(t); });
}
void ProgressView::ShowInfo(const std::string& text) {
    WithWindow([t = UiText(text)](ProgressWindow* w) { w->ShowInfo(t); });
}
void ProgressView::ShowFileProgress(int position) {
    WithWindow([=](ProgressWindow* w) { w->ShowFileProgress(position); });
}
void ProgressView::ShowCompareSize(Msg caption, int64_t size) {
    QString t = Q(FileSizeCaption(S(UiText(static_cast<int>(caption))), size));
    WithWindow([t](ProgressWindow* w) { w->ShowCompareSize(t); });
}
void ProgressView::ShowSearchText(const std::string& text) {
    WithWindow([t = Q(text)](ProgressWindow* w) { w->ShowSearchText(t); });
}
void ProgressView::SetStopVisible(bool on) {
    WithWindow([=](ProgressWindow* w) { w->SetStopVisible(on); });
}
void ProgressView::SetMainWindowButtonVisible(bool on) {
    WithWindow([=](ProgressWindow* w) { w->SetMainWindowButtonVisible(on); });
}
void ProgressView::SetInfoVisible(bool on) {
    WithWindow([=](ProgressWindow* w) { w->SetInfoVisible(on); });
}
void ProgressView::SetCompareVisible(bool on) {
    WithWindow([=](ProgressWindow* w) { w->SetCompareVisible(on); });
}
void ProgressView::SetFileProgressVisible(bool on) {
    WithWindow([=](ProgressWindow* w) { w->SetFileProgressVisible(on); });
}

void ProgressView::AddFoundFile(const std::string& name, const std::string& folder,
                                const std::string& archivePath, bool inArchive, int64_t size) {
    if (!open_) return;
    std::lock_guard<std::mutex> lock(foundMutex_);
    if (accepted_ >= ProgressWindow::kGridRows) return;
    // The row that fills the grid is still taken: with a limit of 3, the third sets gridFull_ and
    // a fourth is refused.
    if (++accepted_ >= ProgressWindow::kGridRows) gridFull_ = true;
    // An archive entry shows its archive first, as in "pack.zip*(a.txt)".
    QString file = inArchive ? Q(EntryFileNamePart(archivePath) + "*(" + name + ")") : Q(name);
    pending_.push_back({file, Q(folder), Q(SizeText(size))});
    // Rows that arrive before the posted flush runs join its batch instead of posting another.
    if (!flushPosted_) {
        flushPosted_ = true;
        // Shown by the user-interface thread when it next runs its events; never waited for.
        QMetaObject::invokeMethod(this, &ProgressView::FlushFound, Qt::QueuedConnection);
    }
}

void ProgressView::FlushFound() {
    std::vector<ProgressWindow::FoundRow> rows;
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        // The swap keeps the lock short, and the widgets are filled after its release. Clearing
        // flushPosted_ under the same lock makes the next row post a new flush.
        rows.swap(pending_);
        flushPosted_ = false;
    }
    // Without a window the batch is dropped.
    if (window_) window_->AddFoundRows(rows);
}

} // namespace skr

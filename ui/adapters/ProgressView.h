// The progress view of the core on Qt: it makes the progress window when a search starts and
// forwards the display operations to it, queued to the user-interface thread in the order they
// were made (the run does not wait for them). Found files reported by search threads are queued
// under a lock of its own and shown by the user-interface thread, so that no thread ever
// touches a widget or waits for the user-interface thread while it holds the progress lock.
#pragma once

#include "frontend/CoreUi.h"
#include "ui/dialogs/ProgressWindow.h"

#include <QObject>

#include <atomic>
#include <mutex>

namespace skr {

class ProgressView : public QObject, public IProgressView {
    Q_OBJECT
public:
    ProgressView();
    ~ProgressView() override;

    void Open(ListKind kind) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool WantsFoundFiles() const override { return open_ && !gridFull_; }
    void ShowFound(uint64_t count) override;
    void ShowFoundText(uint64_t count) override;
    void ShowSearchedDirs(uint64_t count) override;
    void ShowProgress(int percent) override;
    void ShowState(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void ShowFileProgress(int position) override;
    void ShowCompareSize(Msg caption, int64_t size) override;
    void ShowSearchText(const std::string& text) override;
    // May be called from any thread.
    void AddFoundFile(const std::string& name, const std::string& folder,
                      const std::string& archivePath, bool inArchive, int64_t size) override;
    void SetStopVisible(bool on) override;
    void SetMainWindowButtonVisible(bool on) override;
    void SetInfoVisible(bool on) override;
    void SetCompareVisible(bool on) override;
    void SetFileProgressVisible(bool on) override;

    // The window, or null when there is none.
    ProgressWindow* Window() const { return window_; }
    // Passed on to every window made.
    std::function<void(ListKind kind)> OnMainWindow;
    std::function<bool()> MinimizeToTray;
    // Called when the window has gone (closed by the search or by "Main Window").
    std::function<void()> OnClosed;

private:
    // Calls `fn` with the window on the user-interface thread, if there is a window then.
    void WithWindow(std::function<void(ProgressWindow*)> fn);
    void FlushFound();

    ProgressWindow* window_ = nullptr; // cleared when the window is destroyed
    std::atomic<bool> open_{false};
    std::mutex foundMutex_;
    std::vector<ProgressWindow::FoundRow> pending_;
    int64_t accepted_ = 0;              // rows queued or shown in this window
    std::atomic<bool> gridFull_{false}; // accepted_ has reached the grid's rows
    bool flushPosted_ = false;
};

} // namespace skr

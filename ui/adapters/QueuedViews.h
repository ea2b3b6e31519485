// The core's views over widgets, for a run on the run thread: each call made on another thread
// is queued to the user-interface thread in the order it was made, and calls that return a value
// (or whose effect later work relies on) wait for it. On the user-interface thread every call
// goes straight to the widget. A call that reaches a widget already destroyed does nothing.
#pragma once

#include "duplicates/DuplicateStats.h"
#include "frontend/CoreUi.h"
#include "frontend/ResultGrid.h"
#include "results/DuplicateReplacement.h"
#include "results/FileDialogs.h"

#include <QObject>
#include <QPointer>

namespace skr {

// The main window: every call waits, so that the list it is given is the window's alone when the
// run goes on.
class QueuedMainView : public IMainView, public IDupStatsView {
public:
    // `window` is the widget behind `view` and `stats`.
    QueuedMainView(QObject* window, IMainView* view, IDupStatsView* stats);
    void ShowMainWindow() override;
    void HideMainWindow() override;
    void HideFoundTab() override;
    void ShowFoundPage() override;
    void SetFoundLabel(const std::string& text) override;
    void SetSizeLabel(const std::string& text) override;
    void SetDeletedLabel(const std::string& text) override;
    void SetDeletedSizeLabel(const std::string& text) override;
    void SetSelectedLabel(const std::string& text) override;
    void SetFoundTextLabel(const std::string& text) override;
    void SetStatus(int panel, const std::string& text) override;
    void SetDupFilesLabel(const std::string& text) override;
    void SetDupGroupsLabel(const std::string& text) override;
    void SetDupSizeLabel(const std::string& text) override;

private:
    void Call(const std::function<void()>& fn);
    QPointer<QObject> window_;
    IMainView* view_;
    IDupStatsView* stats_;
};

// The result grid: changes are queued, questions about it wait for their answer.
class QueuedResultGrid : public IResultGrid {
public:
    QueuedResultGrid(QObject* widget, IResultGrid* grid);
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

private:
    void Post(std::function<void(IResultGrid&)> fn);
    template <class T> T Ask(T (IResultGrid::*get)() const) const;
    QPointer<QObject> widget_;
    IResultGrid* grid_;
};

// A dialog's window around its run: every call is queued.
class QueuedDialogView : public IDialogView {
public:
    QueuedDialogView(QObject* dialog, IDialogView* view);
    void SetBusy(bool busy) override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;
    void SetDoneCount(int64_t count) override;
    void SetNotDoneCount(int64_t count) override;
    void FocusInput() override;
    void CloseDialog() override;

private:
    void Post(std::function<void(IDialogView&)> fn);
    QPointer<QObject> dialog_;
    IDialogView* view_;
};

// The window of a replacement of duplicates: its frame's calls as QueuedDialogView's, its
// counters and skipped files queued the same way.
class QueuedReplaceView : public IReplaceView {
public:
    QueuedReplaceView(QObject* dialog, IReplaceView* view);
    void SetBusy(bool busy) override { frame_.SetBusy(busy); }
    void SetStatus(const std::string& text) override { frame_.SetStatus(text); }
    void SetProgress(int percent) override { frame_.SetProgress(percent); }
    void SetDoneCount(int64_t count) override { frame_.SetDoneCount(count); }
    void SetNotDoneCount(int64_t count) override { frame_.SetNotDoneCount(count); }
    void FocusInput() override { frame_.FocusInput(); }
    void CloseDialog() override { frame_.CloseDialog(); }
    void SetCounters(int64_t replaced, int64_t gained, int64_t skipped) override;
    void AddSkipped(const std::string& path, const std::string& reason) override;

private:
    void Post(std::function<void(IReplaceView&)> fn);
    QueuedDialogView frame_;
    QPointer<QObject> dialog_;
    IReplaceView* view_;
};

} // namespace skr

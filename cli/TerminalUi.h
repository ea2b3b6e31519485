// The core's small interfaces on a terminal: messages on standard error, progress on standard
// error only when it is a terminal, no event loop.
#pragma once

#include "duplicates/DuplicateStats.h"
#include "frontend/CoreUi.h"

#include <chrono>
#include <mutex>
#include <string>

namespace skr {
class SearchOperation;
}

namespace skr::cli {

class TerminalMessages : public IMessages {
public:
    void ErrorMsg(int n) override;
    void ErrorText(const std::string& text) override;
    void PlainMsg(int n) override;
    void InfoText(const std::string& text) override;
    // The command line never waits for an answer: questions are answered No.
    bool YesNo(const std::string& text) override;
};

class TerminalProgress : public IProgressView {
public:
    TerminalProgress();
    void Open(ListKind kind) override;
    void Close() override;
    bool IsOpen() const override { return false; } // no found-files list on a terminal
    void ShowFound(uint64_t count) override;
    void ShowSearchedDirs(uint64_t count) override;
    void ShowFoundText(uint64_t count) override;
    void ShowState(const std::string& text) override;
    // What the progress window showed last in its status line and info label.
    std::string LastState, LastInfo;
    void ShowInfo(const std::string& text) override { LastInfo = text; }

private:
    void Draw(bool force);
    bool tty_;
    bool drawn_ = false;
    uint64_t found_ = 0, dirs_ = 0, text_ = 0;
    std::chrono::steady_clock::time_point last_{};
    std::mutex mutex_;
};

// The main window's statistics as the searches set them, for the summary line at the end.
class TerminalMainView : public IMainView, public IDupStatsView {
public:
    void SetFoundLabel(const std::string& text) override { Set(Label::FoundFiles, text); }
    void SetSizeLabel(const std::string& text) override { Set(Label::TotalSize, text); }
    void SetFoundTextLabel(const std::string& text) override { Set(Label::FoundText, text); }
    void SetDupFilesLabel(const std::string& text) override { Set(Label::DupFiles, text); }
    void SetDupGroupsLabel(const std::string& text) override { Set(Label::DupGroups, text); }
    void SetDupSizeLabel(const std::string& text) override { Set(Label::DupSize, text); }
    // "Found Files: 1,234  Total Size: 5.6 MB ...": the values that were set, in the order of
    // the window's labels; empty when none was.
    std::string Summary() const;

private:
    enum class Label { FoundFiles, TotalSize, DupGroups, DupFiles, DupSize, FoundText, Count };
    void Set(Label label, const std::string& text);
    mutable std::mutex mutex_;
    std::string values_[static_cast<int>(Label::Count)];
};

// Ctrl-C (SIGINT) and SIGTERM stop the running search as its "Stop" button would, so that
// what was found so far is still written out; a second one ends the program at once. A closed
// output (SIGPIPE) is a write error instead (see OutputError), which stops the search too.
void InstallStopSignals();
bool StopRequested();
// Stops the running search as a stop signal does (the output can take no more).
void RequestStop();

// The event loop's one job on a terminal: a single-threaded search, which pumps events from
// the thread that walks, is stopped there when a stop signal came.
class TerminalEvents : public IEvents {
public:
    void ProcessPendingEvents() override;

private:
    bool stopped_ = false;
};

// Runs the search to its end: Go, then for a multi-threaded run the wait for its threads, which
// are told to stop when a stop signal comes.
void RunToEnd(SearchOperation& op);

} // namespace skr::cli

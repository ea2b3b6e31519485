#include "cli/TerminalUi.h"

#include "base/Messages.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "search/ParallelSearch.h"
#include "search/SearchOperation.h"
#include "search/SearchWorker.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace skr::cli {

void TerminalMessages::ErrorMsg(int n) {
    std::fprintf(stderr, "seekraft-cli: %s\n", MessageText(n).c_str());
}
void TerminalMessages::ErrorText(const std::string& t) {
    std::fprintf(stderr, "seekraft-cli: %s\n", t.c_str());
}
void TerminalMessages::PlainMsg(int n) {
    std::fprintf(stderr, "%s\n", MessageText(n).c_str());
}
void TerminalMessages::InfoText(const std::string& t) {
    std::fprintf(stderr, "%s\n", t.c_str());
}
bool TerminalMessages::YesNo(const std::string& t) {
    std::fprintf(stderr, "%s (answered No)\n", t.c_str());
    return false;
}

TerminalProgress::TerminalProgress() : tty_(isatty(STDERR_FILENO) != 0) {}

void TerminalProgress::Open(ListKind) {
    found_ = dirs_ = text_ = 0;
    drawn_ = false;
}

void TerminalProgress::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Goes back to the first column and erases to the end of the line, so that text written next
    // does not mix with the counts.
    if (tty_ && drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void TerminalProgress::ShowFound(uint64_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    found_ = c;
    Draw(false);
}
void TerminalProgress::ShowSearchedDirs(uint64_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    dirs_ = c;
    Draw(false);
}
void TerminalProgress::ShowFoundText(uint64_t c) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = c;
    Draw(false);
}
void TerminalProgress::ShowState(const std::string& t) {
    LastState = t;
}

// The caller holds mutex_. Unless forced, at least 100 ms lie between two draws: of updates at 0,
// 40 and 120 ms after a pause, the one at 40 is not drawn, but its count is kept and shows at 120.
void TerminalProgress::Draw(bool force) {
    if (!tty_) return;
    auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    if (text_)
        std::fprintf(
            stderr, "\r\033[KFound files: %llu  Found text: %llu  Searched directories: %llu",
            static_cast<unsigned long long>(found_), static_cast<unsigned long long>(text_),
            static_cast<unsigned long long>(dirs_));
    else
        std::fprintf(stderr, "\r\033[KFound files: %llu  Searched directories: %llu",
                     static_cast<unsigned long long>(found_),
                     static_cast<unsigned long long>(dirs_));
    drawn_ = true;
}

void TerminalMainView::Set(Label label, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The window's size texts keep the blanks of "%4.1f"; a line of totals does not.
    size_t from = text.find_first_not_of(' ');
    values_[static_cast<int>(label)] =
        from == std::string::npos ? std::string() : text.substr(from);
}

std::string TerminalMainView::Summary() const {
    static const char* const captions[] = {"Found Files",     "Total Size",     "Duplicate Groups",
                                           "Duplicate Files", "Duplicate Size", "Found Text"};
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line;
    for (int i = 0; i < static_cast<int>(Label::Count); ++i)
        if (!values_[i].empty())
            line += (line.empty() ? "" : "  ") + std::string(captions[i]) + ": " + values_[i];
    return line;
}

namespace {
std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free); // set from a signal handler

sem_t gStopSignalled; // posted by the signal handler (sem_post is safe there)

void OnStopSignal(int) {
    // The first stop signal of either kind is taken; the next one ends the program at once
    // (the one taken has been reset by SA_RESETHAND; sigaction is safe in a handler).
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGINT, &dfl, nullptr);
    sigaction(SIGTERM, &dfl, nullptr);
    gStop.store(true);
    sem_post(&gStopSignalled);
}

// After a stop signal the run has this long to end by itself (a stuck worker, a read that
// never returns, must not keep the program alive); then what was written is made to end at a
// record's end and the program ends with the status of a stop.
constexpr auto kStopGrace = std::chrono::milliseconds(2200);
constexpr auto kOutputPatience = std::chrono::milliseconds(400);

void WatchAfterStop() {
    while (sem_wait(&gStopSignalled) != 0) {
    }
    std::this_thread::sleep_for(kStopGrace);
    FlushOutputForExit(kOutputPatience);
    const char text[] = "seekraft-cli: the search did not end after the stop; ended it\n";
    ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    (void)n;
    // A thread that the kernel holds in a call that never returns (a read from a FUSE server
    // that hangs answers not even SIGKILL) keeps the process from ending until the call does:
    // the readers of the output are given its end now all the same.
    close(STDOUT_FILENO);
    close(STDERR_FILENO);
    _exit(kExitStopped);
}
} // namespace

void InstallStopSignals() {
    sem_init(&gStopSignalled, 0, 0);
    // The stop signals reach the watchdog's thread only: every other thread, made from here
    // on, keeps them blocked. A thread stuck in the kernel (a read that never returns) that
    // took the signal would never run the handler, and nothing would stop.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::thread([stops] {
        pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
        WatchAfterStop();
    }).detach();
    struct sigaction sa = {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_RESTART; // the second signal ends the program
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
    return gStop.load();
}

void RequestStop() {
    gStop.store(true);
}

void TerminalEvents::ProcessPendingEvents() {
    if (stopped_ || !StopRequested()) return;
    SearchOperation* op = CurrentSearch();
    if (!op || op->MultiThreaded) return; // RunToEnd stops a multi-threaded run
    stopped_ = true;
    if (op->SingleThread) op->SingleThread->Stop();
    op->Stop();
}

void RunToEnd(SearchOperation& op) {
    using namespace std::chrono_literals;
    op.Go();
    bool told = false;
    // Looks for a stop signal every 20 ms, and goes on as soon as the run is over.
    while (op.Handler && !op.Handler->WaitFor(20ms)) {
        if (!told && StopRequested()) {
            op.Stop();
            told = true;
        }
    }
    op.WaitForRun();
    // SKR_SHOW_GAPS=1 tells how the workers of a multi-threaded run were started: the gaps
    // waited before workers on a seek-bound disk or link, and those cut short.
    if (const char* show = std::getenv("SKR_SHOW_GAPS"); show && *show == '1' && op.Handler)
        std::fprintf(stderr, "seekraft-cli: gaps between workers: %d waited, %d cut short\n",
                     op.Handler->GapsTaken, op.Handler->GapsSkipped);
}

} // namespace skr::cli

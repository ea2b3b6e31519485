// A signal ends the program even when a worker is stuck for good in the kernel: on a FUSE
// mount (tests/fuse/StuckFs.cpp) whose read of one file, or listing of one folder, never
// answers, SIGINT or SIGTERM ends seekraft-cli within 3 s with the status of a stop and its
// output whole, holding what was found before the stuck call; a second signal ends it at once.
#include "tests/cli/CliRun.h"
#include "tests/support/StuckMount.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using skr::clitest::Catches;
using skr::clitest::Child;
using skr::clitest::Has;
using skr::clitest::Lines;
using skr::clitest::Start;
using skr::clitest::WaitAtMost;
using skr::test::StuckMount;
using skr::test::TempDir;
using skr::test::WaitingForFuse;
using Clock = std::chrono::steady_clock;

// What a descriptor gives until its end or `until`; `ended` says whether the end came.
std::string ReadUntil(int fd, Clock::time_point until, bool& ended) {
    std::string s;
    ended = false;
    char buf[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0) return s;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            ended = true;
            return s;
        }
        s.append(buf, static_cast<size_t>(n));
    }
}

struct StuckRun {
    std::string name;
    std::string stuck; // the call that never answers: "read" or "readdir"
    int pairs;         // pairs of equal files in /pairs
    std::vector<std::string> args;
    std::vector<std::string> found; // names found before the stuck call
    size_t lines;                   // at least this many lines
    bool terminal = false;          // standard output is a terminal
};

// A text search reads the files of the top folder before z/stuck.bin and writes their lines
// as it goes. The walks of file searches (and the largest files) find the top folder's files
// and stick in z/deep: single-threaded the walk is the program's main thread. The duplicate
// search compares the 2,100 pairs of /pairs (two batches of files read ahead, larger files
// first) before the three files of 4096 bytes, z/stuck.bin among them: the first batch's
// 2,048 groups are found.
const std::vector<StuckRun> kRuns = {
    {"text", "read", 0, {"text", "--text", "needle", "--format", "json"}, {"hit0.txt"}, 5},
    // On a terminal the text search writes its list at the end, not as it goes.
    {"text on a terminal",
     "read",
     0,
     {"text", "--text", "needle", "--format", "json"},
     {"hit0.txt", "hit4.txt"},
     5,
     true},
    {"find --threads",
     "readdir",
     0,
     {"find", "--threads", "-m", "*", "--format", "json"},
     {"hit0.txt", "twin-b.bin"},
     7},
    {"find", "readdir", 0, {"find", "-m", "*", "--format", "json"}, {"hit0.txt", "twin-b.bin"}, 7},
    {"large", "readdir", 0, {"large", "--format", "json"}, {"hit4.txt", "twin-a.bin"}, 7},
    {"dups --content",
     "read",
     2100,
     {"dups", "--content", "--format", "json"},
     {"p2099-a.bin", "p2099-b.bin", "p0052-b.bin"},
     4096},
};

// The output holds what was found before the stuck call, each line a whole JSON object.
void ExpectWholeOutput(const std::string& out, const StuckRun& run) {
    EXPECT_TRUE(out.empty() || out.back() == '\n') << "cut mid-line: " << out.substr(0, 4096);
    std::vector<std::string> lines = Lines(out);
    EXPECT_GE(lines.size(), run.lines) << out.substr(0, 4096);
    for (const std::string& l : lines)
        EXPECT_TRUE(l.size() > 1 && l.front() == '{' && l.back() == '}' && Has(l, "\"name\":"))
            << l;
    for (const std::string& name : run.found)
        EXPECT_TRUE(Has(out, "\"" + name + "\"")) << name << " missing: " << out.substr(0, 4096);
}

// Starts the run on the mount and waits until a worker is stuck in the server and the run has
// done all it can do without it: none of its threads runs and the server takes no request.
// Fails the test when the program does not start or no thread of it gets stuck.
void StartStuck(StuckMount& m, const StuckRun& run, Child& c) {
    std::vector<std::string> args = run.args;
    args.push_back(m.Path());
    // Under ThreadSanitizer the program's exit would wait a second for its threads (of which
    // one never ends here): the times measured are the program's own.
    const std::string tsan = getenv("TSAN_OPTIONS") ? getenv("TSAN_OPTIONS") : "";
    if (!Has(tsan, "atexit_sleep_ms"))
        setenv("TSAN_OPTIONS", (tsan + " atexit_sleep_ms=0").c_str(), 1);
    c = Start(args, m.Tmp(), {}, run.terminal);
    ASSERT_GT(c.pid, 0);
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until && !(m.CallCame() && !WaitingForFuse(c.pid).empty()))
        std::this_thread::sleep_for(10ms);
    // Idle: no thread of the run is running or waiting for a processor (a loaded machine may
    // hold a runnable one back for a while), and the server took no request meanwhile.
    for (long long seen = -2; Clock::now() < until;) {
        long long now = m.Requests();
        if (now == seen && !skr::test::AnyThreadRunnable(c.pid)) break;
        seen = now;
        std::this_thread::sleep_for(300ms);
    }
    ASSERT_FALSE(WaitingForFuse(c.pid).empty()) << "no worker got stuck in the mount";
}

// What the run wrote in the 3 s after the signal, both streams read at once and then closed,
// and whether each ended then.
struct AfterSignal {
    Clock::time_point sent;
    std::string out, err;
    bool outEnded = false, errEnded = false;
};

AfterSignal SignalAndRead(Child& c, int sig) {
    AfterSignal a;
    a.sent = Clock::now();
    kill(c.pid, sig);
    std::thread readErr([&] { a.err = ReadUntil(c.err, a.sent + 3s, a.errEnded); });
    a.out = ReadUntil(c.out, a.sent + 3s, a.outEnded);
    readErr.join();
    close(c.out);
    close(c.err);
    return a;
}

// Where the stuck call ends when its caller is killed, the watchdog's exit ends the process:
// within 3 s of SIGINT or SIGTERM, with the status of a stop and what was found written whole.
TEST(CliStuckWorker, ASignalEndsTheRunWithinThreeSeconds) {
    for (const StuckRun& run : kRuns)
        for (int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(run.name + (sig == SIGINT ? ", SIGINT" : ", SIGTERM"));
            StuckMount m(run.stuck, true, run.pairs);
            if (!m.Why().empty()) GTEST_SKIP() << m.Why();
            Child c;
            ASSERT_NO_FATAL_FAILURE(StartStuck(m, run, c));
            const AfterSignal a = SignalAndRead(c, sig);
            const std::string &out = a.out, &err = a.err;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(3s - (Clock::now() - a.sent));
            int status = left.count() > 0 ? WaitAtMost(c.pid, left) : -1;
            auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - a.sent);
            if (status == -1) {
                m.KillServer(); // lets the process go, so that it can be reaped
                waitpid(c.pid, nullptr, 0);
                FAIL() << "still running 3 s after the signal; output: " << out << err;
            }
            RecordProperty(run.name, std::to_string(took.count()) + " ms");
            std::printf("%s, %s: ended %lld ms after the signal\n", run.name.c_str(),
                        sig == SIGINT ? "SIGINT" : "SIGTERM", static_cast<long long>(took.count()));
            ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
            EXPECT_EQ(WEXITSTATUS(status), 130) << err;
            EXPECT_TRUE(Has(err, "ended it")) << "the run ended without the watchdog: " << err;
            // A sanitizer's report would not change the status of the watchdog's exit.
            EXPECT_FALSE(Has(err, "Sanitizer")) << err;
            ExpectWholeOutput(out, run);
        }
}

// Where the kernel holds the stuck caller even against SIGKILL, nothing can end the process
// before the call does; the watchdog still ends everything else within 3 s: the output is
// written whole and its readers get its end. Once the server goes, the process ends with the
// status of a stop at once.
TEST(CliStuckWorker, AnUnanswerableCallStillGivesTheOutputItsEndWithinThreeSeconds) {
    for (const StuckRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        StuckMount m(run.stuck, false, run.pairs);
        if (!m.Why().empty()) GTEST_SKIP() << m.Why();
        Child c;
        ASSERT_NO_FATAL_FAILURE(StartStuck(m, run, c));
        const AfterSignal a = SignalAndRead(c, SIGINT);
        const std::string &out = a.out, &err = a.err;
        // The message, written just before the output is closed, tells a watchdog that came
        // late from one whose closing did not end the output.
        EXPECT_TRUE(a.outEnded) << "the output did not end within 3 s; the watchdog's message "
                                << (Has(err, "ended it") ? "came" : "did not come");
        EXPECT_TRUE(a.errEnded) << "standard error did not end within 3 s";
        EXPECT_TRUE(Has(err, "ended it")) << err;
        EXPECT_FALSE(Has(err, "Sanitizer")) << err;
        ExpectWholeOutput(out, run);
        m.KillServer();
        int status = WaitAtMost(c.pid, 1s);
        if (status == -1) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
            FAIL() << "still running after the server went";
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130);
    }
}

// A second signal, of either kind, once the first has been taken, ends the program at once,
// before the watchdog's time.
TEST(CliStuckWorker, ASecondSignalEndsTheProgramAtOnce) {
    for (const StuckRun& run : kRuns) {
        SCOPED_TRACE(run.name);
        StuckMount m(run.stuck, true, run.pairs);
        if (!m.Why().empty()) GTEST_SKIP() << m.Why();
        Child c;
        ASSERT_NO_FATAL_FAILURE(StartStuck(m, run, c));
        kill(c.pid, SIGINT);
        while (Catches(c.pid, SIGINT) || Catches(c.pid, SIGTERM))
            std::this_thread::sleep_for(200us);
        kill(c.pid, SIGTERM);
        int status = WaitAtMost(c.pid, 1s);
        close(c.out);
        close(c.err);
        if (status == -1) {
            m.KillServer();
            waitpid(c.pid, nullptr, 0);
            FAIL() << "a second signal did not end the program";
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
}

} // namespace

// The read-ahead's hand-over between a walk and its helpers, run thousands of times, in two
// ways (one test each):
// - Pauses: the walk and 14 helpers share two processors, and every hand-over point yields,
//   sleeps or spins at random from a seed: orders of events that are rare on their own.
// - Crossed: the walk runs on one processor and two helpers on another, with no pauses, so
//   that a helper publishes a folder on one processor just as the walk, on the other, begins
//   to wait for it. A wait whose waker may look at the count of waiters before its store of
//   the result is seen loses its wake-up here within a second or so.
// A lost wake-up shows as a walk that stops making progress: a watchdog then says where and
// ends the program with a failure, rather than leaving the test run hanging.
//
// SKR_STRESS_RUNS sets the number of walks and SKR_STRESS_SEED the seed (default: from the
// clock, printed).
#include "base/HandOverSeam.h"
#include "search/FolderReader.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace skr;
using skr::test::TempDir;

namespace {

std::atomic<uint64_t> gSeed{0};
std::atomic<uint32_t> gThreadNumber{0};
std::atomic<uint64_t> gWaits{0}; // times the walk found a folder being handed over

// Spins for a moment: a pause that keeps the processor, as a thread does between two stores.
void SpinMicros(unsigned us) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void PausesHook(HandOverPoint point) {
    thread_local std::minstd_rand rng(static_cast<uint32_t>(gSeed.load()) * 2654435761u +
                                      gThreadNumber.fetch_add(1));
    if (point == HandOverPoint::kWalkWait) ++gWaits;
    unsigned r = rng() % 16;
    if (r == 0)
        std::this_thread::yield();
    else if (r == 1)
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40));
    else if (r < 4 || (point == HandOverPoint::kHelperPublish && r < 12))
        SpinMicros(rng() % 4); // at a publish: the walk often comes just then and waits
}

// No pause: the two sides meet as fast as the processors let them.
void CountingHook(HandOverPoint point) {
    if (point == HandOverPoint::kWalkWait) ++gWaits;
}

struct Mode {
    const char* name;
    HandOverHook hook;
    bool crossed; // the walk on the first processor, the helpers on the second
    int helpers;
    int runs;
};

void PrintTo(const Mode& mode, std::ostream* os) {
    *os << mode.name;
}

// The calling thread's processors, given back at the end.
class Processors {
public:
    Processors() { ok_ = sched_getaffinity(0, sizeof old_, &old_) == 0; }
    ~Processors() {
        if (ok_) sched_setaffinity(0, sizeof old_, &old_);
    }
    // The first two processors the thread may use, or none.
    std::vector<int> FirstTwo() const {
        std::vector<int> cpus;
        for (int c = 0; ok_ && c < CPU_SETSIZE && cpus.size() < 2; ++c)
            if (CPU_ISSET(c, &old_)) cpus.push_back(c);
        if (cpus.size() < 2) cpus.clear();
        return cpus;
    }
    // Threads started from now on by the calling thread inherit the set.
    static bool Pin(const std::vector<int>& cpus) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus) CPU_SET(c, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    }

private:
    cpu_set_t old_;
    bool ok_ = false;
};

// The walk as the walker goes: a folder no helper has read is read here.
void Walk(FolderPrefetcher& pool, FolderPrefetcher::NodePtr n, std::atomic<uint64_t>& taken) {
    FolderListing own;
    const FolderListing* l = pool.Take(*n);
    ++taken;
    if (!l) {
        int fd = open(n->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << n->path;
        ReadListing(fd, own, [](std::string_view, uint8_t) { return EntryNeed::kStatus; });
        close(fd);
        pool.MakeChildren(*n, own);
    }
    for (auto& c : n->children) Walk(pool, std::move(c), taken);
    pool.Retire(std::move(n));
}

class HandOverStress : public testing::TestWithParam<Mode> {};

} // namespace

TEST_P(HandOverStress, WalksEnd) {
    const Mode& mode = GetParam();
    Processors processors;
    std::vector<int> cpus = processors.FirstTwo();
    if (cpus.empty()) GTEST_SKIP() << "needs two processors";
    int runs = mode.runs;
#ifdef SEEKRAFT_TSAN
    runs /= 10;
#endif
    if (const char* e = std::getenv("SKR_STRESS_RUNS")) runs = std::atoi(e);
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* e = std::getenv("SKR_STRESS_SEED")) seed = std::strtoull(e, nullptr, 10);
    gSeed = seed;
    gWaits = 0;
    std::printf("hand-over stress, %s: %d walks, seed %llu\n", mode.name, runs,
                static_cast<unsigned long long>(seed));

    // 3 levels of 7 folders and a few files in each: 400 folders a walk.
    TempDir t;
    std::function<void(const std::string&, int)> make = [&](const std::string& at, int depth) {
        for (int f = 0; f < 3; ++f) t.File(at + "f" + std::to_string(f), "x");
        if (depth == 3) return;
        for (int d = 0; d < 7; ++d) make(at + "d" + std::to_string(d) + "/", depth + 1);
    };
    make("", 0);

    // The watchdog: a walk that takes no folder for 10 s has lost a wake-up. It ends, and the
    // hook is taken away, however the test ends.
    std::atomic<uint64_t> taken{0};
    std::atomic<int> run{0};
    struct Watchdog {
        std::atomic<bool> over{false};
        std::thread thread;
        ~Watchdog() {
            over = true;
            if (thread.joinable()) thread.join();
            SetHandOverHook(nullptr);
        }
    } watchdog;
    watchdog.thread = std::thread([&] {
        uint64_t seen = taken.load();
        auto last = std::chrono::steady_clock::now();
        while (!watchdog.over.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            uint64_t now = taken.load();
            if (now != seen) {
                seen = now;
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last > std::chrono::seconds(10)) {
                std::fprintf(stderr,
                             "hand-over stress, %s: walk %d of %d made no progress for 10 s "
                             "after %llu folders: a lost wake-up (seed %llu)\n",
                             mode.name, run.load() + 1, runs, static_cast<unsigned long long>(now),
                             static_cast<unsigned long long>(seed));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    });

    std::vector<int> walkCpus = mode.crossed ? std::vector<int>{cpus[0]} : cpus;
    std::vector<int> helperCpus = mode.crossed ? std::vector<int>{cpus[1]} : cpus;
    SetHandOverHook(mode.hook);
    uint64_t expected = 0;
    for (int d = 0, n = 1; d <= 3; ++d, n *= 7) expected += n;
    FolderPrefetcher::WalkFns fns;
    fns.needsStatus = [](std::string_view, uint8_t) { return EntryNeed::kStatus; };
    fns.isExcluded = [](const std::string&) { return false; };
    static const std::set<dev_t> none;
    std::unique_ptr<FolderPrefetcher> pool;
    for (; run < runs; ++run) {
        // A pool serves 50 walks one after the other, as in a search of several folders. Its
        // helpers start on the helpers' processors; the walk then goes to its own.
        if (run % 50 == 0) {
            pool.reset();
            ASSERT_TRUE(Processors::Pin(helperCpus));
            pool = std::make_unique<FolderPrefetcher>(none, mode.helpers);
            ASSERT_TRUE(Processors::Pin(walkCpus));
        }
        uint64_t before = taken.load();
        size_t w = pool->AddWalk(fns, {t.Path()});
        pool->StartWalk(w);
        Walk(*pool, pool->Root(w, 0), taken);
        pool->EndWalk(w);
        ASSERT_EQ(taken.load() - before, expected) << "walk " << run;
    }
    pool.reset();
    std::printf("hand-over stress, %s: the walk waited for a folder being handed over %llu "
                "times\n",
                mode.name, static_cast<unsigned long long>(gWaits.load()));
}

INSTANTIATE_TEST_SUITE_P(
    , HandOverStress,
    testing::Values(Mode{"PausesAtEveryHandOver", PausesHook, false, 14, 3000},
                    Mode{"WalkAndHelpersCrossed", CountingHook, true, 2, 2000}),
    [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

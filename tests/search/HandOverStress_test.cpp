// The read-ahead's hand-over between a walk and its helpers, run thousands of times on two
// processors (as on a small laptop) with pauses and stalls injected at random, from a seed, at
// every point where one side hands something to the other. A lost wake-up shows as a walk that
// stops making progress: a watchdog then says where and ends the program with a failure, rather
// than leaving the test run hanging.
//
// SKR_STRESS_RUNS sets the number of walks (default 3000, 300 under ThreadSanitizer) and
// SKR_STRESS_SEED the seed (default: from the clock, printed).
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
#include <random>
#include <sched.h>
#include <set>
#include <thread>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {

std::atomic<uint64_t> gSeed{0};
std::atomic<uint32_t> gThreadNumber{0};

// Cache lines that the walk writes just before it waits: a helper that stores to them just
// before it publishes has its publishing store queued behind stores that miss (their lines
// must first come from the walk's processor), as under a loaded memory system. That is when a
// store and a later load of another variable are most often seen in the other order.
struct alignas(64) Line {
    std::atomic<uint64_t> v{0};
};
Line gLines[40];

void TouchLines() {
    for (auto& l : gLines)
        l.v.store(l.v.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::atomic<uint64_t> gWaits{0}; // times the walk found a folder being handed over

// Spins for a moment: a pause that keeps the processor, as a thread does between two stores.
void SpinMicros(unsigned us) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
}

void StressHook(HandOverPoint point) {
    thread_local std::minstd_rand rng(static_cast<uint32_t>(gSeed.load()) * 2654435761u +
                                      gThreadNumber.fetch_add(1));
    if (point == HandOverPoint::kWalkWait) {
        ++gWaits;
        TouchLines();
    }
    unsigned r = rng() % 16;
    if (r == 0) {
        std::this_thread::yield();
    } else if (r == 1) {
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40));
    } else if (r < 4) {
        SpinMicros(rng() % 4);
    } else if (point == HandOverPoint::kHelperPublish && r < 12) {
        // The folder stays in the middle of its hand-over for a moment, so that the walk often
        // comes just then and waits; then the publishing store queues behind stores to lines
        // another thread holds.
        SpinMicros(rng() % 3);
        TouchLines();
    }
}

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

struct PinToTwoProcessors {
    cpu_set_t old;
    bool pinned = false;
    PinToTwoProcessors() {
        if (sched_getaffinity(0, sizeof old, &old) != 0 || CPU_COUNT(&old) < 2) return;
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int c = 0, n = 0; c < CPU_SETSIZE && n < 2; ++c)
            if (CPU_ISSET(c, &old)) CPU_SET(c, &two), ++n;
        pinned = sched_setaffinity(0, sizeof two, &two) == 0;
    }
    ~PinToTwoProcessors() {
        if (pinned) sched_setaffinity(0, sizeof old, &old);
    }
};

} // namespace

TEST(HandOverStress, WalksEndWithPausesAtEveryHandOver) {
#ifdef SEEKRAFT_TSAN
    int runs = 300;
#else
    int runs = 3000;
#endif
    if (const char* e = std::getenv("SKR_STRESS_RUNS")) runs = std::atoi(e);
    uint64_t seed =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (const char* e = std::getenv("SKR_STRESS_SEED")) seed = std::strtoull(e, nullptr, 10);
    gSeed = seed;
    std::printf("hand-over stress: %d walks, seed %llu\n", runs,
                static_cast<unsigned long long>(seed));

    // 3 levels of 7 folders and a few files in each: 400 folders a walk.
    TempDir t;
    std::function<void(const std::string&, int)> make = [&](const std::string& at, int depth) {
        for (int f = 0; f < 3; ++f) t.File(at + "f" + std::to_string(f), "x");
        if (depth == 3) return;
        for (int d = 0; d < 7; ++d) make(at + "d" + std::to_string(d) + "/", depth + 1);
    };
    make("", 0);

    PinToTwoProcessors pin;
    SetHandOverHook(StressHook);

    // The watchdog: a walk that takes no folder for 10 s has lost a wake-up.
    std::atomic<uint64_t> taken{0};
    std::atomic<int> run{0};
    std::atomic<bool> over{false};
    std::thread watchdog([&] {
        uint64_t seen = taken.load();
        auto last = std::chrono::steady_clock::now();
        while (!over.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            uint64_t now = taken.load();
            if (now != seen) {
                seen = now;
                last = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last > std::chrono::seconds(10)) {
                std::fprintf(stderr,
                             "hand-over stress: walk %d of %d made no progress for 10 s after "
                             "%llu folders: a lost wake-up (seed %llu)\n",
                             run.load() + 1, runs, static_cast<unsigned long long>(now),
                             static_cast<unsigned long long>(seed));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    });

    uint64_t expected = 0;
    for (int d = 0, n = 1; d <= 3; ++d, n *= 7) expected += n;
    FolderPrefetcher::WalkFns fns;
    fns.needsStatus = [](std::string_view, uint8_t) { return EntryNeed::kStatus; };
    fns.isExcluded = [](const std::string&) { return false; };
    static const std::set<dev_t> none;
    std::unique_ptr<FolderPrefetcher> pool;
    for (; run < runs; ++run) {
        // As many helpers as on a machine of 15 processors, on two; a pool serves 50 walks
        // one after the other, as in a search of several folders.
        if (run % 50 == 0) pool = std::make_unique<FolderPrefetcher>(none, 14);
        uint64_t before = taken.load();
        size_t w = pool->AddWalk(fns, {t.Path()});
        pool->StartWalk(w);
        Walk(*pool, pool->Root(w, 0), taken);
        pool->EndWalk(w);
        ASSERT_EQ(taken.load() - before, expected) << "walk " << run;
    }
    pool.reset();
    std::printf("hand-over stress: the walk waited for a folder being handed over %llu times\n",
                static_cast<unsigned long long>(gWaits.load()));
    over = true;
    watchdog.join();
    SetHandOverHook(nullptr);
}

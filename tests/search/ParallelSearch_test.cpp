#include "base/ReadHook.h"
#include "base/TextSlots.h"
#include "search/FolderReader.h"
#include "search/ParallelSearch.h"
#include "search/SearchOperation.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {
ExtendedCriteria Criteria(const std::vector<std::pair<std::string, bool>>& folders) {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], "*");
    for (size_t i = 0; i < folders.size(); ++i) {
        SetZ(x.Folders[i], folders[i].first);
        x.FolderSearch[i] = 1;
        x.FolderSubdir[i] = folders[i].second;
    }
    return x;
}

void Prepare(const ExtendedCriteria& x, bool threads) {
    Options() = DefaultOptions("/nonexistent/");
    Options().SearchArchives = 0;
    Options().MultiThreaded = threads;
    MakeWalkLists(false, EmptySimpleCriteria(), x, true, WalkLists());
}

std::vector<std::string> RunSearch(const ExtendedCriteria& x, bool threads,
                                   SearchOperation** keep = nullptr) {
    Prepare(x, threads);
    auto op = std::make_unique<FileSearch>(false, &x, nullptr);
    op->Go();
    op->WaitForRun();
    std::vector<std::string> out;
    if (op->Records)
        for (int64_t i = 0; i < op->Records->Count(); ++i) {
            out.push_back(test::RecordPath(test::RecordAt(*op->Records, i)));
        }
    if (keep) *keep = op.release();
    return out;
}
} // namespace

TEST(ParallelSearch, SplitsOneFolderInTwoSortedHalves) {
    TempDir t;
    for (const char* d : {"b", "A", "e", "C", "d", "f", "g", "h", "I"})
        t.File(std::string(d) + "/x.txt", "x");
    t.File("own.txt", "x");
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    FileSearch op(false, &x, nullptr);
    ASSERT_EQ(op.PrepDirListsFolders(), 2);
    ASSERT_EQ(op.DirLists[0].size(), 5u);
    EXPECT_EQ(op.DirLists[0][0].Path, t.Path());
    EXPECT_FALSE(op.DirLists[0][0].Subfolders);
    EXPECT_EQ(op.DirLists[0][1].Path, t.Path() + "A/");
    EXPECT_EQ(op.DirLists[0][4].Path, t.Path() + "d/");
    ASSERT_EQ(op.DirLists[1].size(), 5u);
    EXPECT_EQ(op.DirLists[1][0].Path, t.Path() + "e/");
    EXPECT_EQ(op.DirLists[1][4].Path, t.Path() + "I/");

    ExtendedCriteria flat = Criteria({{t.Path(), false}});
    Prepare(flat, true);
    FileSearch op2(false, &flat, nullptr);
    EXPECT_EQ(op2.PrepDirListsFolders(), 1);

    TempDir empty;
    ExtendedCriteria e = Criteria({{empty.Path(), true}});
    Prepare(e, true);
    FileSearch op3(false, &e, nullptr);
    ASSERT_EQ(op3.PrepDirListsFolders(), 1);
    EXPECT_FALSE(op3.DirLists[0][0].Subfolders);
}

TEST(ParallelSearch, SplitSubfoldersStillPassTheFolderExclusions) {
    TempDir t;
    t.File("a/x.txt", "x");
    t.File("skip/y.txt", "x");
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    SetZ(x.ExclFolders[0], t.Path() + "skip/");
    x.ExclSearch[0] = 1;
    x.ExclSubdir[0] = 1;
    auto got = RunSearch(x, true);
    EXPECT_EQ(got, std::vector<std::string>{t.Path() + "a/x.txt"});
}

TEST(ParallelSearch, SameRecordsAsOneThreadWorkerZeroFirst) {
    TempDir t;
    for (int i = 0; i < 40; ++i)
        t.File("d" + std::to_string(i % 8) + "/f" + std::to_string(i), "x");
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    auto single = RunSearch(x, false);
    SearchOperation* op = nullptr;
    auto multi = RunSearch(x, true, &op);
    std::unique_ptr<SearchOperation> hold(op);
    EXPECT_EQ(op->Counters.Found, 40u);
    ASSERT_EQ(multi.size(), single.size());
    auto s1 = single, s2 = multi;
    std::sort(s1.begin(), s1.end());
    std::sort(s2.begin(), s2.end());
    EXPECT_EQ(s1, s2);
    // Worker 0 walks d0..d3 (sorted first half); its records come first.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_LT(multi[i].substr(t.Path().size(), 2), "d4") << multi[i];
}

TEST(ParallelSearch, LimitOneWalksOneAfterTheOther) {
    TempDir a, b, c;
    a.File("1", "x");
    b.File("2", "x");
    c.File("3", "x");
    int old = Tuning().MaxFolderThreads;
    Tuning().MaxFolderThreads = 1;
    ExtendedCriteria x = Criteria({{a.Path(), false}, {b.Path(), false}, {c.Path(), false}});
    auto got = RunSearch(x, true);
    Tuning().MaxFolderThreads = old;
    EXPECT_EQ(got, (std::vector<std::string>{a.Path() + "1", b.Path() + "2", c.Path() + "3"}));
}

namespace {
// The gap's fixture: a folder of the test's device described by a mount table and a sysfs tree
// of the test's own, as a disk "vdz" whose statistics the test writes. Folder "a" is walked
// by the first worker (40 subfolders), "b" by the second.
struct GapSystem {
    GapSystem() {
        for (int i = 0; i < 40; ++i) t.File("a/d" + std::to_string(i) + "/f", "x");
        t.File("b/g", "x");
        struct stat st;
        EXPECT_EQ(stat(t.Path().c_str(), &st), 0);
        blockDevice = major(st.st_dev) != 0;
        majMin = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
        disk = t.Folder("sys/devices/virtual/block/vdz");
        t.Folder("sys/devices/virtual/block/vdz/queue");
        t.Folder("sys/dev/block");
        EXPECT_EQ(symlink(disk.c_str(), (t.Path() + "sys/dev/block/" + majMin).c_str()), 0);
        ParallelSearch::Storage().MountInfo = t.Path() + "mountinfo";
        ParallelSearch::Storage().SysRoot = t.Path() + "sys";
    }
    ~GapSystem() { ParallelSearch::Storage() = StorageSources(); }
    void Describe(const std::string& type, const char* rotational, uint64_t reads,
                  uint64_t inFlight, const char* inflightFile) {
        std::ofstream(t.Path() + "mountinfo", std::ios::trunc)
            << "30 1 " << majMin << " / / rw - " << type << " /dev/vdz rw\n";
        std::ofstream(disk + "/queue/rotational", std::ios::trunc) << rotational << "\n";
        WriteStat(disk, reads, inFlight);
        if (*inflightFile) std::ofstream(disk + "/inflight", std::ios::trunc) << inflightFile;
    }
    // The statistics line of a disk, replaced in one step (the search may be reading it).
    static void WriteStat(const std::string& disk, uint64_t reads, uint64_t inFlight) {
        std::ofstream(disk + "/stat.new", std::ios::trunc)
            << reads << " 0 " << reads * 8 << " 0 0 0 0 0 " << inFlight << " 0 0 0 0 0 0 0 0\n";
        std::rename((disk + "/stat.new").c_str(), (disk + "/stat").c_str());
    }

    TempDir t;
    bool blockDevice = false;
    std::string majMin, disk;
};

// The read hook of the gap's runs: each folder read of a walk takes 5 ms (the first walk,
// 41 folders, lasts 200 ms or more). Notes when each walk thread read first.
struct SlowDisk {
    static inline std::mutex m;
    static inline std::map<std::thread::id, std::chrono::steady_clock::time_point> firstRead;
    static void Hook() {
        char name[16] = "";
        pthread_getname_np(pthread_self(), name, sizeof name);
        if (std::string(name) == "skr-walk") {
            std::lock_guard<std::mutex> lock(m);
            firstRead.emplace(std::this_thread::get_id(), std::chrono::steady_clock::now());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

// A disk that completes a read every millisecond while it lives.
struct ReadingDisk {
    explicit ReadingDisk(const std::string& disk)
        : thread([this, disk] {
              for (uint64_t reads = 1001; !done; ++reads) {
                  GapSystem::WriteStat(disk, reads, 0);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~ReadingDisk() {
        done = true;
        thread.join();
    }
    std::atomic<bool> done{false};
    std::thread thread;
};
} // namespace

// The gap before a worker on seek-bound storage: kept while the disk reads or has reads in
// flight, and on a network file system; cut short when the disk stands still (writes in
// flight do not count) or when the workers before have ended; none elsewhere.
TEST(ParallelSearch, GapBeforeAWorkerOnlyWhileItsStorageIsBusy) {
    struct Case {
        const char* name;
        const char* type;
        const char* rotational;
        bool slow;                // the first walk lasts 200 ms or more
        bool reading;             // the disk completes reads all along
        uint64_t inFlight;        // the statistics' in-flight field (reads and writes)
        const char* inflightFile; // reads and writes in flight apart; "" for none
        int taken, skipped;
    } cases[] = {
        {"disk reading", "ext4", "1", true, true, 0, "", 1, 0},
        {"disk still", "ext4", "1", true, false, 0, "", 0, 1},
        {"disk still, a read in flight", "ext4", "1", true, false, 1, "", 1, 0},
        {"disk still, a read in flight apart", "ext4", "1", true, false, 1, "1 0\n", 1, 0},
        {"disk still, only writes in flight", "ext4", "1", true, false, 3, "0 3\n", 0, 1},
        {"disk reading, first walk ended", "ext4", "1", false, true, 0, "", 0, 1},
        {"network file system", "nfs4", "0", true, false, 0, "", 1, 0},
        {"network file system, first walk ended", "nfs4", "0", false, false, 0, "", 0, 1},
        {"disk that does not seek", "ext4", "0", true, true, 0, "", 0, 0},
    };
    const int oldHelpers = Tuning().ReadAheadThreads;
    Tuning().ReadAheadThreads = 0; // only the walks read, each in its own worker
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GapSystem sys;
        if (!sys.blockDevice && std::string(c.type) != "nfs4") {
            GTEST_LOG_(INFO) << "skipped: the temporary folder has no block device";
            continue;
        }
        sys.Describe(c.type, c.rotational, 1000, c.inFlight, c.inflightFile);
        {
            std::lock_guard<std::mutex> lock(SlowDisk::m);
            SlowDisk::firstRead.clear();
        }
        if (c.slow) SetReadHook(&SlowDisk::Hook);
        std::optional<ReadingDisk> reading;
        if (c.reading) reading.emplace(sys.disk);
        ExtendedCriteria x = Criteria({{sys.t.Path() + "a/", true}, {sys.t.Path() + "b/", true}});
        const auto go = std::chrono::steady_clock::now();
        SearchOperation* op = nullptr;
        auto got = RunSearch(x, true, &op);
        SetReadHook(nullptr);
        std::unique_ptr<SearchOperation> hold(op);
        EXPECT_EQ(got.size(), 41u);
        ASSERT_TRUE(op->Handler);
        EXPECT_EQ(op->Handler->GapsTaken, c.taken);
        EXPECT_EQ(op->Handler->GapsSkipped, c.skipped);
        if (c.taken && c.slow) {
            // The second walk read first no sooner than 100 ms after the run began.
            std::lock_guard<std::mutex> lock(SlowDisk::m);
            ASSERT_EQ(SlowDisk::firstRead.size(), 2u);
            auto last = std::max(SlowDisk::firstRead.begin()->second,
                                 std::next(SlowDisk::firstRead.begin())->second);
            EXPECT_GE(last - go, std::chrono::milliseconds(100));
        }
    }
    Tuning().ReadAheadThreads = oldHelpers;
}

TEST(ParallelSearch, StopShowsWhatWasFound) {
    TempDir t;
    for (int i = 0; i < 4000; ++i)
        t.File("d" + std::to_string(i % 40) + "/f" + std::to_string(i), "x");
    skr::test::FakeUi ui;
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    FileSearch op(false, &x, nullptr);
    op.Go();
    op.Stop();
    op.WaitForRun();
    ASSERT_TRUE(op.Records);
    EXPECT_LE(op.Records->Count(), 4000);
    EXPECT_TRUE(ui.Has("ShowFoundPage()") || ui.Info == "No files found.");
}

// A user-interface thread of its own, as the window program has: the coordinator hands the
// progress figures and the end of the run to it and waits, the workers hand found files to an
// open progress window under the progress lock while that thread reads them.
struct UiThreadFake : skr::test::FakeUi {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::pair<const std::function<void()>*, bool*>> queue;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> found; // under ProgressLock(), as the workers hand them over
    int offThread = 0;              // display calls made on another thread
    bool done = false;

    bool IsOpen() const override { return true; }
    void AddFoundFile(const std::string& name, const std::string& folder, const std::string&, bool,
                      int64_t) override {
        found.push_back(folder + name);
    }
    void Check() {
        if (std::this_thread::get_id() != uiThread) ++offThread;
    }
    void ShowFound(uint64_t c) override { Check(), FakeUi::ShowFound(c); }
    void ShowSearchedDirs(uint64_t c) override { Check(), FakeUi::ShowSearchedDirs(c); }
    void ShowState(const std::string& t) override { Check(), FakeUi::ShowState(t); }
    void ShowFoundPage() override { Check(), FakeUi::ShowFoundPage(), done = true; }
    void RunOnUiThread(const std::function<void()>& fn) override {
        if (std::this_thread::get_id() == uiThread) return fn();
        bool finished = false;
        std::unique_lock<std::mutex> lock(m);
        queue.emplace_back(&fn, &finished);
        cv.notify_all();
        cv.wait(lock, [&] { return finished; });
    }
    // The event loop, until the run has shown its list (false when it has not within a
    // minute); meanwhile reads what was handed over.
    bool Loop() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        size_t seen = 0;
        while (!done) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue.empty(); });
            while (!queue.empty()) {
                auto [fn, finished] = queue.front();
                queue.pop_front();
                lock.unlock();
                (*fn)();
                lock.lock();
                *finished = true;
                cv.notify_all();
            }
            lock.unlock();
            std::lock_guard<std::mutex> progress(ProgressLock());
            EXPECT_GE(found.size(), seen); // what was handed over stays
            seen = found.size();
        }
        return true;
    }
};

TEST(ParallelSearch, ProgressHandOverToTheUserInterfaceThread) {
    TempDir t;
    for (int i = 0; i < 3000; ++i)
        t.File("d" + std::to_string(i % 30) + "/f" + std::to_string(i), "x");
    UiThreadFake ui;
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    FileSearch op(false, &x, nullptr);
    op.Go();
    if (!ui.Loop()) {
        // The run waits for this thread, so neither can end: stop here rather than hang.
        ADD_FAILURE() << "the run did not show its list within a minute";
        std::_Exit(1);
    }
    op.WaitForRun();
    EXPECT_EQ(ui.offThread, 0);
    ASSERT_TRUE(op.Records);
    EXPECT_EQ(op.Records->Count(), 3000);
    std::set<std::string> records, handed(ui.found.begin(), ui.found.end());
    for (int64_t i = 0; i < op.Records->Count(); ++i) {
        records.insert(test::RecordPath(test::RecordAt(*op.Records, i)));
    }
    EXPECT_EQ(handed, records);
    EXPECT_EQ(ui.found.size(), records.size());
    EXPECT_EQ(ui.Found, 3000u);
}

TEST(ParallelSearch, NoWalkFolderIsInitFailed) {
    skr::test::FakeUi ui;
    ExtendedCriteria x = Criteria({});
    Prepare(x, true);
    FileSearch op(false, &x, nullptr);
    op.Go();
    op.WaitForRun();
    EXPECT_TRUE(ui.Has("ErrorMsg(20)"));
}

// Reading folders ahead on helpers changes nothing the walk reports, nor its order; a mount
// point inside the tree (whose listed inode differs from its own) is still walked.
TEST(ReadAhead, SameRecordsInTheSameOrder) {
    TempDir t;
    for (int i = 0; i < 600; ++i)
        t.File("d" + std::to_string(i % 7) + "/e" + std::to_string(i % 13) + "/f" +
                   std::to_string(i) + (i % 3 ? ".c" : ".h"),
               "x");
    std::string mnt = t.Folder("d1/mounted");
    bool mounted = mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (mounted) t.File("d1/mounted/inside.c", "x");
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    SetZ(x.Masks[0], "*.c");
    int old = Tuning().ReadAheadThreads;
    Tuning().ReadAheadThreads = 0;
    auto plain = RunSearch(x, false);
    Tuning().ReadAheadThreads = 4;
    auto ahead = RunSearch(x, false);
    auto aheadThreads = RunSearch(x, true);
    Tuning().ReadAheadThreads = old;
    EXPECT_EQ(plain, ahead);
    EXPECT_EQ(plain.size(), aheadThreads.size());
    if (mounted) {
        EXPECT_NE(std::find(ahead.begin(), ahead.end(), t.Path() + "d1/mounted/inside.c"),
                  ahead.end());
        umount(mnt.c_str());
    }
}

// Read ahead across several walk folders: a folder given through a link, one without its
// subfolders, an excluded folder, a wide folder, and files with an archive's extension that
// are archives or are not. The records and their order are those of the walk without helpers,
// on one thread and on several.
TEST(ReadAhead, SeveralWalkFoldersArchivesAndExclusions) {
    TempDir t;
    for (int i = 0; i < 300; ++i)
        t.File("a/s" + std::to_string(i % 5) + "/g" + std::to_string(i % 3) + "/f" +
                   std::to_string(i) + ".txt",
               "x");
    for (int i = 0; i < 3000; ++i) t.File("b/wide/w" + std::to_string(i) + ".txt", "x");
    t.File("b/skip/hidden.txt", "x");
    t.File("c/top.txt", "x");
    t.File("c/below/not-walked.txt", "x");
    t.File("a/fake.zip", "this is no archive");
    t.File("src/readme.txt", "inside");
    bool zip = test::HaveTool("zip");
    if (zip) {
        std::string cmd =
            "cd " + test::ShellQuote(t.Path() + "src") + " && zip -q ../a/s1/real.zip readme.txt";
        ASSERT_EQ(test::Run(cmd), 0);
    }
    ASSERT_EQ(symlink((t.Path() + "b").c_str(), (t.Path() + "link-to-b").c_str()), 0);
    ExtendedCriteria x =
        Criteria({{t.Path() + "a", true}, {t.Path() + "link-to-b", true}, {t.Path() + "c", false}});
    SetZ(x.Masks[0], "*.txt");
    SetZ(x.Masks[1], "*.zip");
    SetZ(x.ExclFolders[0], t.Path() + "link-to-b/skip/");
    x.ExclSearch[0] = 1;
    x.ExclSubdir[0] = 1;
    auto run = [&](int helpers, bool threads) {
        int old = Tuning().ReadAheadThreads;
        Tuning().ReadAheadThreads = helpers;
        Prepare(x, threads);
        Options().SearchArchives = 1;
        auto op = std::make_unique<FileSearch>(false, &x, nullptr);
        op->Go();
        op->WaitForRun();
        Tuning().ReadAheadThreads = old;
        std::vector<std::string> out;
        for (int64_t i = 0; op->Records && i < op->Records->Count(); ++i) {
            FoundRecord r = test::RecordAt(*op->Records, i);
            out.push_back(test::RecordPath(r) + ":" +
                          GetShortString(r.Entry.Name, sizeof r.Entry.Name));
        }
        return out;
    };
    auto plain = run(0, false);
    EXPECT_EQ(plain.size(), 300u + 3000u + 1u + 1u + (zip ? 2u : 0u));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), t.Path() + "a/fake.zip:"), 1);
    if (zip) {
        EXPECT_EQ(std::count(plain.begin(), plain.end(), t.Path() + "a/s1/real.zip:readme.txt"), 1);
    }
    EXPECT_EQ(run(4, false), plain);
    EXPECT_EQ(run(1, false), plain);
    auto threads = run(4, true);
    std::sort(plain.begin(), plain.end());
    std::sort(threads.begin(), threads.end());
    EXPECT_EQ(threads, plain);
}

namespace {
struct RunOutcome {
    std::vector<std::string> records; // folder + name, in list order
    SearchCounters counters;
};

RunOutcome RunWithHelpers(const ExtendedCriteria& x, bool threads, int helpers) {
    int old = Tuning().ReadAheadThreads;
    Tuning().ReadAheadThreads = helpers;
    SearchOperation* op = nullptr;
    RunOutcome out;
    out.records = RunSearch(x, threads, &op);
    std::unique_ptr<SearchOperation> hold(op);
    out.counters = op->Counters;
    Tuning().ReadAheadThreads = old;
    return out;
}

void Exclude(ExtendedCriteria& x, int slot, const std::string& folder, bool subfolders) {
    SetZ(x.ExclFolders[slot], folder);
    x.ExclSearch[slot] = 1;
    x.ExclSubdir[slot] = subfolders;
}
} // namespace

// The helpers of a run read the folders of all its workers from the start. Nothing a worker
// reports changes: the same records in the same order and the same counters as without
// helpers, for one folder split in two lists with excluded folders in both halves, and for
// more folder lists than may walk at once.
TEST(ReadAhead, WorkersOfARunShareTheHelpers) {
    TempDir t;
    for (int d = 0; d < 12; ++d)
        for (int i = 0; i < 30; ++i)
            t.File("split/d" + std::to_string(d) + "/s" + std::to_string(i % 4) + "/f" +
                       std::to_string(i) + (i % 3 ? ".txt" : ".log"),
                   "x");
    t.File("split/own.txt", "x");
    t.File("split/d1/skip/deep/no.txt", "x");  // excluded with its subfolders, first half
    t.File("split/d9/only/no.txt", "x");       // excluded without them, second half: the
    t.File("split/d9/only/below/no.txt", "x"); // walk does not enter it on its way either
    t.File("split/d10/.hidden/h.txt", "x");
    ASSERT_EQ(symlink((t.Path() + "split/d2").c_str(), (t.Path() + "split/d11/link").c_str()), 0);
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 40; ++i)
            t.File("many/m" + std::to_string(k) + "/x" + std::to_string(i % 5) + "/f" +
                       std::to_string(i) + ".txt",
                   "x");

    ExtendedCriteria split = Criteria({{t.Path() + "split", true}});
    SetZ(split.Masks[0], "*.txt");
    SetZ(split.ExclMasks[0], "f1?.txt");
    Exclude(split, 0, t.Path() + "split/d1/skip/", true);
    Exclude(split, 1, t.Path() + "split/d9/only/", false);
    std::vector<std::pair<std::string, bool>> folders;
    for (int k = 0; k < 6; ++k) folders.emplace_back(t.Path() + "many/m" + std::to_string(k), true);
    ExtendedCriteria many = Criteria(folders);

    int oldLimit = Tuning().MaxFolderThreads;
    Tuning().MaxFolderThreads = 4; // two of the six lists wait for a slot
    for (const auto& [name, x] : {std::pair{"split", split}, std::pair{"many", many}}) {
        SCOPED_TRACE(name);
        RunOutcome plain = RunWithHelpers(x, true, 0);
        ASSERT_FALSE(plain.records.empty());
        for (int helpers : {1, 4, -1}) {
            RunOutcome ahead = RunWithHelpers(x, true, helpers);
            EXPECT_EQ(ahead.records, plain.records) << helpers << " helpers";
            EXPECT_EQ(ahead.counters, plain.counters) << helpers << " helpers";
        }
        auto single = RunWithHelpers(x, false, -1).records;
        auto multi = plain.records;
        std::sort(single.begin(), single.end());
        std::sort(multi.begin(), multi.end());
        EXPECT_EQ(multi, single);
    }
    Tuning().MaxFolderThreads = oldLimit;
    auto got = RunWithHelpers(split, true, -1).records;
    auto has = [&](const std::string& rel) {
        return std::find(got.begin(), got.end(), t.Path() + rel) != got.end();
    };
    EXPECT_TRUE(has("split/own.txt"));
    EXPECT_TRUE(has("split/d9/s1/f1.txt"));
    EXPECT_FALSE(has("split/d9/only/below/no.txt"));
    EXPECT_TRUE(has("split/d10/.hidden/h.txt"));
    EXPECT_FALSE(has("split/d1/skip/deep/no.txt"));
    EXPECT_FALSE(has("split/d9/only/no.txt"));
    EXPECT_FALSE(has("split/d11/link/s1/f1.txt")); // the link is not followed
    EXPECT_FALSE(has("split/d0/s1/f13.txt"));      // excluded mask
}

// A stop soon after the start, while helpers may still read the folders of a worker that
// never walks: the run ends and shows records of its folders only, each once.
TEST(ReadAhead, StopWhileHelpersReadAWaitingWorkersFolders) {
    TempDir t;
    for (int i = 0; i < 6000; ++i)
        t.File("d" + std::to_string(i % 60) + "/e" + std::to_string(i % 7) + "/f" +
                   std::to_string(i),
               "x");
    ExtendedCriteria x = Criteria({{t.Path(), true}});
    Exclude(x, 0, t.Path() + "d5/", true);
    int old = Tuning().ReadAheadThreads;
    Tuning().ReadAheadThreads = 4;
    for (int wait : {0, 30, 150}) {
        SCOPED_TRACE(wait);
        skr::test::FakeUi ui;
        Prepare(x, true);
        FileSearch op(false, &x, nullptr);
        op.Go();
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        op.Stop();
        op.WaitForRun();
        ASSERT_TRUE(op.Records);
        std::set<std::string> seen;
        for (int64_t i = 0; i < op.Records->Count(); ++i) {
            std::string path = test::RecordPath(test::RecordAt(*op.Records, i));
            EXPECT_EQ(path.rfind(t.Path(), 0), 0u) << path;
            EXPECT_EQ(path.find("/d5/"), std::string::npos) << path;
            EXPECT_TRUE(seen.insert(path).second) << path << " twice";
        }
        EXPECT_LE(seen.size(), 6000u - 100u);
    }
    Tuning().ReadAheadThreads = old;
}

// A walk that has not started yet is read ahead all the same: once it starts, each folder it
// takes was read by a helper, with the entries the folder holds and without the subfolders
// the walk excludes.
TEST(ReadAhead, AWalkThatStartsLaterFindsItsFoldersRead) {
    TempDir t;
    for (int i = 0; i < 100; ++i)
        t.File("a/x" + std::to_string(i % 10) + "/f" + std::to_string(i), "x");
    for (int i = 0; i < 200; ++i)
        t.File("b/y" + std::to_string(i % 8) + "/z" + std::to_string(i % 3) + "/f" +
                   std::to_string(i),
               "x");
    t.File("b/skip/g", "x");
    std::set<dev_t> none;
    FolderPrefetcher pool(none, 3);
    auto fns = [](const std::string& excluded) {
        FolderPrefetcher::WalkFns f;
        f.needsStatus = [](std::string_view, uint8_t) { return EntryNeed::kStatus; };
        f.isExcluded = [excluded](const std::string& p) { return p == excluded; };
        return f;
    };
    size_t first = pool.AddWalk(fns(""), {t.Path() + "a/"});
    size_t later = pool.AddWalk(fns(t.Path() + "b/skip/"), {t.Path() + "b/"});

    auto namesOf = [](const FolderListing& l) {
        std::set<std::string> s;
        for (const auto& it : l.items) s.insert(l.Name(it));
        return s;
    };
    // The first walk, as the walker goes: a folder no helper has is read here.
    std::function<void(FolderPrefetcher::NodePtr)> walkFirst = [&](FolderPrefetcher::NodePtr n) {
        FolderListing own;
        const FolderListing* l = pool.Take(*n);
        if (!l) {
            int fd = open(n->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ReadListing(fd, own, [](std::string_view, uint8_t) { return EntryNeed::kStatus; });
            close(fd);
            pool.MakeChildren(*n, own);
        }
        for (auto& c : n->children) walkFirst(c);
        pool.Retire(std::move(n));
    };
    pool.StartWalk(first);
    walkFirst(pool.Root(first, 0));
    pool.EndWalk(first);

    // The later walk waits for the helpers to have read each folder before it takes it.
    int folders = 0;
    std::function<void(FolderPrefetcher::NodePtr)> walkLater = [&](FolderPrefetcher::NodePtr n) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (n->state.load() != FolderPrefetcher::kDone &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const FolderListing* l = pool.Take(*n);
        ASSERT_NE(l, nullptr) << n->path << " was not read ahead";
        ++folders;
        FolderListing direct;
        int fd = open(n->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ReadListing(fd, direct, [](std::string_view, uint8_t) { return EntryNeed::kStatus; });
        close(fd);
        EXPECT_EQ(namesOf(*l), namesOf(direct)) << n->path;
        for (const auto& it : l->items) EXPECT_TRUE(it.statted) << n->path << l->Name(it);
        for (auto& c : n->children) {
            EXPECT_NE(c->path, t.Path() + "b/skip/");
            walkLater(c);
        }
        pool.Retire(std::move(n));
    };
    pool.StartWalk(later);
    walkLater(pool.Root(later, 0));
    pool.EndWalk(later);
    EXPECT_EQ(folders, 1 + 8 + 8 * 3); // "b", its "y" and their "z" folders, not "skip"
}

/*
 * Runs whole searches over small trees and checks that several worker threads, or helpers that
 * read folders ahead, find the same records as a plain walk on one thread. Criteria describes the
 * folders, Prepare turns that into the global options and walk lists, and a TFind built afterwards
 * is driven by Go and then WaitForRun before its Records are read. Options, tuning and walk lists
 * are shared by the whole process, so a test that changes the tuning puts the old value back.
 * Order is compared where the walk fixes it; elsewhere the results are sorted or counted.
 */
#include "engine/SearchContext.h"
#include "engine/TFunc.h"
#include "engine/TMyThreadHandler.h"
#include "engine/TSearchThread.h"
#include "engine/TextSlots.h"
#include "support/FakeUi.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <sys/mount.h>
#include <thread>

using namespace skr;
using skr::test::TempDir;

namespace {
// Each pair is a folder and whether its subfolders are walked, and takes the slot of its position.
// The slots are fixed arrays, so the list must fit them; an empty list leaves no folder switched
// on.
TExtPar Criteria(const std::vector<std::pair<std::string, bool>>& folders) {
    TExtPar x = EmptyExtPar();
    SetZ(x.Masks[0], "*");
    for (size_t i = 0; i < folders.size(); ++i) {
        SetZ(x.Folders[i], folders[i].first);
        x.FolderSearch[i] = 1;
        x.FolderSubdir[i] = folders[i].second;
    }
    return x;
}

// Starts from the default options each time, so nothing set by an earlier test remains. A caller
// that wants another option, such as archives, has to set it after this call.
void Prepare(const TExtPar& x, bool threads) {
    Options() = DefaultOptions("/nonexistent/");
    Options().SearchArchives = 0;
    Options().MultiThreaded = threads;
    MakeWalkLists(false, EmptyEasyPar(), x, true, WalkLists());
}

// Returns folder plus name in list order, or nothing when the run left no list. The operation is
// freed on return unless keep is given.
std::vector<std::string> RunSearch(const TExtPar& x, bool threads, TFunc** keep = nullptr) {
    Prepare(x, threads);
    auto op = std::make_unique<TFind>(false, &x, nullptr);
    op->Go();
    op->WaitForRun();
    std::vector<std::string> out;
    if (op->Records)
        for (int64_t i = 0; i < op->Records->Count(); ++i) {
            // Copied out of the list's raw bytes, so the record is read without relying on its
            // alignment there.
            TFoundRec r;
            std::memcpy(&r, op->Records->Get(i), sizeof r);
            out.push_back(GetShortString(r.Folder, sizeof r.Folder) +
                          GetShortString(r.Name, sizeof r.Name));
        }
    // From here the caller owns the operation and must delete it.
    if (keep) *keep = op.release();
    return out;
}
} // namespace

TEST(ParallelSearch, SplitsOneFolderInTwoSortedHalves) {
    TempDir t;
    for (const char* d : {"b", "A", "e", "C", "d", "f", "g", "h", "I"})
        t.File(std::string(d) + "/x.txt", "x");
    t.File("own.txt", "x");
    TExtPar x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    TFind op(false, &x, nullptr);
    ASSERT_EQ(op.PrepDirListsFolders(), 2);
    // Nine subfolders and the folder itself make ten entries, five for each worker.
    ASSERT_EQ(op.DirLists[0].size(), 5u);
    EXPECT_EQ(op.DirLists[0][0].Path, t.Path());
    // The folder itself is walked for own.txt alone. With its subfolders on, worker 0 would walk
    // again what both lists already name.
    EXPECT_FALSE(op.DirLists[0][0].Subfolders);
    EXPECT_EQ(op.DirLists[0][1].Path, t.Path() + "A/");
    EXPECT_EQ(op.DirLists[0][4].Path, t.Path() + "d/");
    ASSERT_EQ(op.DirLists[1].size(), 5u);
    EXPECT_EQ(op.DirLists[1][0].Path, t.Path() + "e/");
    EXPECT_EQ(op.DirLists[1][4].Path, t.Path() + "I/");

    TExtPar flat = Criteria({{t.Path(), false}});
    Prepare(flat, true);
    TFind op2(false, &flat, nullptr);
    // Without subfolders there is nothing to divide, so one list is enough.
    EXPECT_EQ(op2.PrepDirListsFolders(), 1);

    TempDir empty;
    TExtPar e = Criteria({{empty.Path(), true}});
    Prepare(e, true);
    TFind op3(false, &e, nullptr);
    ASSERT_EQ(op3.PrepDirListsFolders(), 1);
    // Subfolders were asked for, but none exist, so the single entry has them turned off.
    EXPECT_FALSE(op3.DirLists[0][0].Subfolders);
}

// The split turns a/ and skip/ into walk folders of their own. The exclusion must hold for these
// too, not just for folders met further down, or skip/y.txt would be listed.
TEST(ParallelSearch, SplitSubfoldersStillPassTheFolderExclusions) {
    TempDir t;
    t.File("a/x.txt", "x");
    t.File("skip/y.txt", "x");
    TExtPar x = Criteria({{t.Path(), true}});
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
    TExtPar x = Criteria({{t.Path(), true}});
    auto single = RunSearch(x, false);
    TFunc* op = nullptr;
    auto multi = RunSearch(x, true, &op);
    std::unique_ptr<TFunc> hold(op);
    // The figures of both workers have to add up to one total.
    EXPECT_EQ(op->Counters[0], 40u);
    ASSERT_EQ(multi.size(), single.size());
    // Sorted copies are compared, because the order of multi itself is still needed below.
    auto s1 = single, s2 = multi;
    std::sort(s1.begin(), s1.end());
    std::sort(s2.begin(), s2.end());
    EXPECT_EQ(s1, s2);
    // Worker 0 walks d0..d3 (sorted first half); its records come first.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_LT(multi[i].substr(t.Path().size(), 2), "d4") << multi[i];
}

// With one thread allowed, the three folders are walked in the order of their slots, so the exact
// order can be expected although threads are on.
TEST(ParallelSearch, LimitOneWalksOneAfterTheOther) {
    TempDir a, b, c;
    a.File("1", "x");
    b.File("2", "x");
    c.File("3", "x");
    int old = Tuning().MaxFolderThreads;
    Tuning().MaxFolderThreads = 1;
    TExtPar x = Criteria({{a.Path(), false}, {b.Path(), false}, {c.Path(), false}});
    auto got = RunSearch(x, true);
    Tuning().MaxFolderThreads = old;
    EXPECT_EQ(got, (std::vector<std::string>{a.Path() + "1", b.Path() + "2", c.Path() + "3"}));
}

TEST(ParallelSearch, StopShowsWhatWasFound) {
    TempDir t;
    for (int i = 0; i < 4000; ++i)
        t.File("d" + std::to_string(i % 40) + "/f" + std::to_string(i), "x");
    // Declared before the operation, so it is destroyed after it.
    skr::test::FakeUi ui;
    TExtPar x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    TFind op(false, &x, nullptr);
    op.Go();
    // The stop can land anywhere in the walk, so any count up to 4000 is right. What must hold is
    // that the run ends with either a shown list or the message that nothing was found.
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
    // Guards the queue and the finished flags of the waiting callers.
    std::mutex m;
    // Serves both directions: it wakes Loop for a new call and a caller for its finished flag.
    std::condition_variable cv;
    // Points at the caller's function and at a flag on its stack. Both stay valid because the
    // caller does not return before the flag is set.
    std::deque<std::pair<const std::function<void()>*, bool*>> queue;
    // Taken at construction, so the object must be made on the thread that will run Loop.
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> found; // under ProgressLock(), as the workers hand them over
    int offThread = 0;              // display calls made on another thread
    // Loop ends on this flag alone; a run that never shows its page ends in the timeout.
    bool done = false;

    bool IsOpen() const override { return true; }
    void AddFoundFile(const std::string& name, const std::string& folder, const std::string&, bool,
                      int64_t) override {
        // No Check() here: this call comes from the workers, unlike the display calls below.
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
        // A call already on this thread runs at once; queued, it would wait for the very thread it
        // blocks.
        if (std::this_thread::get_id() == uiThread) return fn();
        bool finished = false;
        std::unique_lock<std::mutex> lock(m);
        queue.emplace_back(&fn, &finished);
        cv.notify_all();
        // Waiting releases m, so Loop can take the call. The flag is tested again at each wake,
        // since the notice may be for another caller.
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
            // The short limit lets the loop check its deadline and read the found files even when
            // no call arrives.
            cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue.empty(); });
            while (!queue.empty()) {
                auto [fn, finished] = queue.front();
                queue.pop_front();
                // Released while the call runs, so other threads can queue theirs meanwhile.
                lock.unlock();
                (*fn)();
                // The flag is set under m, so the waiting caller cannot miss it. Once m is free
                // again the caller may return and its flag is gone, so it must not be touched
                // later.
                lock.lock();
                *finished = true;
                cv.notify_all();
            }
            // Let go before the progress lock is taken, so Loop never holds both and sets no order
            // between them.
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
    TExtPar x = Criteria({{t.Path(), true}});
    Prepare(x, true);
    TFind op(false, &x, nullptr);
    op.Go();
    // Has to come before WaitForRun: that would block this thread while the coordinator waits for
    // it to run a queued call.
    if (!ui.Loop()) {
        // The run waits for this thread, so neither can end: stop here rather than hang.
        ADD_FAILURE() << "the run did not show its list within a minute";
        std::_Exit(1);
    }
    op.WaitForRun();
    EXPECT_EQ(ui.offThread, 0);
    ASSERT_TRUE(op.Records);
    EXPECT_EQ(op.Records->Count(), 3000);
    // The workers have ended, so found is read without the lock. Equal sets together with equal
    // sizes show that no file was handed over twice.
    std::set<std::string> records, handed(ui.found.begin(), ui.found.end());
    for (int64_t i = 0; i < op.Records->Count(); ++i) {
        TFoundRec r;
        std::memcpy(&r, op.Records->Get(i), sizeof r);
        records.insert(GetShortString(r.Folder, sizeof r.Folder) +
                       GetShortString(r.Name, sizeof r.Name));
    }
    EXPECT_EQ(handed, records);
    EXPECT_EQ(ui.found.size(), records.size());
    EXPECT_EQ(ui.Found, 3000u);
}

TEST(ParallelSearch, NoWalkFolderIsInitFailed) {
    skr::test::FakeUi ui;
    // With no folder switched on, the run still has to end and report the error.
    TExtPar x = Criteria({});
    Prepare(x, true);
    TFind op(false, &x, nullptr);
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
    // Mounting needs privileges; where it fails, the test goes on without this part. The file is
    // made after the mount, which would otherwise hide it.
    bool mounted = mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (mounted) t.File("d1/mounted/inside.c", "x");
    TExtPar x = Criteria({{t.Path(), true}});
    SetZ(x.Masks[0], "*.c");
    int old = Tuning().ReadAheadThreads;
    Tuning().ReadAheadThreads = 0;
    auto plain = RunSearch(x, false);
    Tuning().ReadAheadThreads = 4;
    auto ahead = RunSearch(x, false);
    auto aheadThreads = RunSearch(x, true);
    Tuning().ReadAheadThreads = old;
    // On one thread the order must match as well. With threads the halves may be joined
    // differently, so there the count is compared.
    EXPECT_EQ(plain, ahead);
    EXPECT_EQ(plain.size(), aheadThreads.size());
    if (mounted) {
        EXPECT_NE(std::find(ahead.begin(), ahead.end(), t.Path() + "d1/mounted/inside.c"),
                  ahead.end());
        // Done before the temporary folder is removed, as a mount point in use cannot be deleted.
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
    // Fits the mask *.zip but cannot be opened as an archive, so it must be listed once, as a
    // plain file.
    t.File("a/fake.zip", "this is no archive");
    // Lies outside the three walk folders, so readme.txt can be found through the archive alone.
    t.File("src/readme.txt", "inside");
    bool zip = test::HaveTool("zip");
    if (zip) {
        std::string cmd =
            "cd " + test::ShellQuote(t.Path() + "src") + " && zip -q ../a/s1/real.zip readme.txt";
        ASSERT_EQ(test::Run(cmd), 0);
    }
    ASSERT_EQ(symlink((t.Path() + "b").c_str(), (t.Path() + "link-to-b").c_str()), 0);
    TExtPar x =
        Criteria({{t.Path() + "a", true}, {t.Path() + "link-to-b", true}, {t.Path() + "c", false}});
    SetZ(x.Masks[0], "*.txt");
    SetZ(x.Masks[1], "*.zip");
    // Spelled through the link, as the walk meets it, not by the real path under b/.
    SetZ(x.ExclFolders[0], t.Path() + "link-to-b/skip/");
    x.ExclSearch[0] = 1;
    x.ExclSubdir[0] = 1;
    auto run = [&](int helpers, bool threads) {
        int old = Tuning().ReadAheadThreads;
        Tuning().ReadAheadThreads = helpers;
        Prepare(x, threads);
        // Set after Prepare, which turns archives off.
        Options().SearchArchives = 1;
        auto op = std::make_unique<TFind>(false, &x, nullptr);
        op->Go();
        op->WaitForRun();
        Tuning().ReadAheadThreads = old;
        std::vector<std::string> out;
        for (int64_t i = 0; op->Records && i < op->Records->Count(); ++i) {
            TFoundRec r;
            std::memcpy(&r, op->Records->Get(i), sizeof r);
            // The part after the colon is the name inside an archive, empty for an ordinary file:
            // "a/fake.zip:" against "a/s1/real.zip:readme.txt".
            out.push_back(GetShortString(r.Folder, sizeof r.Folder) +
                          GetShortString(r.Name, sizeof r.Name) + ":" +
                          GetShortString(r.Entry.Name, sizeof r.Entry.Name));
        }
        return out;
    };
    auto plain = run(0, false);
    // The files under a/, the wide folder, c/top.txt and fake.zip; with the zip tool also real.zip
    // and the entry in it. hidden.txt and not-walked.txt must not count.
    EXPECT_EQ(plain.size(), 300u + 3000u + 1u + 1u + (zip ? 2u : 0u));
    EXPECT_EQ(std::count(plain.begin(), plain.end(), t.Path() + "a/fake.zip:"), 1);
    if (zip) {
        EXPECT_EQ(std::count(plain.begin(), plain.end(), t.Path() + "a/s1/real.zip:readme.txt"), 1);
    }
    EXPECT_EQ(run(4, false), plain);
    EXPECT_EQ(run(1, false), plain);
    auto threads = run(4, true);
    // Sorted only now, as the two comparisons above depend on the order of the walk.
    std::sort(plain.begin(), plain.end());
    std::sort(threads.begin(), threads.end());
    EXPECT_EQ(threads, plain);
}

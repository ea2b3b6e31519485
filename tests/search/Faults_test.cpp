// Faults met on real files by the searches of the engine: a full work folder while a found
// list spills or is sorted, folders that change while they are walked, trees deeper than a
// path may be, link loops, special files, odd names, and stop at any moment. Each ends with a
// message or a skipped entry, leaves the user's files as they were and the work folder empty.
#include "base/FileSystem.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "disks/LargestFiles.h"
#include "records/SortOrders.h"
#include "search/SearchOperation.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace skr;
using skr::test::Entries;
using skr::test::TempDir;

namespace {

struct FaultUi : test::FakeUi {
    std::vector<std::string> Shown; // files the progress window was given, as folder + name
    void AddFoundFile(const std::string& name, const std::string& folder, const std::string&, bool,
                      int64_t) override {
        Shown.push_back(folder + name);
    }
};

ExtendedCriteria Criteria(const std::string& folder, const std::string& mask = "*") {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], mask);
    SetZ(x.Folders[0], folder);
    x.FolderSearch[0] = 1;
    x.FolderSubdir[0] = 1;
    return x;
}

std::vector<std::string> Paths(RecordList* list) {
    std::vector<std::string> out;
    for (int64_t i = 0; list && i < list->Count(); ++i) {
        out.push_back(test::RecordPath(test::RecordAt(*list, i)));
    }
    return out;
}

void WriteFile(const std::string& path, const std::string& content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    if (write(fd, content.data(), content.size()) < 0) {
    }
    close(fd);
}

std::string BaseNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class SearchFaults : public testing::Test {
protected:
    void SetUp() override {
        Options() = DefaultOptions("/nonexistent/program/");
        Options().SearchArchives = 0;
        Options().MultiThreaded = 0;
        Options().IgnoreZeroLength = 0;
        saved = Tuning();
        SetWorkFolder(t.Folder("work"));
        root = t.Folder("tree");
    }
    void TearDown() override {
        Tuning() = saved;
        SetWorkFolder(DefaultWorkFolder());
    }
    // Runs a file search over the tree; the operation stays for the checks.
    std::unique_ptr<FileSearch> Find(bool threads, const std::string& mask = "*") {
        Options().MultiThreaded = threads;
        ext = Criteria(root, mask);
        MakeWalkLists(false, EmptySimpleCriteria(), ext, true, WalkLists());
        auto op = std::make_unique<FileSearch>(false, &ext, nullptr);
        current = op.get();
        op->Go();
        op->WaitForRun();
        return op;
    }

    TempDir t;
    FaultUi ui;
    std::string root;
    ExtendedCriteria ext;
    EngineTuning saved;
    SearchOperation* current = nullptr;
};

// The work folder fills up while the found list spills to its file: the search ends with
// "Disk is full!", shows the records that were stored (and counts only those), and the work
// folder is empty once the search is freed.
TEST_F(SearchFaults, FullWorkFolderWhileTheListSpills) {
    for (bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "threads" : "one thread");
        test::SmallFs vol("256k");
        if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
        SetWorkFolder(vol.Path());
        Tuning().ItemsInMem = 20;
        for (int i = 0; i < 1200; ++i)
            if (threads || i < 600)
                t.File("tree/d" + std::to_string(i % 8) + "/f" + std::to_string(i));
        std::string before = test::State(root);
        ui.Log.clear();
        {
            auto op = Find(threads);
            ASSERT_TRUE(op->Records);
            int64_t n = op->Records->Count();
            EXPECT_GT(n, 20);
            EXPECT_LT(n, threads ? 1200 : 600);
            EXPECT_EQ(op->Counters.Found, static_cast<uint64_t>(n)); // counts what the list holds
            EXPECT_TRUE(ui.Has("ErrorText(Disk is full! " + vol.Path() + ")"));
            EXPECT_TRUE(ui.Has("ShowFoundPage()"));
            EXPECT_EQ(ui.FoundLabel, CountText(n));
            // The records that are there are the files, each once.
            std::vector<std::string> p = Paths(op->Records.get());
            std::sort(p.begin(), p.end());
            EXPECT_EQ(std::unique(p.begin(), p.end()), p.end());
            for (const auto& f : p) EXPECT_EQ(f.rfind(root, 0), 0u) << f;
        }
        EXPECT_EQ(test::State(root), before);
        EXPECT_TRUE(Entries(vol.Path()).empty());
        SetWorkFolder(t.Folder("work"));
    }
}

// The sorter finds no room for its output: "Error in TVLM.dllSort", the list keeps its
// records in their order, and nothing of the sort stays in the work folder.
TEST_F(SearchFaults, FullWorkFolderWhileTheSorterWrites) {
    test::SmallFs vol("1m");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    SetWorkFolder(vol.Path());
    {
        RecordList list(50, kFoundRecSize);
        for (int i = 0; i < 600; ++i) {
            FoundRecord r = ZeroRecord<FoundRecord>();
            SetShortString(r.Name, sizeof r.Name, "n" + std::to_string(999 - i));
            r.Size = i;
            ASSERT_TRUE(list.Add(&r));
        }
        ASSERT_TRUE(list.Flush());
        vol.Fill(64 * 1024); // far less than the 482 KB the output needs
        EXPECT_FALSE(list.Sort(kSortNameAsc));
        EXPECT_TRUE(ui.Has("ErrorText(Error in TVLM.dllSort)"));
        EXPECT_EQ(Entries(vol.Path()), std::vector<std::string>{BaseNameOf(list.FileName())});
        for (int i = 0; i < 600; i += 37) {
            FoundRecord r;
            std::memcpy(&r, list.Get(i), sizeof r);
            EXPECT_EQ(r.Size, i);
        }
        // With room again the same list sorts.
        vol.Unfill();
        EXPECT_TRUE(list.Sort(kSortNameAsc));
        FoundRecord first;
        std::memcpy(&first, list.Get(0), sizeof first);
        EXPECT_EQ(GetShortString(first.Name, sizeof first.Name), "n400");
    }
    EXPECT_TRUE(Entries(vol.Path()).empty());
}

// The work folder goes while the program runs (a cleaner of old temporary files): the next
// search makes it again; when its parent went too, the search ends with a message and a
// progress window that lets the user go back, not one that waits forever.
TEST_F(SearchFaults, WorkFolderRemovedWhileTheProgramRuns) {
    t.File("tree/a.txt", "x");
    const std::string work = t.Path() + "gone/work/";
    for (bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "threads" : "one thread");
        test::Run("mkdir -p " + test::ShellQuote(work));
        SetWorkFolder(work);
        test::Run("rm -rf " + test::ShellQuote(work));
        {
            auto op = Find(threads);
            EXPECT_EQ(Paths(op->Records.get()), std::vector<std::string>{root + "a.txt"});
            struct stat st;
            EXPECT_TRUE(stat(work.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700);
        }
        test::Run("rm -rf " + test::ShellQuote(t.Path() + "gone"));
        ui.Log.clear();
        auto op = Find(threads);
        EXPECT_FALSE(op->Records && op->Records->Count() > 0);
        bool said = false;
        for (const auto& l : ui.Log) said = said || l.rfind("ErrorText(TFunc.", 0) == 0;
        EXPECT_TRUE(said);
        EXPECT_TRUE(ui.Has("Stop(0)"));
        EXPECT_TRUE(ui.Has("MainWindowButton(1)"));
    }
}

// A folder of the tree is removed, renamed, made unreadable or replaced by a file while the
// walk is on its way to it: the walk goes on with the rest of the tree.
TEST_F(SearchFaults, FolderChangedDuringTheWalk) {
    struct Case {
        const char* name;
        std::function<void(const std::string& b)> change;
    };
    const Case cases[] = {
        {"removed", [](const std::string& b) { test::Run("rm -rf " + test::ShellQuote(b)); }},
        {"renamed", [](const std::string& b) { rename(b.c_str(), (b + "-moved").c_str()); }},
        {"unreadable", [](const std::string& b) { chmod(b.c_str(), 0); }},
        {"replaced by a file",
         [](const std::string& b) {
             test::Run("rm -rf " + test::ShellQuote(b));
             WriteFile(b, "now a file");
         }},
    };
    test::ActAsNobody nobody(t.Path()); // root reads an unreadable folder anyway
    for (const auto& c : cases) {
        for (int ahead : {0, -1}) {
            SCOPED_TRACE(std::string(c.name) + (ahead ? ", read ahead" : ""));
            Tuning().ReadAheadThreads = ahead;
            test::Run("rm -rf " + test::ShellQuote(root) + "*");
            // "a" holds "b": the walk lists "a" and takes its files before it enters "b".
            t.File("tree/a/1.txt", "1");
            for (int i = 0; i < 5; ++i) t.File("tree/a/b/sub" + std::to_string(i) + "/x.txt", "x");
            t.File("tree/c/2.txt", "2");
            std::string b = root + "a/b";
            bool changed = false;
            ui.OnPump = [&] {
                if (changed || !current || !current->SingleThread ||
                    current->SingleThread->CurrentFolder != root + "a/")
                    return;
                c.change(b);
                changed = true;
            };
            auto op = Find(false, "*.txt");
            ui.OnPump = nullptr;
            EXPECT_TRUE(changed);
            auto p = Paths(op->Records.get());
            EXPECT_TRUE(Contains(p, root + "a/1.txt"));
            EXPECT_TRUE(Contains(p, root + "c/2.txt"));
            if (ahead == 0) {
                EXPECT_EQ(p.size(), 2u); // nothing of "b" was read before
            }
            chmod(b.c_str(), 0700);
        }
    }
}

// Another thread keeps removing and making folders while a multi-threaded walk runs over
// them: the walk ends, each record names a path that was in the tree, no file twice.
TEST_F(SearchFaults, FoldersComeAndGoDuringAMultiThreadedWalk) {
    for (int d = 0; d < 30; ++d)
        for (int f = 0; f < 20; ++f)
            t.File("tree/d" + std::to_string(d) + "/f" + std::to_string(f));
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int round = 0; !done; ++round) {
            std::string d = root + "d" + std::to_string(round % 30);
            test::Run("rm -rf " + test::ShellQuote(d) + " && mkdir -p " + test::ShellQuote(d) +
                      " && touch " + test::ShellQuote(d + "/again"));
        }
    });
    for (int i = 0; i < 5; ++i) {
        auto op = Find(true);
        auto p = Paths(op->Records.get());
        std::sort(p.begin(), p.end());
        EXPECT_EQ(std::unique(p.begin(), p.end()), p.end());
        for (const auto& f : p) EXPECT_EQ(f.rfind(root + "d", 0), 0u) << f;
    }
    done = true;
    churn.join();
}

// A tree deeper than a path may be long (PATH_MAX), with a link loop at its bottom: every
// level is walked, the deep file is found with its record marked as cut, and the loop is
// listed as a link of its own.
TEST_F(SearchFaults, TreeDeeperThanPathMaxWithALinkLoop) {
    const std::string level(200, 'L');
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    size_t depth = 0;
    for (; depth * (level.size() + 1) < 2 * PATH_MAX; ++depth) {
        ASSERT_EQ(mkdirat(fd, level.c_str(), 0700), 0);
        int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    int f = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "deep", 4), 4);
    close(f);
    ASSERT_EQ(symlinkat("..", fd, "up"), 0);
    close(fd);

    uint64_t found = 0;
    for (bool threads : {false, true}) {
        auto op = Find(threads, "deep.txt");
        ASSERT_TRUE(op->Records);
        ASSERT_EQ(op->Records->Count(), 1);
        FoundRecord r;
        std::memcpy(&r, op->Records->Get(0), sizeof r);
        EXPECT_EQ(GetShortString(r.Name, sizeof r.Name), "deep.txt");
        EXPECT_EQ(r.Truncated, 1);
        found += op->Counters.Folders;
    }
    EXPECT_GE(found, 2 * depth); // every level, in both runs
    auto op = Find(false, "up");
    EXPECT_EQ(op->Records->Count(), 1); // listed once: the loop is not followed
    SimpleCriteria large = LargeFilesCriteria(root);
    LargestFiles big(3, large);
    big.Go();
    big.WaitForRun();
    ASSERT_TRUE(big.Records);
    EXPECT_EQ(big.Records->Count(), 1);
    // rm walks it by file descriptors, where a path would be too long
    EXPECT_EQ(test::Run("rm -rf " + test::ShellQuote(root + level)), 0);
}

// A FIFO, a socket and a device in the tree are listed as system entries and never opened:
// a FIFO without a writer would block a read forever.
TEST_F(SearchFaults, FifoSocketAndDeviceAreListedNotOpened) {
    t.File("tree/plain.txt", "x");
    ASSERT_EQ(mkfifo((root + "fifo").c_str(), 0600), 0);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock = root + "sock";
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    bool device = mknod((root + "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    Options().ExcludeSystem = 0;
    Options().SearchArchives = 1; // the names below would be tried as archives
    ASSERT_EQ(mkfifo((root + "fifo.zip").c_str(), 0600), 0);
    for (bool threads : {false, true}) {
        auto op = Find(threads);
        auto p = Paths(op->Records.get());
        EXPECT_EQ(p.size(), device ? 5u : 4u);
        for (int64_t i = 0; i < op->Records->Count(); ++i) {
            FoundRecord r;
            std::memcpy(&r, op->Records->Get(i), sizeof r);
            std::string name = GetShortString(r.Name, sizeof r.Name);
            if (name != "plain.txt") {
                EXPECT_EQ(r.Attributes & kAttrSystem, kAttrSystem) << name;
            }
        }
    }
    SimpleCriteria large = LargeFilesCriteria(root);
    LargestFiles big(10, large);
    big.Go();
    big.WaitForRun();
    EXPECT_EQ(Paths(big.Records.get()), std::vector<std::string>{root + "plain.txt"});
    close(s);
}

// Names with a line break, a byte that is no UTF-8 and 255 bytes are found as their bytes; the
// longest is marked as cut (its field holds 200 bytes).
TEST_F(SearchFaults, NamesWithABreakABadByteAnd255Bytes) {
    const std::string names[] = {"line\nbreak.txt",
                                 "bad\xE9"
                                 "byte.txt",
                                 std::string(251, 'n') + ".txt", "sub\ndir/inner.txt"};
    for (const auto& n : names) t.File("tree/" + n, n);
    for (bool threads : {false, true}) {
        auto op = Find(threads, "*.txt");
        auto p = Paths(op->Records.get());
        ASSERT_EQ(p.size(), 4u);
        EXPECT_TRUE(Contains(p, root + names[0]));
        EXPECT_TRUE(Contains(p, root + names[1]));
        EXPECT_TRUE(Contains(p, root + names[3]));
        for (int64_t i = 0; i < op->Records->Count(); ++i) {
            FoundRecord r;
            std::memcpy(&r, op->Records->Get(i), sizeof r);
            bool longName = GetShortString(r.Name, sizeof r.Name)[0] == 'n';
            EXPECT_EQ(r.Truncated != 0, longName);
        }
    }
}

// Stop at any moment: after the stop the walk takes no further file, the found list shows
// exactly what was found until then, and once the search is freed the work folder is empty.
TEST_F(SearchFaults, StopAtAnyMomentShowsWhatWasFound) {
    Tuning().ItemsInMem = 20; // the list spills, so that its file is there to be removed
    for (int i = 0; i < 400; ++i)
        t.File("tree/d" + std::to_string(i % 20) + "/s" + std::to_string(i % 3) + "/f" +
               std::to_string(i));
    for (int stopAt : {1, 2, 3, 7, 15, 40, 100, 100000}) {
        SCOPED_TRACE("stop at pump " + std::to_string(stopAt));
        ui.Log.clear();
        ui.Shown.clear();
        int pumps = 0;
        size_t shownAtStop = SIZE_MAX;
        ui.OnPump = [&] {
            if (++pumps != stopAt || !current) return;
            shownAtStop = ui.Shown.size();
            if (current->SingleThread) current->SingleThread->Stop();
            current->Stop();
        };
        {
            auto op = Find(false);
            ui.OnPump = nullptr;
            ASSERT_TRUE(op->Records);
            int64_t n = op->Records->Count();
            if (shownAtStop != SIZE_MAX) {
                EXPECT_EQ(static_cast<size_t>(n), shownAtStop);
            }
            EXPECT_EQ(Paths(op->Records.get()), ui.Shown);
            if (n > 0) {
                EXPECT_TRUE(ui.Has("ShowFoundPage()"));
                EXPECT_EQ(ui.FoundLabel, CountText(n));
            } else {
                EXPECT_EQ(ui.Info, "No files found.");
            }
        }
        EXPECT_TRUE(Entries(WorkFolder()).empty());
    }
    // The largest files: the files held until the stop are shown, none after a stop at once.
    for (int stopAt : {1, 4, 30, 100000}) {
        SCOPED_TRACE("largest files, stop at pump " + std::to_string(stopAt));
        ui.Log.clear();
        int pumps = 0;
        SimpleCriteria large = LargeFilesCriteria(root);
        LargestFiles big(10, large);
        ui.OnPump = [&] {
            if (++pumps != stopAt) return;
            if (big.SingleThread) big.SingleThread->Stop();
            big.Stop();
        };
        big.Go();
        ui.OnPump = nullptr;
        int64_t n = big.Records ? big.Records->Count() : 0;
        EXPECT_LE(n, 10);
        EXPECT_TRUE(stopAt != 1 || n == 0);
        EXPECT_TRUE(stopAt != 100000 || n == 10);
        if (n == 0) {
            EXPECT_EQ(ui.Info, "No files found.");
        } else {
            EXPECT_TRUE(ui.Has("ShowFoundPage()"));
            EXPECT_EQ(ui.FoundLabel, CountText(n));
        }
    }
    // A multi-threaded walk told to stop while its threads start, walk or are combined.
    for (int delayUs : {0, 100, 1000, 5000, 20000, 100000}) {
        SCOPED_TRACE("threads, stop after " + std::to_string(delayUs) + " us");
        ui.Log.clear();
        Options().MultiThreaded = 1;
        ext = Criteria(root);
        MakeWalkLists(false, EmptySimpleCriteria(), ext, true, WalkLists());
        {
            FileSearch op(false, &ext, nullptr);
            op.Go();
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            op.Stop();
            op.WaitForRun();
            ASSERT_TRUE(op.Records);
            EXPECT_LE(op.Records->Count(), 400);
            EXPECT_TRUE(ui.Has("ShowFoundPage()") || ui.Info == "No files found.");
        }
        EXPECT_TRUE(Entries(WorkFolder()).empty());
    }
}

} // namespace

/*
 * Checks that a bounded search keeps the N largest files. Some checks pass hand-made entries
 * through AcceptFile and AddFile and look at the raw Candidates. Others walk a temporary folder
 * with Go and WaitForRun and read the finished Records and the labels the fake UI captured. The
 * walks depend on shared state: Options() and WalkLists() are filled before each LargestFiles is
 * constructed.
 */
#include "base/TextSlots.h"
#include "disks/LargestFiles.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace skr;

namespace {
// Returns the kept sizes in candidate order, which is not promised to be by size, so callers sort
// before comparing.
std::vector<int64_t> Feed(int wanted, const std::vector<int64_t>& sizes) {
    LargestFiles op(wanted, LargeFilesCriteria("/x/"));
    int n = 0;
    for (int64_t s : sizes) {
        WalkEntry r;
        r.Name = "f" + std::to_string(n++);
        r.Size = s;
        r.Attributes = kAttrArchive;
        if (op.AcceptFile(r)) op.AddFile("/x/", r);
    }
    std::vector<int64_t> kept;
    for (int i = 0; i < op.Candidates.Count(); ++i)
        kept.push_back(static_cast<FoundRecord*>(op.Candidates.Objects(i))->Size);
    return kept;
}
// Names carry the input position (f0, f1, ...), so a caller can tell which of several equal sizes
// was kept.
std::vector<std::string> FeedNames(int wanted, const std::vector<int64_t>& sizes) {
    LargestFiles op(wanted, LargeFilesCriteria("/x/"));
    int n = 0;
    for (int64_t s : sizes) {
        WalkEntry r;
        r.Name = "f" + std::to_string(n++);
        r.Size = s;
        if (op.AcceptFile(r)) op.AddFile("/x/", r);
    }
    std::vector<std::string> kept;
    for (int i = 0; i < op.Candidates.Count(); ++i) {
        auto* rec = static_cast<FoundRecord*>(op.Candidates.Objects(i));
        kept.push_back(GetShortString(rec->Name, sizeof rec->Name));
    }
    return kept;
}
} // namespace

TEST(LargestFiles, KeepsTheLargest) {
    auto a = Feed(3, {100, 90, 80, 70});
    std::sort(a.rbegin(), a.rend());
    EXPECT_EQ(a, (std::vector<int64_t>{100, 90, 80}));
    // The first three fill the list, then 40 pushes out 10 and leaves 40, 30, 20.
    auto b = Feed(3, {10, 30, 20, 40});
    std::sort(b.rbegin(), b.rend());
    EXPECT_EQ(b, (std::vector<int64_t>{40, 30, 20}));
    // A size that only equals the smallest kept one does not displace it: the third 5 is turned
    // away.
    EXPECT_EQ(FeedNames(2, {5, 5, 5}), (std::vector<std::string>{"f0", "f1"}));
    // Of equal smallest sizes the earliest is replaced first.
    auto c = FeedNames(2, {5, 5, 6});
    std::sort(c.begin(), c.end());
    EXPECT_EQ(c, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(LargestFiles::StateText(1), "Searching for largest file.");
    EXPECT_EQ(LargestFiles::StateText(10), "Searching for 10 largest files.");
}

TEST(LargestFiles, WalksAndSortsLargestFirst) {
    skr::test::TempDir t;
    t.File("a/one", std::string(100, 'x'));
    t.File("b/two", std::string(300, 'x'));
    t.File("three", std::string(200, 'x'));
    t.File("four", std::string(50, 'x'));
    for (bool threads : {false, true}) {
        skr::test::FakeUi ui;
        // Reset in each round, so nothing from the round before carries over.
        Options() = DefaultOptions("/nonexistent/");
        Options().SearchArchives = 0;
        Options().MultiThreaded = threads;
        SimpleCriteria crit = LargeFilesCriteria(t.Path());
        MakeWalkLists(true, crit, EmptyExtendedCriteria(), true, WalkLists());
        LargestFiles op(3, crit);
        op.Go();
        // Records is read only after this wait, which matters for the threaded round.
        op.WaitForRun();
        ASSERT_TRUE(op.Records);
        ASSERT_EQ(op.Records->Count(), 3);
        std::vector<int64_t> sizes;
        for (int i = 0; i < 3; ++i) {
            FoundRecord r;
            std::memcpy(&r, op.Records->Get(i), sizeof r);
            sizes.push_back(r.Size);
        }
        EXPECT_EQ(sizes, (std::vector<int64_t>{300, 200, 100})) << threads;
        EXPECT_EQ(ui.FoundLabel, "3");
        // 300 + 200 + 100: the 50-byte file that missed the list is not in the total.
        EXPECT_EQ(ui.SizeLabel, "600 bytes");
        EXPECT_TRUE(ui.Has("ShowState(Searching for 3 largest files.)"));
    }
    skr::test::TempDir empty;
    skr::test::FakeUi ui;
    // The other options still hold what the last loop round set, so archives stay excluded here.
    Options().MultiThreaded = 0;
    SimpleCriteria crit = LargeFilesCriteria(empty.Path());
    MakeWalkLists(true, crit, EmptyExtendedCriteria(), true, WalkLists());
    LargestFiles op(3, crit);
    op.Go();
    EXPECT_EQ(ui.Info, "No files found.");
}

TEST(LargestFiles, ThreadsKeepTheSameLargestAsOneWalk) {
    // Many folders, so that the workers add candidates at the same time.
    skr::test::TempDir t;
    // 7919 and 4001 share no factor and i stays below 4001, so all 1500 sizes differ (i = 1 gives
    // 3918). Without ties the 40 largest are unique; equal sizes at the cut-off would make the
    // result depend on the order in which workers add files.
    for (int i = 0; i < 1500; ++i)
        t.File("d" + std::to_string(i % 25) + "/f" + std::to_string(i),
               std::string(static_cast<size_t>((i * 7919) % 4001), 'x'));
    std::vector<std::vector<std::string>> lists;
    for (bool threads : {false, true}) {
        skr::test::FakeUi ui;
        Options() = DefaultOptions("/nonexistent/");
        Options().SearchArchives = 0;
        Options().MultiThreaded = threads;
        SimpleCriteria crit = LargeFilesCriteria(t.Path());
        MakeWalkLists(true, crit, EmptyExtendedCriteria(), true, WalkLists());
        LargestFiles op(40, crit);
        op.Go();
        op.WaitForRun();
        ASSERT_TRUE(op.Records);
        ASSERT_EQ(op.Records->Count(), 40);
        std::vector<std::string> list;
        for (int i = 0; i < 40; ++i) {
            FoundRecord r = test::RecordAt(*op.Records, i);
            // Size and path together make the final comparison cover which files were kept as well
            // as their order.
            list.push_back(std::to_string(r.Size) + " " + test::RecordPath(r));
        }
        lists.push_back(list);
    }
    EXPECT_EQ(lists[0], lists[1]);
}

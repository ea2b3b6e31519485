#include "base/FileSystem.h"
#include "records/RecordList.h"

#include "tests/support/TestSupport.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace skr;

namespace {
std::vector<uint8_t> Rec(uint16_t size, uint32_t n) {
    std::vector<uint8_t> r(size, static_cast<uint8_t>(n));
    std::memcpy(r.data(), &n, sizeof n);
    return r;
}
uint32_t IdOf(const uint8_t* p) {
    uint32_t n;
    std::memcpy(&n, p, sizeof n);
    return n;
}
int64_t FileLength(const std::string& f) {
    struct stat st;
    return stat(f.c_str(), &st) == 0 ? st.st_size : -1;
}
} // namespace

TEST(RecordList, SpillsPastItsCapacity) {
    RecordList l(20, 804);
    std::vector<uint32_t> seen; // what the observer was shown, in memory and spilled
    l.SetAddObserver([&](const uint8_t* r, uint16_t size) {
        EXPECT_EQ(size, 804);
        seen.push_back(IdOf(r));
    });
    for (uint32_t i = 0; i < 25; ++i) ASSERT_TRUE(l.Add(Rec(804, i).data()));
    EXPECT_EQ(l.Count(), 25);
    ASSERT_EQ(seen.size(), 25u);
    for (uint32_t i = 0; i < 25; ++i) EXPECT_EQ(seen[i], i);
    l.SetAddObserver(nullptr);
    ASSERT_TRUE(l.Flush());
    EXPECT_EQ(FileLength(l.FileName()), 5 * 804);
    for (uint32_t i = 0; i < 25; ++i) EXPECT_EQ(IdOf(l.Get(i)), i);
    EXPECT_EQ(l.Get(25), nullptr);
    EXPECT_EQ(l.Get(-1), nullptr);

    // A record in memory is changed in place; a spilled one only through Put.
    l.Get(3)[100] = 0xAB;
    EXPECT_EQ(l.Get(3)[100], 0xAB);
    l.Get(22)[100] = 0xCD;
    EXPECT_NE(l.Get(22)[100], 0xCD);
    EXPECT_TRUE(l.Put(Rec(804, 99).data(), 22));
    EXPECT_EQ(IdOf(l.Get(22)), 99u);
    // Records read and written back one after the other: every Get sees the last Put.
    for (uint32_t i = 20; i < 25; ++i) {
        ASSERT_NE(l.Get(i), nullptr);
        ASSERT_TRUE(l.Put(Rec(804, 500 + i).data(), i));
    }
    for (uint32_t i = 20; i < 25; ++i) EXPECT_EQ(IdOf(l.Get(i)), 500 + i);
    EXPECT_FALSE(l.Put(Rec(804, 1).data(), 25));
    EXPECT_EQ(l.Count(), 25);

    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    for (uint32_t i = 0; i < 30; ++i) l.Add(Rec(804, 1000 + i).data());
    EXPECT_EQ(IdOf(l.Get(25)), 1025u);
    EXPECT_EQ(l.MemCapacity(), 20);
}

// PutMany over records in memory, in the file (one of them in the read cache) and still in the
// write buffer.
TEST(RecordList, PutManyAcrossMemoryFileAndBuffers) {
    RecordList l(20, 100);
    for (uint32_t i = 0; i < 300; ++i) ASSERT_TRUE(l.Add(Rec(100, i).data()));
    ASSERT_EQ(IdOf(l.Get(100)), 100u); // fills the read cache from 100 on
    std::vector<uint8_t> many;
    for (uint32_t i = 10; i < 295; ++i) {
        auto r = Rec(100, 1000 + i);
        many.insert(many.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(l.PutMany(many.data(), 10, 285));
    for (uint32_t i = 0; i < 300; ++i)
        EXPECT_EQ(IdOf(l.Get(i)), i >= 10 && i < 295 ? 1000 + i : i) << i;
    ASSERT_TRUE(l.Flush());
    for (uint32_t i = 280; i < 300; ++i) EXPECT_EQ(IdOf(l.Get(i)), i < 295 ? 1000 + i : i);
    EXPECT_FALSE(l.PutMany(many.data(), 290, 11));
    EXPECT_FALSE(l.PutMany(many.data(), -1, 2));
    EXPECT_EQ(l.Count(), 300);
}

TEST(RecordList, LargeCapacityIsNotCutTo16Bits) {
    RecordList l(100000, 16);
    EXPECT_EQ(l.MemCapacity(), 100000);
}

TEST(RecordList, SpillFilesAreUniqueInTheWorkFolderAndDeleted) {
    std::string a, b;
    {
        RecordList x(2, 8), y(2, 8);
        a = x.FileName();
        b = y.FileName();
        EXPECT_NE(a, b);
        EXPECT_EQ(a.rfind(WorkFolder() + "SKR", 0), 0u);
        EXPECT_EQ(b.rfind(WorkFolder() + "SKR", 0), 0u);
        EXPECT_EQ(access(a.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    EXPECT_NE(access(b.c_str(), F_OK), 0);
}

TEST(RecordList, AppendListsInOrderWithProgressSteps) {
    RecordList t(4, 8), s1(4, 8), s2(4, 8), s3(4, 8), odd(4, 9);
    for (uint32_t i = 0; i < 6; ++i) s1.Add(Rec(8, i).data());
    for (uint32_t i = 6; i < 8; ++i) s3.Add(Rec(8, i).data());
    ASSERT_TRUE(RecordList::AppendLists(t, {&s1, &s2, &s3}, false));
    ASSERT_EQ(t.Count(), 8);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(IdOf(t.Get(i)), i);
    EXPECT_FALSE(RecordList::AppendLists(t, {&odd}, false));
}

namespace {
std::vector<uint32_t> Ids(RecordList& l) {
    std::vector<uint32_t> ids;
    for (int64_t i = 0; i < l.Count(); ++i) ids.push_back(IdOf(l.Get(i)));
    return ids;
}
// A list of capacity `cap` holding the records first .. first + n - 1.
std::unique_ptr<RecordList> Filled(int64_t cap, uint32_t first, uint32_t n) {
    auto l = std::make_unique<RecordList>(cap, 64);
    for (uint32_t i = 0; i < n; ++i) l->Add(Rec(64, first + i).data());
    return l;
}
} // namespace

// Moving lists gives the list that appending gives, whatever part of them had spilled, and
// the moved records can be changed, added to, sorted and cleared like any others.
TEST(RecordList, MoveListsGivesWhatAppendListsGives) {
    struct Shape {
        int64_t targetCap;
        uint32_t targetRecords;
        std::vector<std::pair<int64_t, uint32_t>> sources; // capacity, records
    };
    const Shape shapes[] = {
        {4, 10, {{4, 10}}},               // both spilled: the source's file is taken over
        {4, 2, {{4, 10}}},                // the target's block fills up first
        {20, 2, {{4, 10}}},               // all fits in the target's block
        {4, 10, {{4, 3}}},                // nothing of the source spilled
        {4, 10, {{4, 0}, {4, 9}}},        // an empty source
        {4, 10, {{4, 10}, {4, 10}}},      // a second source after a taken-over file
        {0, 5, {{0, 7}, {3, 3}, {2, 8}}}, // lists without a block
    };
    for (const auto& sh : shapes) {
        std::vector<std::unique_ptr<RecordList>> a, m;
        auto at = Filled(sh.targetCap, 0, sh.targetRecords);
        auto mt = Filled(sh.targetCap, 0, sh.targetRecords);
        uint32_t next = sh.targetRecords;
        std::vector<RecordList*> as, ms;
        for (const auto& [cap, n] : sh.sources) {
            a.push_back(Filled(cap, next, n));
            m.push_back(Filled(cap, next, n));
            as.push_back(a.back().get());
            ms.push_back(m.back().get());
            next += n;
        }
        ASSERT_TRUE(RecordList::AppendLists(*at, as, false));
        ASSERT_TRUE(RecordList::MoveLists(*mt, ms, false));
        std::vector<uint32_t> want(next);
        for (uint32_t i = 0; i < next; ++i) want[i] = i;
        EXPECT_EQ(Ids(*at), want);
        EXPECT_EQ(Ids(*mt), want);
        for (auto& s : m) EXPECT_EQ(s->Count(), 0);
        m.clear(); // the sources go; the records they held stay readable in the target
        EXPECT_EQ(Ids(*mt), want);

        // Changed in place, then added to: the taken-over records are copied in first.
        if (next > 12) {
            ASSERT_TRUE(mt->Put(Rec(64, 900).data(), 12));
            EXPECT_EQ(IdOf(mt->Get(12)), 900u);
            want[12] = 900;
        }
        ASSERT_TRUE(mt->Add(Rec(64, 1000).data()));
        want.push_back(1000);
        EXPECT_EQ(Ids(*mt), want);
        ASSERT_TRUE(mt->Flush());
        int64_t spilled = std::max<int64_t>(0, mt->Count() - mt->MemCapacity());
        EXPECT_EQ(FileLength(mt->FileName()), spilled * 64);
    }
}

TEST(RecordList, MovedFilesAreDeletedWithTheListOrWhenCleared) {
    auto t = Filled(4, 0, 10);
    auto s = Filled(4, 10, 10);
    ASSERT_TRUE(s->Flush());
    std::string taken = s->FileName();
    ASSERT_TRUE(RecordList::MoveLists(*t, {s.get()}, false));
    s.reset();
    EXPECT_EQ(access(taken.c_str(), F_OK), 0);
    EXPECT_EQ(IdOf(t->Get(19)), 19u);
    t->Clear();
    EXPECT_NE(access(taken.c_str(), F_OK), 0);
    EXPECT_EQ(t->Count(), 0);

    auto t2 = Filled(4, 0, 10);
    auto s2 = Filled(4, 10, 10);
    ASSERT_TRUE(s2->Flush());
    std::string taken2 = s2->FileName();
    ASSERT_TRUE(RecordList::MoveLists(*t2, {s2.get()}, false));
    t2.reset();
    EXPECT_NE(access(taken2.c_str(), F_OK), 0);
}

// PutMany across the list's own file and a file taken over from a moved list.
TEST(RecordList, PutManyAcrossATakenOverFile) {
    auto t = Filled(4, 0, 10);
    auto s = Filled(4, 10, 10);
    ASSERT_TRUE(t->Flush());
    ASSERT_TRUE(s->Flush());
    ASSERT_TRUE(RecordList::MoveLists(*t, {s.get()}, false));
    ASSERT_EQ(t->Count(), 20);
    ASSERT_EQ(IdOf(t->Get(8)), 8u); // a cached stretch across the change of file
    std::vector<uint8_t> many;
    for (uint32_t i = 2; i < 18; ++i) {
        auto r = Rec(64, 100 + i);
        many.insert(many.end(), r.begin(), r.end());
    }
    ASSERT_TRUE(t->PutMany(many.data(), 2, 16));
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(IdOf(t->Get(i)), i >= 2 && i < 18 ? 100 + i : i) << i;
}

// Positions past 2 GiB of spill file: large records keep the count small.
TEST(RecordList, AddressesRecordsBeyondTwoGigabytes) {
    const uint16_t size = 65535;
    const uint32_t n = 32800; // 2.15 GB in the file
    RecordList l(0, size);
    std::vector<uint8_t> r(size, 0);
    for (uint32_t i = 0; i < n; ++i) {
        std::memcpy(r.data(), &i, 4);
        std::memcpy(r.data() + size - 4, &i, 4);
        ASSERT_TRUE(l.Add(r.data())) << i;
    }
    ASSERT_TRUE(l.Flush());
    ASSERT_GT(FileLength(l.FileName()), int64_t{1} << 31);
    for (uint32_t i : {0u, 32767u, 32768u, n - 1}) {
        const uint8_t* p = l.Get(i);
        ASSERT_NE(p, nullptr);
        uint32_t tail;
        std::memcpy(&tail, p + size - 4, 4);
        EXPECT_EQ(IdOf(p), i);
        EXPECT_EQ(tail, i);
    }
}

// A full disk: the Add that meets it fails, the record is not counted, the file keeps its
// length, and later records (after space is freed) stay aligned.
TEST(RecordList, FullDiskLeavesTheListAligned) {
    skr::test::TempDir t;
    std::string mnt = t.Folder("small");
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "needs the right to mount a small tmpfs";
    std::string old = WorkFolder();
    SetWorkFolder(mnt);
    {
        std::string filler = mnt + "filler";
        RecordList l(0, 1000);
        int64_t ok = 0, seen = 0;
        l.SetAddObserver([&](const uint8_t*, uint16_t) { ++seen; });
        std::vector<uint8_t> r(1000, 7);
        for (uint32_t i = 0; i < 1000; ++i) {
            std::memcpy(r.data(), &i, 4);
            if (!l.Add(r.data())) break;
            ++ok;
        }
        ASSERT_LT(ok, 1000);
        EXPECT_EQ(l.Count(), ok);
        EXPECT_EQ(seen, ok) << "a record lost on the full disk is not shown as stored";
        ASSERT_TRUE(l.Flush());
        EXPECT_EQ(FileLength(l.FileName()), ok * 1000);
        for (int64_t i = 0; i < ok; ++i) ASSERT_EQ(IdOf(l.Get(i)), static_cast<uint32_t>(i));
        // Free space and go on: the next record lands at its own place.
        l.Clear();
        for (uint32_t i = 0; i < 3; ++i) {
            std::memcpy(r.data(), &i, 4);
            ASSERT_TRUE(l.Add(r.data()));
        }
        EXPECT_EQ(IdOf(l.Get(2)), 2u);
    }
    SetWorkFolder(old);
    umount(mnt.c_str());
}

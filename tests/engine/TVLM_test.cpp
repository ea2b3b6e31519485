#include "disks/FileSystem.h"
#include "engine/TVLM.h"

#include "support/TestSupport.h"
#include <cstring>
#include <gtest/gtest.h>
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

TEST(TVLM, SpillsPastItsCapacity) {
    TVLM l(20, 804);
    for (uint32_t i = 0; i < 25; ++i) ASSERT_TRUE(l.Add(Rec(804, i).data()));
    EXPECT_EQ(l.Count(), 25);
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
TEST(TVLM, PutManyAcrossMemoryFileAndBuffers) {
    TVLM l(20, 100);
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

TEST(TVLM, LargeCapacityIsNotCutTo16Bits) {
    TVLM l(100000, 16);
    EXPECT_EQ(l.MemCapacity(), 100000);
}

TEST(TVLM, SpillFilesAreUniqueInTheWorkFolderAndDeleted) {
    std::string a, b;
    {
        TVLM x(2, 8), y(2, 8);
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

TEST(TVLM, AppendListsInOrderWithProgressSteps) {
    TVLM t(4, 8), s1(4, 8), s2(4, 8), s3(4, 8), odd(4, 9);
    for (uint32_t i = 0; i < 6; ++i) s1.Add(Rec(8, i).data());
    for (uint32_t i = 6; i < 8; ++i) s3.Add(Rec(8, i).data());
    ASSERT_TRUE(TVLM::AppendLists(t, {&s1, &s2, &s3}, false));
    ASSERT_EQ(t.Count(), 8);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(IdOf(t.Get(i)), i);
    EXPECT_FALSE(TVLM::AppendLists(t, {&odd}, false));
}

// Positions past 2 GiB of spill file: large records keep the count small.
TEST(TVLM, AddressesRecordsBeyondTwoGigabytes) {
    const uint16_t size = 65535;
    const uint32_t n = 32800; // 2.15 GB in the file
    TVLM l(0, size);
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
TEST(TVLM, FullDiskLeavesTheListAligned) {
    skr::test::TempDir t;
    std::string mnt = t.Folder("small");
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "needs the right to mount a small tmpfs";
    std::string old = WorkFolder();
    SetWorkFolder(mnt);
    {
        std::string filler = mnt + "filler";
        TVLM l(0, 1000);
        int64_t ok = 0;
        std::vector<uint8_t> r(1000, 7);
        for (uint32_t i = 0; i < 1000; ++i) {
            std::memcpy(r.data(), &i, 4);
            if (!l.Add(r.data())) break;
            ++ok;
        }
        ASSERT_LT(ok, 1000);
        EXPECT_EQ(l.Count(), ok);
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

// Sorting whole record lists: write-out, reload, and the list after a failed sort.
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"
#include "records/SortOrders.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace skr {
namespace {

// Starts from a zeroed record so that unset bytes are equal in each one and whole records can be
// compared. Group carries the id that tells apart records with the same size and name.
FoundRecord Rec(int64_t size, const std::string& name, int id) {
    FoundRecord r = ZeroRecord<FoundRecord>();
    r.Size = size;
    SetShortString(r.Name, sizeof r.Name, name);
    SetShortString(r.Folder, sizeof r.Folder, "/f/");
    r.Kind = kRecFile;
    r.Group = id;
    return r;
}

int64_t FileLen(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::vector<int64_t> Sizes(RecordList& l) {
    std::vector<int64_t> v;
    for (int64_t i = 0; i < l.Count(); ++i) {
        int64_t size = reinterpret_cast<FoundRecord*>(l.Get(i))->Size; // packed: copy it
        v.push_back(size);
    }
    return v;
}

// Copies the full RecordSize bytes of each record, so a later comparison catches a change in any
// field as well as in the order or the count.
std::vector<std::string> Snapshot(RecordList& l) {
    std::vector<std::string> v;
    for (int64_t i = 0; i < l.Count(); ++i)
        v.emplace_back(reinterpret_cast<const char*>(l.Get(i)), l.RecordSize());
    return v;
}

struct RecordingMessages : IMessages {
    std::vector<std::string> Errors;
    void ErrorText(const std::string& t) override { Errors.push_back(t); }
};

class RecordListSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWorkFolder(dir.Folder("work"));
        SetSortDataFolder(dir.Folder("data"));
        SetUi(&msgs, nullptr, nullptr, nullptr);
    }
    // Takes msgs out of the UI hook before the fixture destroys it and puts back settings that
    // outlive the fixture: two tests lower the sorter memory to 64 KiB, which would otherwise
    // carry over.
    void TearDown() override {
        SetUi(nullptr, nullptr, nullptr, nullptr);
        SetWorkFolder(DefaultWorkFolder());
        SetSortMemoryLimit(64u << 20);
    }
    test::TempDir dir;
    RecordingMessages msgs;
};

// A list that took over another list's file sorts all its records.
TEST_F(RecordListSortTest, MovedListSorts) {
    // With a block of 3, t holds 8 records and s holds 12, so 5 and 9 of them spill and the move
    // has to deal with both blocks and files.
    RecordList t(3, kFoundRecSize), s(3, kFoundRecSize);
    std::vector<int64_t> sizes;
    for (int i = 0; i < 20; ++i) {
        FoundRecord r = Rec((i * 37) % 23, "n", i);
        sizes.push_back(r.Size);
        ASSERT_TRUE((i < 8 ? t : s).Add(&r));
    }
    ASSERT_TRUE(RecordList::MoveLists(t, {&s}, false));
    ASSERT_TRUE(t.Sort(kSortSizeAsc));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(Sizes(t), sizes);
    EXPECT_TRUE(msgs.Errors.empty());
}

TEST_F(RecordListSortTest, SpilledListSortsAndKeepsAddressing) {
    RecordList l(20, kFoundRecSize);
    std::vector<int64_t> sizes = {50, 3,  99, 7, 12, 0,  44, 81, 5,  23, 61, 17, 38,
                                  2,  90, 71, 9, 30, 55, 64, 1,  77, 41, 18, 66};
    for (size_t i = 0; i < sizes.size(); ++i) {
        FoundRecord r = Rec(sizes[i], "n", static_cast<int>(i));
        ASSERT_TRUE(l.Add(&r));
    }
    ASSERT_TRUE(l.Sort(kSortSizeAsc));
    std::vector<int64_t> want = sizes;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Sizes(l), want);
    // Before the sort only 5 records were past the block. Afterwards the file holds all 25, the
    // first 20 of them also in the memory block; FileHead gives that count of mirrored records, so
    // record i sits at byte i * 804.
    EXPECT_EQ(l.FileHead(), 20);
    EXPECT_EQ(l.MemCapacity(), 20);
    EXPECT_EQ(FileLen(l.FileName()), 25 * 804);
    // Record 22 is read from the file at byte 22 * 804, and a 26th record goes to byte 25 * 804.
    EXPECT_EQ(reinterpret_cast<FoundRecord*>(l.Get(22))->Size, want[22]);
    FoundRecord extra = Rec(1000, "x", 25);
    ASSERT_TRUE(l.Add(&extra));
    ASSERT_TRUE(l.Flush());
    EXPECT_EQ(FileLen(l.FileName()), 26 * 804);
    // A change made in memory after the sort counts in the next sort.
    FoundRecord big = Rec(5000, "big", 99);
    // Position 3 lies in the memory block, so the copy in the file is out of date until the block
    // is written out again. A sort that read the file as it stands would lose the 5000.
    ASSERT_TRUE(l.Put(&big, 3));
    ASSERT_TRUE(l.Sort(kSortSizeDesc));
    EXPECT_EQ(Sizes(l).front(), 5000);
    EXPECT_EQ(Sizes(l)[1], 1000);
    EXPECT_EQ(l.Count(), 26);
    EXPECT_TRUE(msgs.Errors.empty());
    // Only the current spill file is left in the work folder.
    std::string listing;
    test::Run("ls -A " + test::ShellQuote(dir.Path() + "work"), &listing);
    // With one name in the listing the first newline is also the last character; a leftover second
    // file would put a newline earlier.
    EXPECT_EQ(listing.find('\n'), listing.size() - 1) << listing;
}

TEST_F(RecordListSortTest, ShortListKeepsABlockOfItsOwnSize) {
    RecordList l(20, kFoundRecSize);
    for (int i = 0; i < 7; ++i) {
        FoundRecord r = Rec(7 - i, "n", i);
        l.Add(&r);
    }
    ASSERT_TRUE(l.Sort(kSortSizeAsc));
    // The block shrinks from 20 to the 7 records present, so the next Add goes to the file at
    // position 7 instead of into memory.
    EXPECT_EQ(l.MemCapacity(), 7);
    EXPECT_EQ(Sizes(l), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7}));
    FoundRecord r = Rec(8, "n", 7);
    ASSERT_TRUE(l.Add(&r));
    ASSERT_TRUE(l.Flush());
    EXPECT_EQ(FileLen(l.FileName()), 8 * 804); // seven mirrored, the eighth spilled
    EXPECT_EQ(reinterpret_cast<FoundRecord*>(l.Get(7))->Size, 8);
}

TEST_F(RecordListSortTest, EmptyListSortsAndStaysUsable) {
    RecordList l(20, kFoundRecSize);
    ASSERT_TRUE(l.Sort(kSortNameAsc));
    EXPECT_EQ(l.Count(), 0);
    FoundRecord r = Rec(1, "a", 0);
    ASSERT_TRUE(l.Add(&r));
    EXPECT_EQ(Sizes(l), (std::vector<int64_t>{1}));
}

TEST_F(RecordListSortTest, ListFarLargerThanTheSorterMemory) {
    // 3,000 records (2.4 MB) through 64 KiB of sorter memory, with a 500-record block.
    SetSortMemoryLimit(64 * 1024);
    RecordList l(500, kFoundRecSize);
    std::mt19937 rng(11);
    const char* names[] = {"Alpha.txt",    "alpha.TXT",    "beta.doc",
                           "\xC3\x84rger", "\xC3\xA4rger", "z"};
    for (int i = 0; i < 3000; ++i) {
        // Six names and 50 sizes give at most 300 combinations for 3,000 records, so ties are
        // certain, and some names differ only in case. The id in Group keeps the records distinct.
        FoundRecord r = Rec(static_cast<int64_t>(rng() % 50), names[rng() % 6], i);
        ASSERT_TRUE(l.Add(&r));
    }
    ASSERT_TRUE(l.Sort(kSortNameSize));
    SortCommand cmd;
    std::string err;
    ASSERT_TRUE(ParseSortCommand(SortCommandText(kSortNameSize, 804).c_str(), cmd, err));
    std::vector<std::string> recs = Snapshot(l);
    ASSERT_EQ(recs.size(), 3000u);
    std::vector<bool> seen(3000);
    for (size_t i = 0; i < recs.size(); ++i) {
        const FoundRecord* r = reinterpret_cast<const FoundRecord*>(recs[i].data());
        // 3,000 records with no id seen twice means that none was lost or doubled.
        ASSERT_FALSE(seen[static_cast<size_t>(r->Group)]);
        seen[static_cast<size_t>(r->Group)] = true;
        if (i == 0) continue;
        ASSERT_LE(CompareRecords(cmd, reinterpret_cast<const uint8_t*>(recs[i - 1].data()),
                                 reinterpret_cast<const uint8_t*>(recs[i].data())),
                  0)
            << i;
    }
}

TEST_F(RecordListSortTest, WorkFolderWithAPathLongerThanTheSorterTakes) {
    // Two levels of 150 characters get past 300 in total, as common file systems limit a single
    // name to 255 bytes. MakeSortParams refuses a name of 260 characters, yet Sort has to work
    // here.
    SetWorkFolder(dir.Folder(std::string(150, 'w') + "/" + std::string(150, 'v')));
    SetSortMemoryLimit(64 * 1024); // several runs, in files beside the output
    RecordList l(2, kFoundRecSize);
    ASSERT_GT(l.FileName().size(), 300u);
    for (int64_t s = 400; s > 0; --s) {
        FoundRecord r = Rec(s, "n", 0);
        ASSERT_TRUE(l.Add(&r));
    }
    ASSERT_TRUE(l.Sort(kSortSizeAsc));
    std::vector<int64_t> want(400);
    for (int i = 0; i < 400; ++i) want[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(Sizes(l), want);
    EXPECT_GT(l.FileName().size(), 300u);
}

TEST_F(RecordListSortTest, FailedSortKeepsTheListAsItWas) {
    RecordList l(20, kFoundRecSize);
    for (int i = 0; i < 25; ++i) {
        FoundRecord r = Rec(100 - i, "n", i);
        l.Add(&r);
    }
    ASSERT_TRUE(l.Flush());
    std::vector<std::string> before = Snapshot(l);
    std::string file = l.FileName();
    int64_t len = FileLen(file);
    ASSERT_EQ(len, 5 * 804);
    EXPECT_FALSE(l.Sort(99)); // the sorter refuses an unknown order
    ASSERT_EQ(msgs.Errors.size(), 1u);
    EXPECT_EQ(msgs.Errors[0], "Error in TVLM.dllSort");
    EXPECT_EQ(Snapshot(l), before);
    EXPECT_EQ(l.FileName(), file);
    EXPECT_EQ(FileLen(file), len);
    EXPECT_EQ(l.MemCapacity(), 20);
    // The list goes on: records are added where they belong, and a later sort works.
    FoundRecord r = Rec(1, "n", 25);
    ASSERT_TRUE(l.Add(&r));
    ASSERT_TRUE(l.Flush());
    // The file still begins with record 20, so record 25 lands at byte 5 * 804 and the length
    // becomes 6 * 804. If the failed sort had left the list counting the block as part of the
    // file, the record would go to byte 25 * 804.
    EXPECT_EQ(FileLen(file), 6 * 804);
    ASSERT_TRUE(l.Sort(kSortSizeAsc));
    EXPECT_EQ(Sizes(l).front(), 1);
    EXPECT_EQ(Sizes(l).back(), 100);
}

TEST_F(RecordListSortTest, ShortWriteOfTheBlockLeavesTheFileAtItsLength) {
    for (bool sortedBefore : {false, true}) {
        RecordList l(20, kFoundRecSize);
        for (int i = 0; i < 25; ++i) {
            FoundRecord r = Rec(i, "n", i);
            l.Add(&r);
        }
        if (sortedBefore) {
            ASSERT_TRUE(l.Sort(kSortSizeDesc));
        }
        ASSERT_TRUE(l.Flush());
        std::vector<std::string> before = Snapshot(l);
        int64_t len = FileLen(l.FileName());
        // A file size limit below the end of the block's write: writing it out fails half way,
        // as on a full disk.
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        // Crossing the limit raises SIGXFSZ, which ends the process by default; with the signal
        // ignored the write fails with an error that Sort can report.
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = old;
        // Unsorted, the file holds 5 spilled records and the block goes behind them: the limit
        // lets through 7 of its 20 records and 100 bytes of the eighth. Sorted, the file starts
        // with a copy of the block, and the limit falls after 10 of those 20 records.
        lim.rlim_cur = static_cast<rlim_t>(sortedBefore ? 10 * 804 : len + 7 * 804 + 100);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        // The result is kept until limit and handler are put back, since the limit applies to the
        // whole process and would also hit the writes below.
        bool sorted = l.Sort(kSortSizeAsc);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(sorted);
        EXPECT_EQ(Snapshot(l), before);
        EXPECT_EQ(FileLen(l.FileName()), len);
        FoundRecord r = Rec(-5, "n", 25);
        ASSERT_TRUE(l.Add(&r));
        ASSERT_TRUE(l.Sort(kSortSizeAsc));
        EXPECT_EQ(Sizes(l).front(), -5);
        EXPECT_EQ(l.Count(), 26);
    }
}

} // namespace
} // namespace skr

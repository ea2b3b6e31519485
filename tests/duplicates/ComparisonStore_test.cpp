// The comparison store: memory block and spill file, loading files and archive entries,
// comparing, the spill estimate.
#include "base/TextSlots.h"
#include "duplicates/ComparisonStore.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace skr;
using skr::test::TempDir;

namespace {

FoundRecord FileRec(const std::string& folder, const std::string& name, int64_t size) {
    FoundRecord r = ZeroRecord<FoundRecord>();
    r.Kind = kRecFile;
    r.Size = size;
    r.Attributes = kAttrArchive;
    r.Group = -1;
    SetShortString(r.Folder, sizeof r.Folder, folder);
    SetShortString(r.Name, sizeof r.Name, name);
    return r;
}

FoundRecord EntryRec(const std::string& folder, const std::string& archive,
                     const std::string& entry, int64_t size) {
    FoundRecord r = FileRec(folder, archive, size);
    r.Kind = kRecArchived;
    r.InArchive = 1;
    SetShortString(r.Entry.Name, sizeof r.Entry.Name, entry);
    r.Entry.Size = size;
    r.ArchiveSlot = r.EntrySlot = -1;
    return r;
}

int64_t FileLength(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

} // namespace

// With capacity 3 and 5 files, records 3 and 4 come from the spill file at positions 0 and
// RecordSize; a run that fits writes nothing there; an index past the end compares unequal.
TEST(ComparisonStore, MemoryBlockAndSpillFile) {
    TempDir t;
    RecordList list(100, kFoundRecSize);
    const char* contents[] = {"aaaa", "bbbb", "aaaa", "cccc", "aaaa"};
    for (int i = 0; i < 5; ++i) {
        std::string name = "f" + std::to_string(i);
        t.File(name, contents[i]);
        FoundRecord r = FileRec(t.Path(), name, 4);
        list.Add(&r);
    }
    ComparisonStore store(4, 3);
    ASSERT_TRUE(store.IsReady());
    ASSERT_TRUE(store.Load(list, 0, 4));
    EXPECT_EQ(store.Count(), 5);
    EXPECT_EQ(FileLength(store.FileName()), 8);
    uint8_t buf[4];
    ASSERT_TRUE(store.GetRecord(buf, 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "cccc");
    ASSERT_TRUE(store.GetRecord(buf, 4));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "aaaa");
    EXPECT_TRUE(store.Compare(0, 4)); // memory against spill file
    EXPECT_TRUE(store.Compare(2, 0));
    EXPECT_FALSE(store.Compare(0, 1));
    EXPECT_FALSE(store.Compare(0, 5)); // past the end
    EXPECT_EQ(store.GetRecord(buf, 5), nullptr);

    ComparisonStore fits(4, 5);
    ASSERT_TRUE(fits.Load(list, 0, 4));
    EXPECT_EQ(FileLength(fits.FileName()), 0);
    std::string spill = fits.FileName();
    {
        ComparisonStore gone(4, 1);
        spill = gone.FileName();
    }
    EXPECT_EQ(FileLength(spill), -1); // deleted with the store
}

// A file that cannot be read whole, a link or a file whose size changed fails the load.
TEST(ComparisonStore, UnreadableFilesFailTheLoad) {
    TempDir t;
    t.File("ok", "1234");
    t.File("short", "12");
    ASSERT_EQ(symlink((t.Path() + "ok").c_str(), (t.Path() + "link").c_str()), 0);
    for (const char* bad : {"missing", "short", "link"}) {
        RecordList list(10, kFoundRecSize);
        FoundRecord a = FileRec(t.Path(), "ok", 4), b = FileRec(t.Path(), bad, 4);
        list.Add(&a);
        list.Add(&b);
        ComparisonStore store(4, 2);
        EXPECT_FALSE(store.Load(list, 0, 1)) << bad;
    }
}

// Stores that follow each other share one block: a later store of smaller records uses the
// memory of the one before, and compares only what it holds itself; a larger one gets its own.
TEST(ComparisonStore, LaterStoresReuseTheBlockOfTheOneBefore) {
    TempDir t;
    auto listOf = [&](const std::vector<std::string>& contents, const std::string& prefix) {
        auto list = std::make_unique<RecordList>(100, kFoundRecSize);
        for (size_t i = 0; i < contents.size(); ++i) {
            std::string name = prefix + std::to_string(i);
            t.File(name, contents[i]);
            FoundRecord r = FileRec(t.Path(), name, static_cast<int64_t>(contents[i].size()));
            list->Add(&r);
        }
        return list;
    };
    auto big = listOf({"xxxxxxxx", "yyyyyyyy", "xxxxxxxx", "zzzzzzzz"}, "big");
    auto small = listOf({"ab", "cd", "ab"}, "small");
    auto large = listOf(std::vector<std::string>(8, std::string(64, 'q')), "large");
    StoreMemory memory;
    const uint8_t* first = nullptr;
    {
        ComparisonStore store(8, 4, &memory);
        ASSERT_TRUE(store.Load(*big, 0, 3));
        first = store.RecordInMemory(0);
        EXPECT_TRUE(store.Compare(0, 2));
        EXPECT_FALSE(store.Compare(0, 1));
    }
    {
        ComparisonStore store(2, 3, &memory);
        ASSERT_TRUE(store.Load(*small, 0, 2));
        EXPECT_EQ(store.RecordInMemory(0), first);
        EXPECT_TRUE(store.Compare(0, 2));
        EXPECT_FALSE(store.Compare(0, 1));
        EXPECT_FALSE(store.Compare(2, 3)); // past its own records, whatever the block held
    }
    ComparisonStore store(64, 8, &memory);
    ASSERT_TRUE(store.Load(*large, 0, 7));
    EXPECT_TRUE(store.Compare(0, 7));
}

TEST(ComparisonStore, SpillEstimate) {
    EXPECT_EQ(ComparisonStore::SpillEstimate(1000, 10, 50, 100000), 0);          // 50,000 usable
    EXPECT_EQ(ComparisonStore::SpillEstimate(1000, 100, 50, 100000), 50 * 1000); // 50 of 100 spill
    EXPECT_EQ(ComparisonStore::SpillEstimate(1000, 100, 10, 0), 100 * 1000);
}

// Entries inside archives: one by one, or with useArchiveOpt archive by archive, two archives
// of one name numbered 0 and 1 and extracted into folders of their own.
TEST(ComparisonStore, ArchiveEntries) {
    if (!skr::test::HaveTool("zip")) GTEST_SKIP() << "zip missing";
    skr::test::FakeUi ui;
    TempDir t;
    t.File("src/in/doc.txt", "same text!");
    t.File("src2/doc.txt", "same text!");
    t.Folder("a");
    t.Folder("b");
    ASSERT_EQ(skr::test::Run("cd " + t.Path() + "src && zip -q -r ../a/x.zip in"), 0);
    ASSERT_EQ(skr::test::Run("cd " + t.Path() + "src2 && zip -q ../b/x.zip doc.txt"), 0);
    for (bool opt : {false, true}) {
        SCOPED_TRACE(opt ? "useArchiveOpt" : "one by one");
        MainSettings s;
        s.useArchiveOpt = opt;
        SetSettings(s);
        RecordList list(10, kFoundRecSize);
        FoundRecord a = EntryRec(t.Path() + "a/", "x.zip", "in/doc.txt", 10);
        FoundRecord b = EntryRec(t.Path() + "b/", "x.zip", "doc.txt", 10);
        FoundRecord c = FileRec(t.Path() + "src2/", "doc.txt", 10);
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
        ComparisonStore store(10, 3);
        ASSERT_TRUE(store.Load(list, 0, 2));
        EXPECT_TRUE(store.Compare(0, 1));
        EXPECT_TRUE(store.Compare(1, 2));
        EXPECT_EQ(store.Identity(0).Entry, "in/doc.txt");
        if (opt) {
            ASSERT_EQ(store.ArchiveCount(), 2);
            EXPECT_EQ(store.ArchiveAt(0).Sequence, 0);
            EXPECT_EQ(store.ArchiveAt(1).Sequence, 1);
            EXPECT_NE(store.ArchiveFolder(store.ArchiveAt(0)),
                      store.ArchiveFolder(store.ArchiveAt(1)));
            FoundRecord back;
            std::memcpy(&back, list.Get(1), sizeof back);
            int64_t archiveSlot = back.ArchiveSlot, entrySlot = back.EntrySlot; // packed fields
            EXPECT_EQ(archiveSlot, 1);
            EXPECT_EQ(entrySlot, 0);
        }
        // An entry that is not in its archive fails the load.
        RecordList bad(10, kFoundRecSize);
        FoundRecord m = EntryRec(t.Path() + "a/", "x.zip", "in/none.txt", 10);
        bad.Add(&a);
        bad.Add(&m);
        ComparisonStore store2(10, 2);
        EXPECT_FALSE(store2.Load(bad, 0, 1));
    }
    SetSettings(MainSettings());
}

// The whole folders and names kept beside a record list: cut records find their texts again
// after spilling, sorting and joining lists; records that fit cost no entry.
#include "base/TextSlots.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"
#include "records/SortOrders.h"
#include "records/WholePaths.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace skr {
namespace {

FoundRecord File(WholePaths& paths, const std::string& folder, const std::string& name,
                 int64_t size) {
    FoundRecord r = ZeroRecord<FoundRecord>();
    r.Kind = kRecFile;
    r.Size = size;
    paths.SetTexts(r, folder, name);
    return r;
}

FoundRecord At(RecordList& l, int64_t i) {
    FoundRecord r;
    std::memcpy(&r, l.Get(i), sizeof r);
    return r;
}

TEST(WholePaths, CutTextsAreKeptAndShortOnesCostNothing) {
    WholePaths paths;
    const std::string longFolder = "/t/" + std::string(300, 'f') + "/";
    const std::string longName =
        std::string(120, 'n') + "\xc3\xa4" + std::string(100, 'm') + ".txt";
    struct Case {
        std::string folder, name;
        bool cut;
    } cases[] = {
        {"/t/", "short.txt", false},
        {longFolder, "a.txt", true},
        {"/t/", longName, true},
        {"/t/" + std::string(251, 'x') + "/", "edge", true},  // 256 bytes: one too many
        {"/t/" + std::string(250, 'x') + "/", "fits", false}, // 254 bytes fit
    };
    for (const Case& c : cases) {
        FoundRecord r = File(paths, c.folder, c.name, 1);
        EXPECT_EQ(r.Truncated != 0, c.cut) << c.folder.size() << " " << c.name.size();
        EXPECT_EQ(paths.Folder(r), c.folder);
        EXPECT_EQ(paths.Name(r), c.name);
        EXPECT_TRUE(paths.Whole(r));
        // The slots hold a prefix cut at a character boundary.
        const std::string slot = GetShortString(r.Name, sizeof r.Name);
        EXPECT_EQ(c.name.compare(0, slot.size(), slot), 0);
        EXPECT_LT(slot.size(), sizeof r.Name - 1);
    }
    EXPECT_EQ(paths.Size(), 3u);
    paths.Forget(File(paths, longFolder, "gone.txt", 1));
    EXPECT_EQ(paths.Size(), 3u); // its own entry went again

    // A cut record whose texts are not in the table is not whole (another table, a lost key).
    WholePaths other;
    FoundRecord lost = File(other, longFolder, "a.txt", 1);
    EXPECT_FALSE(paths.Whole(lost));
    EXPECT_EQ(paths.Folder(lost), GetShortString(lost.Folder, sizeof lost.Folder));
}

TEST(WholePaths, SurviveSpillSortAndJoin) {
    // Two lists of mostly spilled records, the cut ones among them; joined by moving files
    // and by copying, then sorted by name: each record still finds its own whole path.
    auto a = std::make_unique<RecordList>(3, kFoundRecSize);
    auto b = std::make_unique<RecordList>(3, kFoundRecSize);
    auto c = std::make_unique<RecordList>(3, kFoundRecSize);
    std::map<int64_t, std::string> expected;
    for (int i = 0; i < 40; ++i) {
        RecordList& l = i % 3 == 0 ? *a : i % 3 == 1 ? *b : *c;
        const std::string folder =
            i % 4 == 0 ? "/deep/" + std::string(260 + i, 'd') + "/" : "/short/";
        const std::string name = (i % 5 == 0 ? std::string(210, 'n') : std::string()) +
                                 static_cast<char>('a' + (39 - i) % 26) + std::to_string(i);
        FoundRecord r = File(l.Paths(), folder, name, i);
        ASSERT_TRUE(l.Add(&r));
        expected[i] = folder + name;
    }
    ASSERT_TRUE(RecordList::MoveList(*a, *b));
    ASSERT_TRUE(RecordList::AppendList(*a, *c));
    b.reset();
    c.reset();
    ASSERT_EQ(a->Count(), 40);
    ASSERT_TRUE(a->Sort(kSortNameAsc));
    for (int64_t i = 0; i < a->Count(); ++i) {
        FoundRecord r = At(*a, i);
        const int64_t size = r.Size;
        EXPECT_EQ(a->Paths().Path(r), expected[size]);
        EXPECT_TRUE(a->Paths().Whole(r));
    }

    // A list made from another's records shares its table; a cleared list starts a new one.
    RecordList copy(3, kFoundRecSize);
    copy.SharePaths(*a);
    FoundRecord first = At(*a, 0);
    ASSERT_TRUE(copy.Add(&first));
    EXPECT_EQ(copy.Paths().Path(At(copy, 0)), a->Paths().Path(first));
    a->Clear();
    EXPECT_EQ(a->Paths().Size(), 0u);
    EXPECT_EQ(copy.Paths().Path(At(copy, 0)), expected[first.Size]);
}

} // namespace
} // namespace skr

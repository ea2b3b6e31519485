// The twelve sort orders over found-file records, their command texts and the parameter record.
#include "records/SortOrders.h"

#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "records/SearchRecords.h"
#include "tests/support/TestSupport.h"

#include <cstddef>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace skr {
namespace {

struct Row {
    const char* Name;
    const char* Folder;
    int64_t Size;
    double Modified;
    uint32_t Attributes;
};

// Writes through a FoundRecord view, so Rec has to begin with FoundRecord's layout; in a
// TextFoundRecord the bytes after it stay zero. Starting from a zeroed record makes two records
// built from the same row and id equal byte for byte.
template <class Rec> Rec MakeRec(const Row& r, int id) {
    Rec rec = ZeroRecord<Rec>();
    FoundRecord& f = reinterpret_cast<FoundRecord&>(rec);
    SetShortString(f.Name, sizeof f.Name, r.Name);
    SetShortString(f.Folder, sizeof f.Folder, r.Folder);
    f.Size = r.Size;
    f.Modified = r.Modified;
    f.Attributes = r.Attributes;
    f.Kind = kRecFile;
    f.Group = id;
    return rec;
}

// Writes the records back to back with no header and gives each its row index as Group, which is
// how the tests recognise it after sorting. Truncating matters because the same path is written
// again with records of another size.
template <class Rec> void WriteRecs(const std::string& path, const std::vector<Row>& rows) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < rows.size(); ++i) {
        Rec r = MakeRec<Rec>(rows[i], static_cast<int>(i));
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
}

// Stops at the first read that cannot fill a whole record, so a partial record at the end does not
// reach the result.
template <class Rec> std::vector<Rec> ReadRecs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Rec> v;
    Rec r;
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) v.push_back(r);
    return v;
}

template <class Rec> std::vector<int> Ids(const std::vector<Rec>& recs) {
    std::vector<int> ids;
    for (const Rec& r : recs) {
        int32_t id = reinterpret_cast<const FoundRecord&>(r).Group; // a packed field: copy it
        ids.push_back(id);
    }
    return ids;
}

TEST(SortFile, CommandTextsAreExactlyTheAgreedLines) {
    // The comparison is exact down to spaces and line ends: kSortNameSize and kSortSizeName end
    // without a final line break, the other orders spelled out here with one.
    EXPECT_EQ(SortCommandText(kSortSizeAsc, 804),
              "FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, 8)\r\n");
    // Each string key starts behind its length byte: the name text at 21 for 200 bytes, the folder
    // text at 21 + 200 + 1 = 222 for 255. The size at 8 breaks the remaining ties, largest first.
    EXPECT_EQ(SortCommandText(kSortNameAsc, 955),
              "FILETYPE(FIXED,955)\r\nKEY(StringN, ASC,  0, 21, 200)\r\n"
              "KEY(StringN, ASC, 0, 222, 255)\r\nKEY(Longint64, DESC, 0, 8)\r\n");
    EXPECT_EQ(SortCommandText(kSortModifiedDesc, 804),
              "FILETYPE(FIXED,804)\r\nKEY(Double, DESC,   0, 0)\r\n");
    EXPECT_EQ(SortCommandText(kSortAttrAsc, 804),
              "FILETYPE(FIXED,804)\r\nKEY(LongInt, ASC,    0, 16)\r\n");
    EXPECT_EQ(SortCommandText(kSortNameSize, 804),
              "FILETYPE(FIXED,804)\r\nKEY(StringN, ASC, 0, 21, 200)\r\nKEY(LongInt64, DESC, 0, 8)");
    EXPECT_EQ(SortCommandText(kSortSizeName, 804),
              "FILETYPE(FIXED,804)\r\nKEY(LongInt64, DESC, 0, 8)\r\nKEY(StringN, ASC, 0, 21, 200)");
    EXPECT_EQ(SortCommandText(kSortOrderCount, 804), "");
    EXPECT_EQ(SortCommandText(-1, 804), "");
    // Every order's command is one the sorter takes, with keys inside the record.
    for (int order = 0; order < kSortOrderCount; ++order)
        for (int size : {804, 955}) {
            SortCommand cmd;
            std::string err;
            EXPECT_TRUE(ParseSortCommand(SortCommandText(order, size).c_str(), cmd, err))
                << order << ": " << err;
        }
}

TEST(SortFile, ParameterRecordFields) {
    SortParamRecord p;
    ASSERT_TRUE(MakeSortParams("/w/SKRin", "/w/SKRout", "/d/sortsol.log", p));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    int32_t v;
    // Fields are read at fixed byte offsets and not by member name, so a change of layout is
    // caught. The three file name slots begin 264 bytes apart, at 268, 532 and 796.
    std::memcpy(&v, b, 4);
    EXPECT_EQ(v, 1069);
    std::memcpy(&v, b + 264, 4);
    EXPECT_EQ(v, -1);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 268), "/w/SKRin");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 532), "/w/SKRout");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 796), "/d/sortsol.log");
    // Every other byte is zero.
    size_t nonzero = 0;
    for (size_t i = 0; i < sizeof p; ++i) nonzero += b[i] != 0;
    // The three names add 8, 9 and 14 bytes, which makes 37 in all; a larger count would mean
    // stray bytes behind a name or in an unused field.
    EXPECT_EQ(nonzero, 2u + 4u + 8u + 9u + 14u); // 1069 has two non-zero bytes, -1 four
    // A file name that does not fit its slot is refused, a log name that does not fit only
    // costs the log.
    EXPECT_FALSE(MakeSortParams(std::string(260, 'a'), "/o", "", p));
    EXPECT_TRUE(MakeSortParams("/i", "/o", std::string(300, 'l'), p));
    EXPECT_EQ(p.LogFile[0], 0);
}

// Six records whose sorted orders differ for every order; ids are the input positions.
const std::vector<Row> kRows = {
    {"b.txt", "/b/", 50, 3.0, 0x20},  {"b.txt", "/a/", 100, 1.0, 0x21},
    {"B.txt", "/a/", 300, 2.0, 0x20}, {"a.doc", "/c/", 100, 5.0, 0x10},
    {"c.bin", "/a/", 7, 4.0, 0x01},   {"b.txt", "/a/", 100, -1.0, 0x22},
};
// Each row lists input positions in the order they come out. For kSortSizeAsc the sizes 50, 100,
// 300, 100, 7, 100 give 4 (7), 0 (50), then 1, 3 and 5 (100 each), then 2 (300). Equal keys keep
// their input order, so the sort has to be stable.
const std::vector<int> kExpected[kSortOrderCount] = {
    {4, 0, 1, 3, 5, 2}, // kSortSizeAsc: size
    {2, 1, 3, 5, 0, 4}, // kSortSizeDesc: size descending
    {3, 2, 1, 5, 0, 4}, // kSortNameAsc: name, folder, size descending
    {4, 2, 1, 5, 0, 3}, // kSortNameDesc: name descending, folder, size descending
    {1, 2, 4, 5, 0, 3}, // kSortFolderAsc: folder
    {3, 0, 1, 2, 4, 5}, // kSortFolderDesc: folder descending
    {5, 1, 2, 0, 4, 3}, // kSortModifiedAsc: modified
    {3, 4, 0, 2, 1, 5}, // kSortModifiedDesc: modified descending
    {4, 3, 0, 2, 1, 5}, // kSortAttrAsc: attributes
    {5, 1, 0, 2, 3, 4}, // kSortAttrDesc: attributes descending
    {3, 2, 1, 5, 0, 4}, // kSortNameSize: name, size descending
    {2, 3, 1, 5, 0, 4}, // kSortSizeName: size descending, name
};

class SortOrdersTest : public ::testing::Test {
protected:
    // SortFile writes sortsol.log in the sort data folder, so each test points that at its own
    // temporary folder.
    void SetUp() override { SetSortDataFolder(dir.Folder("data")); }
    test::TempDir dir;
};

TEST_F(SortOrdersTest, EveryOrderOnFoundFileAndTextRecords) {
    std::string in = dir.Path() + "in", out = dir.Path() + "out";
    for (int order = 0; order < kSortOrderCount; ++order) {
        WriteRecs<FoundRecord>(in, kRows);
        ASSERT_TRUE(SortFile(in, out, order, kFoundRecSize)) << order;
        std::vector<FoundRecord> got = ReadRecs<FoundRecord>(out);
        EXPECT_EQ(Ids(got), kExpected[order]) << "order " << order;
        // Records come out unchanged.
        for (const FoundRecord& r : got) {
            FoundRecord want = MakeRec<FoundRecord>(kRows[static_cast<size_t>(r.Group)], r.Group);
            EXPECT_EQ(std::memcmp(&r, &want, sizeof r), 0);
        }
        // The 955-byte text records must give the same order, as the keys lie within the part they
        // share with the 804-byte ones.
        WriteRecs<TextFoundRecord>(in, kRows);
        ASSERT_TRUE(SortFile(in, out, order, kTextFoundRecSize)) << order;
        EXPECT_EQ(Ids(ReadRecs<TextFoundRecord>(out)), kExpected[order]) << "text order " << order;
    }
    std::ifstream log(dir.Path() + "data/sortsol.log");
    EXPECT_TRUE(log.good());
}

TEST_F(SortOrdersTest, NamesThatDifferInCaseStandTogether) {
    std::vector<Row> rows = {
        {"Readme.txt", "/a/", 10, 0, 0x20},
        {"readme.md", "/a/", 10, 0, 0x20},
        {"\xC3\x84rger.doc", "/a/", 5, 0, 0x20},
        {"README.TXT", "/b/", 30, 0, 0x20},
        {"readme.txt", "/c/", 20, 0, 0x20},
        {"\xC3\xA4RGER.DOC", "/b/", 9, 0, 0x20},
        {"Zebra", "/a/", 1, 0, 0x20},
    };
    std::string in = dir.Path() + "in", out = dir.Path() + "out";
    WriteRecs<FoundRecord>(in, rows);
    // Names compare without regard to case, so the three readme.txt tie and size decides: 30, 20,
    // 10, giving ids 3, 4, 0. The folder is no key here; with it, id 0 in /a/ would come first.
    ASSERT_TRUE(SortFile(in, out, kSortNameSize, kFoundRecSize));
    // readme.md, the three readme.txt largest first, Zebra, then Ärger (after ASCII) largest
    // first.
    EXPECT_EQ(Ids(ReadRecs<FoundRecord>(out)), (std::vector<int>{1, 3, 4, 0, 6, 5, 2}));
}

TEST_F(SortOrdersTest, EmptyListSortsToAnEmptyFile) {
    std::string in = dir.File("in"), out = dir.File("out");
    // Zero bytes count as a whole number of records, so this succeeds, unlike the 100-byte file in
    // the next test.
    EXPECT_TRUE(SortFile(in, out, kSortSizeName, kFoundRecSize));
    EXPECT_TRUE(ReadRecs<FoundRecord>(out).empty());
}

struct RecordingMessages : IMessages {
    std::vector<std::string> Errors;
    void ErrorText(const std::string& t) override { Errors.push_back(t); }
};

TEST_F(SortOrdersTest, AFailedSortIsShownOnlyForTheDuplicateOrders) {
    RecordingMessages msgs;
    SetUi(&msgs, nullptr, nullptr, nullptr);
    std::string in = dir.File("in", std::string(100, 'x')); // not whole records
    std::string out = dir.Path() + "out";
    // 100 bytes are no multiple of 804, so this call and the next one both fail. With kSortSizeAsc
    // the caller gets only the false result, while kSortSizeName also sends the error text to the
    // UI.
    EXPECT_FALSE(SortFile(in, out, kSortSizeAsc, kFoundRecSize));
    EXPECT_TRUE(msgs.Errors.empty());
    EXPECT_FALSE(SortFile(in, out, kSortSizeName, kFoundRecSize));
    ASSERT_EQ(msgs.Errors.size(), 1u);
    EXPECT_NE(msgs.Errors[0].find("not a whole number of records"), std::string::npos);
    EXPECT_FALSE(SortFile(dir.Path() + "missing", out, kSortNameSize, kFoundRecSize));
    EXPECT_EQ(msgs.Errors.size(), 2u);
    EXPECT_FALSE(SortFile(in, out, kSortOrderCount, kFoundRecSize));
    // msgs is a local variable, so it has to be unhooked before the test returns.
    SetUi(nullptr, nullptr, nullptr, nullptr);
}

} // namespace
} // namespace skr

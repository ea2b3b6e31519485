/*
 * Checks the list exports by saving small made-up result lists and comparing the output with
 * expected text. Each test fills the fixture through Listed(), which builds the records and a
 * ResultList over them, then either calls SaveList() with a path and a filter or runs a writer
 * such as ExportCsv() on a string stream. SaveList() reports through the fake UI, so the last
 * entry of its log shows which message the user would have seen.
 */
#include "tests/results/ResultListFixture.h"

#include "base/TextSlots.h"
#include "results/CellTexts.h"
#include "results/ListExport.h"
#include "results/ListWriter.h"

#include <sys/stat.h>

#include <cstring>
#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

class ExportTest : public ::testing::Test {
protected:
    // Fixes the date and time patterns before each test, so that the expected texts do not depend
    // on a format set elsewhere.
    void SetUp() override { SetModifiedFormat("%04d-%02d-%02d", "%02d:%02d:%02d"); }
    // Replaces the records and their handler together. The handler is built on the raw pointer of
    // `list`, so a reference returned by an earlier call is dead after the next one. `size` is the
    // record size, which is larger for text searches.
    ResultList& Listed(ListKind kind, const std::vector<FoundRecord>& recs,
                       uint16_t size = kFoundRecSize) {
        list = ListOf(recs, 2, size);
        handler = std::make_unique<ResultList>(kind, &grid, list.get());
        // Sizes are wanted in full: 1234 bytes must read "1,234" in the expected texts.
        handler->Display.ShortSizes = false;
        return *handler;
    }
    test::TempDir dir;
    FakeUiPlus ui;
    FakeGrid grid;
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
};

TEST_F(ExportTest, TabListOfDuplicateGroups) {
    // The whole part counts days from 1899-12-30 and the fraction is the time of day, so .5 is
    // noon.
    double day = 40000.5; // 2009-07-06 12:00:00
    auto& h = Listed(ListKind::Duplicates,
                     {Rec(kRecFile, "a, b", "/x/", 1234, day, kAttrArchive, 1),
                      Rec(kRecFile, "c", "/y/", 1234, day, kAttrArchive | kAttrHidden, 1),
                      Rec(kRecFile, "d", "/x/", 5, day, 0, 2)});
    std::string f = dir.Path() + "list.txt";
    ASSERT_TRUE(SaveList(f, kExportTab, h));
    // The group number goes from 1 to 2 before "d", which gives the blank line. The comma in "a,
    // b" needs no quotes here, as tabs separate the cells.
    EXPECT_EQ(ReadAll(f), "File\tFolder\tSize\tModified\tAttributes\r\n"
                          "a, b\t/x/\t1,234\t2009-07-06 12:00:00\ta---\r\n"
                          "c\t/y/\t1,234\t2009-07-06 12:00:00\ta--h\r\n"
                          "\r\n"
                          "d\t/x/\t5\t2009-07-06 12:00:00\t----\r\n");
    EXPECT_EQ(ui.Log.back(), "PlainMsg(54)");
    // The comma list keeps the cells' texts, each one field: quoted where it holds a comma.
    ASSERT_TRUE(SaveList(f, kExportCsv, h));
    EXPECT_EQ(ReadAll(f), "File,Folder,Size,Modified,Attributes\r\n"
                          "\"a, b\",/x/,\"1,234\",2009-07-06 12:00:00,a---\r\n"
                          "c,/y/,\"1,234\",2009-07-06 12:00:00,a--h\r\n"
                          "\r\n"
                          "d,/x/,5,2009-07-06 12:00:00,----\r\n");
    // So does the grid's comma-separated export (the ".csv" name under another filter).
    std::string grid = dir.Path() + "grid.csv";
    ASSERT_TRUE(SaveList(grid, kExportWebPage, h));
    EXPECT_NE(ReadAll(grid).find("\"a, b\",/x/,\"1,234\","), std::string::npos) << ReadAll(grid);
}

TEST_F(ExportTest, TextSearchLines) {
    std::vector<FoundRecord> recs = {Rec(kRecFile, "a.txt", "/x/", 10),
                                     Rec(kRecTextLine, "", "/x/")};
    auto& h = Listed(ListKind::Text, recs, kTextFoundRecSize);
    // The text line's record is built by hand at its full size: the FoundRecord first, then the
    // found line as a short string right behind it, for which a plain FoundRecord has no room.
    std::vector<uint8_t> line(kTextFoundRecSize, 0);
    std::memcpy(line.data(), &recs[1], sizeof recs[1]);
    SetShortString(line.data() + sizeof(FoundRecord), 151, "the found <line>");
    ASSERT_TRUE(list->Put(line.data(), 1));
    std::ostringstream out;
    WriteList(out, *list, ListKind::Text, ',', false);
    EXPECT_NE(out.str().find("a.txt,/x/,10,"), std::string::npos);
    EXPECT_NE(out.str().find("\r\nthe found <line>\r\n"), std::string::npos);

    std::ostringstream html, csv, text;
    ExportHtml(html, h);
    // In HTML the found line spans all five columns and has its angle brackets escaped; the comma
    // and text exports below keep them as they are.
    EXPECT_NE(html.str().find("<td colspan=\"5\">the found &lt;line&gt;</td>"), std::string::npos);
    EXPECT_NE(html.str().find("<th>File</th><th>Folder</th><th>Size</th>"), std::string::npos);
    ExportCsv(csv, h);
    EXPECT_EQ(csv.str().substr(0, csv.str().find("\r\n")), "File,Folder,Size,Modified,Attrib.");
    EXPECT_NE(csv.str().find("\r\nthe found <line>\r\n"), std::string::npos);
    ExportText(text, h);
    EXPECT_NE(text.str().find("\r\nthe found <line>\r\n"), std::string::npos);
}

TEST_F(ExportTest, DisplayedCellExports) {
    auto& h = Listed(ListKind::Files, {Rec(kRecFile, "say \"hi\", ok", "/x/", 5, 40000.0),
                                       Rec(kRecFile, "äö", "/longer folder/", 123456, 40000.0)});
    std::ostringstream csv, text;
    ExportCsv(csv, h);
    EXPECT_NE(csv.str().find("\r\n\"say \"\"hi\"\", ok\",/x/,5,2009-07-06,a---\r\n"),
              std::string::npos)
        << csv.str();
    EXPECT_NE(csv.str().find("\"123,456\""), std::string::npos);
    // In UTF-8 "äö" is four bytes but two characters, so padding by bytes would put the second
    // row's folder two columns too far left.
    ExportText(text, h);
    // Columns aligned by characters, sizes right-aligned.
    EXPECT_EQ(text.str(), "File          Folder              Size  Modified    Attrib.\r\n"
                          "say \"hi\", ok  /x/                    5  2009-07-06  a---\r\n"
                          "äö            /longer folder/  123,456  2009-07-06  a---\r\n");
}

TEST_F(ExportTest, ExtensionDecidesAndNothingIsLost) {
    auto& h = Listed(ListKind::Files, {Rec(kRecFile, "a", "/x/", 5)});
    std::string htm = dir.File("old.htm", "keep me");
    EXPECT_FALSE(SaveList(htm, kExportWebPage, h));
    EXPECT_EQ(ui.Log.back(), "ErrorMsg(55)");
    EXPECT_EQ(ReadAll(htm), "keep me"); // an unknown extension neither writes nor deletes
    // Under these filters the extension picks the format, in upper or lower case: "a.Csv" becomes
    // a comma list although the text filter is set. Each file exists beforehand, so its old
    // content must be gone too.
    struct Case {
        const char* name;
        int filter;
        const char* starts;
    } cases[] = {{"a.HTML", kExportWebPage, "<!DOCTYPE html>"},
                 {"a.Csv", kExportText, "File,Folder"},
                 {"a.txt", kExportWebPage, "File  Folder"}};
    for (const auto& c : cases) {
        std::string f = dir.File(c.name, "old content");
        EXPECT_TRUE(SaveList(f, c.filter, h)) << c.name;
        EXPECT_EQ(ReadAll(f).rfind(c.starts, 0), 0u) << c.name;
    }
    // A folder that cannot be written: "File not saved.", and no file half written.
    EXPECT_FALSE(SaveList(dir.Path() + "none/x.csv", kExportCsv, h));
    EXPECT_EQ(ui.Log.back(), "ErrorMsg(55)");
    SmallVolume vol("64k");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    WriteAll(vol.Path() + "big.txt", "previous");
    // 2000 names of 150 characters make at least 300,000 bytes, far more than the 64k volume
    // holds, so the save must fail on the way. Assigning `list` frees the records under `h`, which
    // must not be used from here on.
    list = ListOf(std::vector<FoundRecord>(2000, Rec(kRecFile, std::string(150, 'n'), "/x/")), 100);
    ResultList big(ListKind::Files, &grid, list.get());
    EXPECT_FALSE(SaveList(vol.Path() + "big.txt", kExportTab, big));
    EXPECT_EQ(ReadAll(vol.Path() + "big.txt"), "previous");
}

} // namespace
} // namespace skr::rtest

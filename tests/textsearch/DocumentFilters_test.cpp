/*
 * Checks the conversion of documents to text files through loadable filter libraries. A conversion
 * test loads a folder of filters, writes a source document into one temporary folder, converts it
 * into a second one, and looks at the returned path and at what the second folder then holds. An
 * empty returned path means that nothing was converted, and in that case no new file may be left
 * behind. The loaded filters stay in force between calls, so each load has to come before the
 * conversions that rely on it.
 */
#include "textsearch/DocumentFilters.h"

#include "base/FileSystem.h"
#include "tests/support/TestSupport.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace skr {
namespace {

// The test filters are built beside the program's own filter folder.
std::string TestFilterFolder(const std::string& variant) {
    return ProgramFolder() + "test-filters/" + variant + "/";
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives names in no fixed order, so they are sorted to compare equal to a written
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

class DocumentFilters : public ::testing::Test {
protected:
    // Filters are loaded for the whole process, not for the fixture, so without this a later test
    // would start with the set of the one before.
    void TearDown() override { UnloadFilters(); }
    test::TempDir in_, out_;
};

// What counts is the text after the last dot of the last path part, in any letter case:
// "/a/b.pdf.txt" ends in txt and gives -1, and the dot in "/a.pdf/file" belongs to a folder.
TEST_F(DocumentFilters, KindByExtension) {
    const struct {
        const char* path;
        int kind;
    } cases[] = {
        {"/a/b.pdf", kFilterPdf},
        {"/a/B.PDF", kFilterPdf},
        {"x.Rtf", kFilterRtf},
        {"/r/report.final.doc", kFilterDoc},
        {"p.PPT", kFilterPpt},
        {"s.xls", kFilterXls},
        {"/a/b.docx", -1},
        {"/a/pdf", -1},
        {"/a.pdf/file", -1},
        {"/a/b.pdf.txt", -1},
        {"/a/b", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterKindOf(c.path), c.kind) << c.path;
}

TEST_F(DocumentFilters, LoadedOnlyFromTheGivenFolderAndOnlyWithAllEntryPoints) {
    // The program's own folder holds all five.
    EXPECT_EQ(FilterFolder(), ProgramFolder() + "filters/");
    EXPECT_EQ(LoadFilters(), kFilterKinds);
    for (int k = 0; k < kFilterKinds; ++k) EXPECT_TRUE(FilterLoaded(k)) << k;
    // An empty folder: none, and every document stays as it is.
    EXPECT_EQ(LoadFilters(in_.Path()), 0);
    std::string pdf = in_.File("a.pdf", "%PDF-1.4 not really");
    EXPECT_EQ(ConvertToText(kFilterPdf, pdf, out_.Path()), "");
    // A library without CloseFilteredStream is not used.
    EXPECT_EQ(LoadFilters(TestFilterFolder("incomplete")), 0);
    EXPECT_FALSE(FilterLoaded(kFilterPdf));
    EXPECT_EQ(ConvertToText(kFilterPdf, pdf, out_.Path()), "");
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

TEST_F(DocumentFilters, LowerCaseExtensionListNeverMatches) {
    // The library does load, so the empty result below comes from the conversion itself.
    ASSERT_EQ(LoadFilters(TestFilterFolder("lowercase")), 1);
    std::string pdf = in_.File("a.pdf", "text");
    EXPECT_EQ(ConvertToText(kFilterPdf, pdf, out_.Path()), "");
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

TEST_F(DocumentFilters, CallbacksAnswerTheFilter) {
    ASSERT_EQ(LoadFilters(TestFilterFolder("probe")), 1);
    std::string pdf = in_.File("Grüße.pdf", "0123456789xyz");
    std::string txt = ConvertToText(kFilterPdf, pdf, out_.Path());
    ASSERT_FALSE(txt.empty());
    // The probe writes each answer on a line, then the document itself.
    std::string expectName = pdf; // non-ASCII characters appear as "?" in the probe's report
    // Each of these letters is two bytes in UTF-8 and becomes one "?", so the expected name is two
    // bytes shorter than the path.
    expectName.replace(expectName.find("ü"), std::string("ü").size(), "?");
    expectName.replace(expectName.find("ß"), std::string("ß").size(), "?");
    // The document has 13 bytes, hence the size and end of 13; going back to offset 10 leaves the
    // three bytes "xyz". The short answer holds four bytes of the name but still gives its full
    // length.
    std::string want = "size=13,0\nname=" + expectName + "\nshort=" + pdf.substr(0, 4) + " " +
                       std::to_string(expectName.size()) +
                       "\nreserved=-2\nend=13\nback=10\ntail=xyz\n0123456789xyz";
    EXPECT_EQ(ReadFile(txt), want);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(txt.rfind(out_.Path() + "SKR", 0), 0u) << txt;
    const std::string tail = "-Grüße.txt";
    EXPECT_EQ(txt.substr(txt.size() - tail.size()), tail);
}

TEST_F(DocumentFilters, FailedConversionDeletesOnlyWhatItMade) {
    ASSERT_EQ(LoadFilters(TestFilterFolder("failing")), 1);
    std::string pdf = in_.File("report.pdf", std::string(200000, 'x'));
    // A file of the name a plain "report.txt" scheme would use is someone else's.
    std::string other = out_.File("report.txt", "keep me");
    EXPECT_EQ(ConvertToText(kFilterPdf, pdf, out_.Path()), "");
    // The exact list shows both that no output of the failed run remains and that the older file
    // was not removed.
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(ReadFile(other), "keep me");
}

TEST_F(DocumentFilters, SourcesThatAreNotReadableFilesAreNotConverted) {
    ASSERT_EQ(LoadFilters(TestFilterFolder("probe")), 1);
    std::string fifo = in_.Path() + "pipe.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(ConvertToText(kFilterPdf, fifo, out_.Path()), ""); // and does not block
    EXPECT_EQ(ConvertToText(kFilterPdf, in_.Path() + "missing.pdf", out_.Path()), "");
    // This source is a readable file, so the two refusals below are due to the absent output
    // folder and the absent filter.
    std::string pdf = in_.File("a.pdf", "x");
    EXPECT_EQ(ConvertToText(kFilterPdf, pdf, out_.Path() + "no-such-folder/"), "");
    EXPECT_EQ(ConvertToText(kFilterRtf, pdf, out_.Path()), ""); // no RTF filter loaded
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{});
}

} // namespace
} // namespace skr

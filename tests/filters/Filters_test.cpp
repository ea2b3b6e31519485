/*
 * Runs the document filters on generated, hand-written and deliberately damaged files and checks
 * the text files they produce. An empty path from ConvertToText stands for failure, and several
 * tests then list the output folder to see that nothing was left there. Tests on the Filters
 * fixture depend on the LibreOffice documents and are skipped without them, while the RTF syntax
 * test brings its own input. Filters must be loaded before the first conversion.
 */
#include "base/FileSystem.h"
#include "tests/filters/DocumentsFixture.h"
#include "tests/support/TestSupport.h"
#include "textsearch/DocumentFilters.h"

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace skr {
namespace {

// Bytes are returned unchanged. A file that cannot be opened gives an empty string, the same as an
// empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Subfolders are listed too, and a folder that cannot be opened looks empty. The order is whatever
// readdir gives, so compare whole lists only when at most one name is expected.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

class Filters : public ::testing::Test {
protected:
    // Skipping or failing here keeps the test body from running. LoadFilters is called again
    // before each test of the fixture, so repeated calls must also report the full number of
    // kinds.
    void SetUp() override {
        const auto& docs = test::TestDocuments();
        if (!docs.ready) GTEST_SKIP() << docs.error;
        ASSERT_EQ(LoadFilters(), kFilterKinds) << "filter folder " << FilterFolder();
    }
    // Converts and returns the text; the text file is removed again.
    std::string Text(const std::string& path) {
        // The kind comes from the path's extension. A failed conversion gives an empty string,
        // which callers cannot tell from a document without text.
        std::string txt = ConvertToText(FilterKindOf(path), path, out_.Path());
        if (txt.empty()) return std::string();
        EXPECT_EQ(txt.rfind(out_.Path(), 0), 0u) << txt;
        std::string text = ReadFile(txt);
        ForceDeleteFile(txt);
        return text;
    }
    // A new fixture object is made for each test, so no test sees another's output files.
    test::TempDir out_;
};

TEST_F(Filters, EachKindDeliversTheDocumentsText) {
    const auto& d = test::TestDocuments();
    const struct {
        std::string path;
        const char* const* texts;
        const char* absent;
    } cases[] = {
        {d.letterDoc, test::kLetterTexts, test::kLetterHidden},
        {d.letterRtf, test::kLetterTexts, test::kLetterHidden},
        {d.letterPdf, test::kLetterTexts, test::kLetterHidden},
        {d.sheetXls, test::kSheetTexts, nullptr},
        {d.slidesPpt, test::kSlidesTexts, test::kSlidesMaster},
    };
    for (const auto& c : cases) {
        std::string text = Text(c.path);
        ASSERT_FALSE(text.empty()) << c.path;
        // The lists have no length; the loop stops at their closing nullptr.
        for (const char* const* t = c.texts; *t; ++t)
            EXPECT_NE(text.find(*t), std::string::npos) << c.path << " lacks: " << *t;
        if (c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.path;
        }
        // Lines must end in a bare newline, whatever paragraph mark the format uses itself.
        EXPECT_EQ(text.find('\r'), std::string::npos) << c.path;
    }
}

TEST_F(Filters, TextFileIsNamedAfterTheDocumentAndExtensionCaseDoesNotMatter) {
    std::string copy = out_.File("in/REPORT.Final.DoC", ReadFile(test::TestDocuments().letterDoc));
    std::string txt = ConvertToText(FilterKindOf(copy), copy, out_.Path());
    ASSERT_FALSE(txt.empty());
    std::string name = txt.substr(out_.Path().size());
    EXPECT_EQ(name.rfind("SKR", 0), 0u) << name;
    // The suffix has 17 characters. Just the last extension is replaced, so the dot inside
    // "REPORT.Final" stays.
    EXPECT_EQ(name.substr(name.size() - 17), "-REPORT.Final.txt") << name;
    EXPECT_NE(ReadFile(txt).find(test::kLetterTexts[0]), std::string::npos);
}

TEST_F(Filters, SomethingThatIsNotADocumentIsReportedAsFailed) {
    for (const char* name : {"plain.pdf", "plain.rtf", "plain.doc", "plain.ppt", "plain.xls"}) {
        std::string path = out_.File(std::string("in/") + name, "just some text, not a document\n");
        EXPECT_EQ(ConvertToText(FilterKindOf(path), path, out_.Path()), "") << name;
    }
    // A document of another kind under the wrong extension.
    std::string wrong = out_.File("in/sheet.doc", ReadFile(test::TestDocuments().sheetXls));
    // DOC and XLS share the same compound file container, so the filter has to notice the
    // difference from what is inside it.
    EXPECT_EQ(ConvertToText(kFilterDoc, wrong, out_.Path()), "");
    // A Word file whose information block is not one.
    std::string doc = ReadFile(test::TestDocuments().letterDoc);
    // The block starts with the number 0xA5EC, stored low byte first. Changing one of its bytes
    // leaves the container around it intact.
    size_t fib = doc.find("\xEC\xA5");
    ASSERT_NE(fib, std::string::npos);
    doc[fib] = 'X';
    std::string bad = out_.File("in/bad.doc", doc);
    EXPECT_EQ(ConvertToText(kFilterDoc, bad, out_.Path()), "");
    // The inputs were put into "in", so any second name would be a leftover of a failed
    // conversion.
    EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{"in"});
}

TEST_F(Filters, WordPiecesOfEightBitCharactersAreWindows1252) {
    // LibreOffice stores text as 16-bit characters; Word often stores 8-bit pieces. Turn the
    // one piece of plain.doc into such a piece: mark it compressed and put the bytes in place.
    std::string doc = ReadFile(test::TestDocuments().plainDoc);
    const std::string plain = test::kPlainText;
    std::string wide;
    // ASCII text as 16-bit little-endian characters: each byte is followed by a zero.
    for (char c : plain) wide += std::string{c, '\0'};
    size_t text = doc.find(wide);
    ASSERT_NE(text, std::string::npos);
    // The piece table: character positions 0 and n, then the piece at stream offset 0x800.
    size_t piece = std::string::npos;
    uint32_t count = 0;
    // The stored length may include closing paragraph marks, so the 34 characters of the text are
    // tried as 34, 35 and 36.
    for (uint32_t n = uint32_t(plain.size()); n <= plain.size() + 2 && piece == std::string::npos;
         ++n) {
        // Two 32-bit positions, 0 and n, low byte first. The piece's descriptor follows them, and
        // its offset field starts 2 bytes into it, hence at + 10.
        std::string cps = std::string(4, '\0') + std::string{char(n), 0, 0, 0};
        for (size_t at = doc.find(cps); at != std::string::npos; at = doc.find(cps, at + 1))
            if (doc.compare(at + 10, 4, std::string{0, 0x08, 0, 0}) == 0) {
                piece = at;
                count = n;
                break;
            }
    }
    ASSERT_NE(piece, std::string::npos) << "no piece table of one piece at 0x800";
    std::string bytes = "Caf\xE9 \x80 \x96 na\xEFve";
    // The piece must keep its character count. With a count of 35, the 14 bytes of text get 20
    // spaces, and the paragraph mark makes 35.
    const size_t pad = count - 1 - bytes.size();
    bytes.append(pad, ' ');
    bytes += '\r';
    // Replaces as many bytes as it inserts, so the file keeps its size and later offsets stay
    // valid. The rest of the wide text remains but lies outside the piece, which now takes one
    // byte per character.
    doc.replace(text, bytes.size(), bytes);
    // Read low byte first this is 0x40001000: bit 30 marks eight-bit text, and the remaining
    // 0x1000 is halved to get the real offset, 0x800.
    const char fc[4] = {0x00, 0x10, 0x00, 0x40}; // 0x800 * 2, compressed
    doc.replace(piece + 10, 4, fc, 4);
    std::string path = out_.File("in/eight.doc", doc);
    std::string want = "Café € – naïve";
    want.append(pad, ' ');
    EXPECT_EQ(Text(path), want + "\n");
}

// Hand-written RTF for what LibreOffice does not write: code-page bytes, font charsets,
// surrogate pairs, binary data, unknown destinations and unbalanced groups.
TEST(RtfFilter, ReadsTheSyntaxItMeets) {
    // This test does not use the fixture, so it loads the filters itself and also runs where
    // LibreOffice is absent.
    ASSERT_EQ(LoadFilters(), kFilterKinds);
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1\\ansi caf\\'e9 \\'80 5\\par next}", "café € 5\nnext"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset161 Greek;}}\\f1 \\'e1\\'e2 \\f0 \\'e1}",
         "αβ á"},
        {"{\\rtf1\\uc1 \\u-10179?\\u-8704? \\u8364\\'80 x}", "😀 € x"},
        {"{\\rtf1 a{\\*\\unknowndest hidden {nested}}b{\\pict\\bin4 }}}}}c}", "abc"},
        {"{\\rtf1 x}}}} y{{{ z", "x y z"},
        {"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt shown}}\\tab\\~\\emdash}",
         "shown\t\u00a0\u2014"},
        {"{\\rtf1{\\upr{ansi}{\\*\\ud{unicode}}}}", "unicode"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.File("in/t.rtf", c.rtf);
        std::string txt = ConvertToText(kFilterRtf, path, dir.Path());
        ASSERT_FALSE(txt.empty()) << c.rtf;
        EXPECT_EQ(ReadFile(txt), c.text) << c.rtf;
        ForceDeleteFile(txt);
    }
}

// Damaged copies of every document: cut off at many lengths, bytes and whole sectors
// overwritten. A filter runs inside the program, so none of this may crash it or read outside
// the document; a failed conversion leaves nothing behind.
TEST_F(Filters, DamagedDocumentsNeverCrashAndFailuresLeaveNothing) {
    const auto& d = test::TestDocuments();
    // The fixed seed gives the same sequence of damage in each run, so a failing variant can be
    // repeated on the same documents.
    std::mt19937 rng(2024);
    test::TempDir work;
    int converted = 0, failed = 0;
    for (const std::string* path :
         {&d.letterDoc, &d.letterRtf, &d.letterPdf, &d.sheetXls, &d.slidesPpt}) {
        const std::string original = ReadFile(*path);
        const std::string ext = path->substr(path->rfind('.'));
        std::vector<std::string> variants;
        for (size_t len :
             {size_t(0), size_t(1), size_t(8), size_t(100), size_t(511), size_t(512), size_t(513),
              size_t(4096), original.size() / 4, original.size() / 2, original.size() - 1})
            variants.push_back(original.substr(0, std::min(len, original.size())));
        for (int round = 0; round < 120; ++round) {
            std::string v = original;
            // Half the damage lands in the first sectors, where the tables of contents are.
            size_t span = round % 2 ? std::min<size_t>(v.size(), 8192) : v.size();
            // Every third round overwrites a block of up to 512 bytes. Even ones among them, such
            // as 0 and 6, put 0xFF anywhere in the file; odd ones, such as 3 and 9, put random
            // bytes starting within the first 8192. Other rounds change 1 to 16 single bytes.
            if (round % 3 == 0) {
                size_t at = rng() % span;
                size_t len = std::min<size_t>(512, v.size() - at);
                uint8_t fill = round % 6 == 0 ? 0xFF : static_cast<uint8_t>(rng());
                for (size_t k = 0; k < len; ++k)
                    v[at + k] = static_cast<char>(round % 6 == 0 ? fill : rng());
            } else {
                for (int k = 1 + int(rng() % 16); k > 0; --k)
                    v[rng() % span] = static_cast<char>(rng());
            }
            variants.push_back(std::move(v));
        }
        for (size_t i = 0; i < variants.size(); ++i) {
            // The damaged source lives in a folder of its own, so out_ holds nothing but what a
            // conversion writes.
            std::string src = work.File("damaged" + ext, variants[i]);
            std::string txt = ConvertToText(FilterKindOf(src), src, out_.Path());
            if (txt.empty()) {
                ++failed;
                EXPECT_EQ(FilesIn(out_.Path()), std::vector<std::string>{}) << *path << " " << i;
            } else {
                ++converted;
                // Output of a success must go before the next variant, or the check for an empty
                // folder would blame a later failure for it.
                ForceDeleteFile(txt);
            }
        }
    }
    // Both outcomes occur: the damage is real, and the readers salvage what they can.
    EXPECT_GT(converted, 0);
    EXPECT_GT(failed, 0);
}

} // namespace
} // namespace skr

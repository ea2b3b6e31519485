/*
 * Writes small flat OpenDocument sources into a temporary folder and has headless LibreOffice
 * convert them into the binary and text formats that the filters read. The generators return XML
 * strings, Make saves and converts them and checks the results, and TestDocuments keeps one result
 * for the whole process. A missing tool or a failed conversion is not fatal here: it travels to
 * the caller as an error text with ready still false. The expected texts are typed a second time
 * beside the generators, so a change to one side needs the same change on the other.
 */
#include "tests/filters/DocumentsFixture.h"

#include "tests/support/TestSupport.h"

#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace skr::test {

// Entries are searched as plain substrings, so each must lie within one paragraph or cell. The
// filler entry is number 250 of 300, which a reader that stops after the first pieces would not
// reach. The closing nullptr ends the caller's loop.
const char* const kLetterTexts[] = {
    "The quick brown fox jumps over the lazy dog.",
    "Grüße aus Köln – Straße, naïve café, Ελληνικά, Русский текст, 日本語のテキスト.",
    "Header line of the letter",
    "Footnote text here",
    "Cell A1",
    "Cell B2",
    "Visit the linked words today.",
    "Last paragraph of the letter.",
    "Filler paragraph 0250 of the long letter",
    nullptr};
// Must remain a part of the xlink:href written by Letter and must not occur in its visible text,
// or the check for its absence means nothing.
const char* const kLetterHidden = "hidden-target";
// A tab inside an entry demands that neighbouring cells of a row come out joined by one tab. "42"
// is the result of the formula 2*21, and 3600 is 3 * 1200 from the last generated row.
const char* const kSheetTexts[] = {"Budget",
                                   "Item name\tAmount",
                                   "Grüße aus Köln\t3.25",
                                   "日本語のテキスト\t-7",
                                   "42\t1234567.5",
                                   "Second Sheet",
                                   "Only on sheet two",
                                   "Row 0001 text cell\t3",
                                   "Row 1200 text cell\t3600",
                                   nullptr};
const char* const kSlidesTexts[] = {"Quarterly Review",
                                    "First bullet point",
                                    "Second bullet with Grüße",
                                    "Speaker notes text",
                                    "Free text box on slide two",
                                    "Русский заголовок",
                                    nullptr};
// Slides does not write this text, so finding it in the output means that the reader took text
// from the master slide.
const char* const kSlidesMaster = "Click to edit the title text format";
// Keep this ASCII: the eight-bit test finds it in plain.doc by putting a zero byte after each
// character.
const char* const kPlainText = "Plain words for an eight-bit piece";

namespace {

// Pasted into the root element of each source. A prefix used further down must be declared here,
// including "of", which appears only inside a formula's value.
const char* kOfficeNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"";

std::string Letter() {
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
                    kOfficeNs + " office:mimetype=\"application/vnd.oasis.opendocument.text\">";
    // The header belongs to the page style, not to the body, so a reader that walks just the body
    // text misses it.
    s += "<office:master-styles><style:master-page style:name=\"Standard\"><style:header>"
         "<text:p>Header line of the letter</text:p></style:header></style:master-page>"
         "</office:master-styles><office:body><office:text>";
    s += "<text:p>The quick brown fox jumps over the lazy dog.</text:p>";
    // Latin, Greek, Cyrillic and Japanese stand in one paragraph, which no single eight-bit code
    // page can hold.
    s += "<text:p>Grüße aus Köln – Straße, naïve café, Ελληνικά, Русский текст, "
         "日本語のテキスト.</text:p>";
    // The note sits in the middle of a sentence, so its text is nested inside another paragraph.
    s += "<text:p>A sentence with a footnote<text:note text:note-class=\"footnote\">"
         "<text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote text "
         "here</text:p></text:note-body></text:note> in it.</text:p>";
    s += "<text:p>Visit <text:a xlink:type=\"simple\" "
         "xlink:href=\"http://example.invalid/hidden-target\">the linked words</text:a> "
         "today.</text:p>";
    // Of the four cells, the expected texts name the first and the last, A1 and B2.
    s += "<table:table table:name=\"T1\"><table:table-column table:number-columns-repeated=\"2\"/>"
         "<table:table-row><table:table-cell><text:p>Cell A1</text:p></table:table-cell>"
         "<table:table-cell><text:p>Cell B1</text:p></table:table-cell></table:table-row>"
         "<table:table-row><table:table-cell><text:p>Cell A2</text:p></table:table-cell>"
         "<table:table-cell><text:p>Cell B2</text:p></table:table-cell></table:table-row>"
         "</table:table>";
    // Enough text for several sectors and pieces.
    for (int i = 1; i <= 300; ++i) {
        char line[96];
        // The four-digit padding matters: 250 must become "0250" to match kLetterTexts. A finished
        // line has 57 characters and fits the buffer with its terminator.
        snprintf(line, sizeof line, "<text:p>Filler paragraph %04d of the long letter</text:p>", i);
        s += line;
    }
    s += "<text:p>Last paragraph of the letter.</text:p></office:text></office:body>"
         "</office:document>\n";
    return s;
}

// The text goes into the XML unescaped, so it must not contain characters such as < or &.
std::string Cell(const std::string& text) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
}
// The value is written twice, as the typed number and as the displayed text. It needs a point as
// decimal separator, whatever the locale.
std::string Number(const std::string& v) {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"><text:p>" + v +
           "</text:p></table:table-cell>";
}

std::string Sheet() {
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
                    kOfficeNs +
                    " office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
                    "<office:body><office:spreadsheet><table:table table:name=\"Budget\">";
    s += "<table:table-row>" + Cell("Item name") + Cell("Amount") + "</table:table-row>";
    s += "<table:table-row>" + Cell("Grüße aus Köln") + Number("3.25") + "</table:table-row>";
    s += "<table:table-row>" + Cell("日本語のテキスト") + Number("-7") + "</table:table-row>";
    // The cell carries both the formula and its stored result, and the filter is expected to
    // deliver the result.
    s += "<table:table-row><table:table-cell table:formula=\"of:=2*21\" "
         "office:value-type=\"float\" office:value=\"42\"><text:p>42</text:p></table:table-cell>" +
         Number("1234567.5") + "</table:table-row>";
    s += "</table:table><table:table table:name=\"Second Sheet\">";
    s += "<table:table-row>" + Cell("Only on sheet two") + "</table:table-row>";
    // Enough distinct strings for the shared string table to run into CONTINUE records.
    for (int i = 1; i <= 1200; ++i) {
        char row[32];
        snprintf(row, sizeof row, "Row %04d text cell", i);
        // The number is three times the row, so row 1 holds 3 and row 1200 holds 3600, as
        // kSheetTexts expects.
        s += "<table:table-row>" + Cell(row) + Number(std::to_string(i * 3)) + "</table:table-row>";
    }
    s += "</table:table></office:spreadsheet></office:body></office:document>\n";
    return s;
}

// A null cls leaves the class attribute out, which makes the frame a free text box instead of a
// title, outline or notes placeholder. The paragraphs must already be XML.
std::string Frame(const char* cls, const char* y, const std::string& paragraphs) {
    std::string c = cls ? std::string(" presentation:class=\"") + cls + "\"" : "";
    return "<draw:frame" + c + " svg:x=\"2cm\" svg:y=\"" + y +
           "\" svg:width=\"20cm\" svg:height=\"3cm\"><draw:text-box>" + paragraphs +
           "</draw:text-box></draw:frame>";
}

std::string Slides() {
    std::string s = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document ") +
                    kOfficeNs +
                    " office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
                    "<office:body><office:presentation>";
    s += "<draw:page draw:name=\"page1\">" +
         Frame("title", "1cm", "<text:p>Quarterly Review</text:p>") +
         Frame("outline", "5cm",
               "<text:p>First bullet point</text:p><text:p>Second bullet with Grüße</text:p>") +
         "<presentation:notes>" + Frame("notes", "15cm", "<text:p>Speaker notes text</text:p>") +
         "</presentation:notes></draw:page>";
    // The free box comes before the title, both in the file and by height on the page, so the
    // title is not the first text of this slide.
    s += "<draw:page draw:name=\"page2\">" +
         Frame(nullptr, "2cm", "<text:p>Free text box on slide two</text:p>") +
         Frame("title", "6cm", "<text:p>Русский заголовок</text:p>") + "</draw:page>";
    s += "</office:presentation></office:body></office:document>\n";
    return s;
}

void Write(const std::string& path, const std::string& content) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before soffice starts.
    std::ofstream(path, std::ios::binary) << content;
}

// An empty file counts as missing.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Leaves at the first problem with error set. The path members may already be filled by then, so
// callers must look at ready and not at the paths.
Documents Make(TempDir& dir) {
    Documents d;
    d.folder = dir.Path();
    if (!HaveTool("soffice")) {
        d.error = "LibreOffice (soffice) is not installed";
        return d;
    }
    Write(d.folder + "letter.fodt", Letter());
    Write(d.folder + "sheet.fods", Sheet());
    Write(d.folder + "slides.fodp", Slides());
    Write(d.folder + "plain.txt", std::string(kPlainText) + "\n");
    // One LibreOffice profile for all calls; each call writes one target format.
    const std::string soffice = "cd " + ShellQuote(d.folder) + " && HOME=" + ShellQuote(d.folder) +
                                " soffice -env:UserInstallation=file://" + d.folder +
                                "profile --headless --norestore";
    // The output name is the source name with the new extension, written to the current folder,
    // which is why the command starts with cd. The first job turns two sources into letter.doc and
    // plain.doc in one call.
    const struct {
        const char* format;
        const char* source;
    } jobs[] = {{"doc", "letter.fodt plain.txt"},
                {"rtf", "letter.fodt"},
                {"pdf", "letter.fodt"},
                {"xls", "sheet.fods"},
                {"ppt", "slides.fodp"}};
    for (const auto& job : jobs) {
        std::string out, err;
        if (Run(soffice + " --convert-to " + job.format + " " + job.source, &out, &err) != 0) {
            d.error = "soffice failed: " + err;
            return d;
        }
    }
    d.letterDoc = d.folder + "letter.doc";
    d.letterRtf = d.folder + "letter.rtf";
    d.letterPdf = d.folder + "letter.pdf";
    d.sheetXls = d.folder + "sheet.xls";
    d.slidesPpt = d.folder + "slides.ppt";
    d.plainDoc = d.folder + "plain.doc";
    // An exit status of zero does not prove that a file was written, so the six results are
    // checked one by one.
    for (const std::string* p :
         {&d.letterDoc, &d.letterRtf, &d.letterPdf, &d.sheetXls, &d.slidesPpt, &d.plainDoc})
        if (!Exists(*p)) {
            d.error = "soffice made no " + *p;
            return d;
        }
    d.ready = true;
    return d;
}

} // namespace

// Both objects are static: dir is built before docs and destroyed after it, so the folder stays in
// place as long as the paths are in use. A failed attempt is kept too and not repeated for the
// next caller.
const Documents& TestDocuments() {
    static std::unique_ptr<TempDir> dir = std::make_unique<TempDir>();
    static const Documents docs = Make(*dir);
    return docs;
}

} // namespace skr::test

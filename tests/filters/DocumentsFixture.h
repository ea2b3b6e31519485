// Documents made by LibreOffice (headless) from texts the tests know: a letter (as DOC, RTF and
// PDF), a line of plain text (DOC), a workbook (XLS) and a presentation (PPT). They are made once
// per test program.
#pragma once

#include <string>

namespace skr::test {

struct Documents {
    bool ready = false;
    std::string error;  // why they could not be made
    std::string folder; // with trailing "/"
    std::string letterDoc, letterRtf, letterPdf, sheetXls, slidesPpt;
    std::string plainDoc; // a one-line text as DOC
};

// Makes the documents on first use.
const Documents& TestDocuments();

// Texts inside the documents.
extern const char* const kLetterTexts[]; // body, header, footnote, table, link text
extern const char* const kLetterHidden;  // the link's target: an instruction, not text
extern const char* const kSheetTexts[];  // strings, numbers, formula result, sheet names
extern const char* const kSlidesTexts[]; // titles, bullets, notes, a free text box
extern const char* const kSlidesMaster;  // placeholder text of the master slide
extern const char* const kPlainText;     // the line of plain.doc

} // namespace skr::test

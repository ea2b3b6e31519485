// Saving the result list to a file ("Save List..."): the list writer with commas or tabs, and
// exports of the displayed cells as a web page, comma-separated values or aligned plain text.
// Every file is written under a short-lived name beside its target and put in place only when
// complete, so a failed save never leaves half a file or loses the one it would replace.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace skr {

class ResultList;

// The filters of the save dialog, in their order.
enum ExportFilter : int {
    kExportWebPage = 1, // "Web-page (*.html)"
    kExportCsv = 2,     // "CSV (comma delimited) (*.csv)": the list writer with ","
    kExportText = 3,    // "Textfile (*.txt)"
    kExportTab = 4      // "TAB delimited (*.txt)": the list writer with a tab
};

// Writes `fileName` through `write`, atomically; false (and the old file kept) when the file
// cannot be made, `write` returns false or the stream fails.
bool WriteFileAtomically(const std::string& fileName,
                         const std::function<bool(std::ostream&)>& write);

// The exports of the displayed cells (header " File", " Folder", "Size", "Modified",
// "Attrib."; text-line rows as their line).
void ExportHtml(std::ostream& out, ResultList& list);
void ExportCsv(std::ostream& out, ResultList& list);
void ExportText(std::ostream& out, ResultList& list);

// "Save List...": writes the file for the chosen filter and shows "File saved." or
// "File not saved."; true when saved. Under the web-page and text filters the extension
// decides (.html, .csv, .txt, any case); any other extension writes nothing.
bool SaveList(const std::string& fileName, int filter, ResultList& list);

} // namespace skr

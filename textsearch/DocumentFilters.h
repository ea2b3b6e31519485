// The document text filters: PDF, RTF, DOC, PPT and XLS documents are turned into plain text
// by filter libraries before the text search looks into them.
//
// The libraries (seekraft-filter-pdf.so, seekraft-filter-rtf.so, seekraft-filter-doc.so,
// seekraft-filter-ppt.so, seekraft-filter-xls.so; interface in filters/FilterApi.h) are loaded each
// when the first document of its kind is converted (or all by LoadFilters), only from the program's
// own filter folder (FilterFolder(): "filters/" in the program's library folder of
// base/FileSystem.h, beside the executable in the build tree), never from a library search path. A
// library that is missing or lacks an entry point is simply absent, and documents of its kind
// are then searched as raw bytes.
//
// How the text search uses it, for one file:
//   int kind = FilterKindOf(path);                           // -1: not a document
//   std::string txt = kind >= 0 ? ConvertToText(kind, path, WorkFolder()) : "";
//   search(txt.empty() ? path : txt);
//   if (!txt.empty()) ForceDeleteFile(txt);
// The filters deliver UTF-8 text with "\n" line ends.
#pragma once

#include <string>

namespace skr {

// Filter kinds, in the order the extensions are tested.
enum FilterKind : int {
    kFilterPdf = 0,
    kFilterRtf = 1,
    kFilterDoc = 2,
    kFilterPpt = 3,
    kFilterXls = 4,
    kFilterKinds = 5,
};

// The program's filter folder, with trailing "/".
std::string FilterFolder();
// The library file of a kind ("seekraft-filter-pdf.so", ...); empty for an unknown kind.
std::string FilterLibraryName(int kind);

// Loads the filter libraries present in the folder (FilterFolder() by default), replacing
// those loaded before; returns how many were loaded with all four entry points. Conversions
// then use these (none, when the folder has none) until the next call.
int LoadFilters();
int LoadFilters(const std::string& folder);
// Releases all loaded libraries; the next conversion loads them from FilterFolder() again.
void UnloadFilters();
bool FilterLoaded(int kind);

// The kind for a path by its extension: ".PDF", ".RTF", ".DOC", ".PPT", ".XLS" in any case;
// -1 for every other file.
int FilterKindOf(const std::string& path);

// Converts the document with the filter of the kind into a text file in the target folder and
// returns the text file's path, or empty when there is no usable filter or the conversion
// failed. The text file gets a new private name of its own ("SKR" + unique part + "-" + the
// document's name with ".txt"), so it never replaces another file, and a failed conversion
// deletes only the file it made. An empty target folder means the work folder. The caller
// deletes the text file when done.
std::string ConvertToText(int kind, const std::string& source, const std::string& targetFolder);

} // namespace skr

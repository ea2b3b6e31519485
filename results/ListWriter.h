// The list writer of the result list export: a header line and one line per record, fields
// separated by a given character, CR LF line ends, the cell texts exactly as the grid shows them
// (with the comma, each field quoted where RFC 4180 asks, so that it stays one field).
#pragma once

#include "records/ListKind.h"
#include "records/RecordList.h"

#include <ostream>
#include <string>

namespace skr {

// The lines of such a list one record at a time, for a writer that gets its records as they
// come: the header, then each record's line (after an empty line where a duplicate group
// begins). `textRecords`: the records are text-search records (a line's text after the record).
// A field of a comma-separated line: as it is, or in double quotes (a quote doubled) when it
// holds a comma, a quote or a line break.
std::string CsvField(const std::string& s);

class ListLineWriter {
public:
    // `paths`: the whole folders and names of the records' list.
    ListLineWriter(ListKind listKind, char separator, bool shortSize, bool textRecords,
                   const WholePaths& paths)
        : listKind_(listKind), sep_(separator), shortSize_(shortSize), text_(textRecords),
          paths_(&paths) {}
    void SetPaths(const WholePaths& paths) { paths_ = &paths; }
    void Header(std::string& out) const;
    void Line(std::string& out, const uint8_t* record);

private:
    void Field(std::string& out, const std::string& text) const;
    ListKind listKind_;
    char sep_;
    bool shortSize_, text_;
    const WholePaths* paths_;
    bool first_ = true;
    int32_t lastGroup_ = 0;
};

// `listKind` is the kind of the search that made the list (text-line records are written as
// their line alone in text lists, an empty line separates duplicate groups in duplicate lists).
void WriteList(std::ostream& out, RecordList& records, ListKind listKind, char separator,
               bool shortSize);
bool WriteListFile(const std::string& fileName, RecordList& records, ListKind listKind,
                   char separator, bool shortSize);

} // namespace skr

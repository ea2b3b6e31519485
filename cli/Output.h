// Writing a record list to standard output in the formats of the command line.
#pragma once

#include "cli/CliArgs.h"
#include "records/ListKind.h"
#include "records/RecordList.h"

#include <cstdint>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace skr::cli {

// A JSON string literal of UTF-8 bytes; bytes that are not valid UTF-8 become \udcXX.
std::string JsonString(const std::string& s);
void AppendJsonString(std::string& out, std::string_view s);
// ISO 8601 local time to the second, e.g. 2011-03-01T14:30:00.
std::string IsoDateTime(double dt);
// A text for a terminal: control characters, bytes that are not UTF-8, C1 controls and the
// backslash escaped as ls escapes them (\n, \t, \033, \\), everything else as it is.
void AppendTerminalText(std::string& out, std::string_view s);
// One row of `fields` in the csv format (RFC 4180: a field quoted where it holds a comma,
// quote or line break) or the tab format (\t, \n, \r and \\ escaped), ending in CR LF.
void AppendDelimitedRow(std::string& out, const std::vector<std::string>& fields, Format format);

// Writes records one at a time in a format of the command line (CSV and tab with their header
// before the first), gathering the output into large pieces. `listKind` is the kind of the
// search that made them; `textRecords`: text-search records. In csv and tab every row has the
// header's five fields: a found line is a row with the line as its first field, and an empty
// row (every field empty) goes between two duplicate groups.
class RecordWriter {
public:
    RecordWriter(std::ostream& out, ListKind listKind, Format format, bool textRecords);
    // The whole folders and names of the records' list (else the records' slots are written).
    void SetPaths(const WholePaths& paths) { paths_ = &paths; }
    // `jsonKeys` (",\"key\":value..."), when given, are added to a JSON record's object.
    void Add(const uint8_t* record, std::string_view jsonKeys = {});
    // Writes what is gathered and flushes the stream.
    void Finish();
    // The stream took no more (OutputError says why); later records are dropped.
    bool Failed() const { return failed_; }
    // Records added (and not dropped).
    int64_t Written() const { return written_; }

private:
    static constexpr size_t kPiece = size_t(1) << 16;
    void AppendText(const uint8_t* record, bool first);
    void AppendRow(const uint8_t* record, bool first);
    void Put();
    std::ostream& out_;
    ListKind listKind_;
    Format format_;
    bool text_;
    std::string buf_;
    std::vector<std::string> fields_;
    WholePaths noPaths_;
    const WholePaths* paths_ = &noPaths_;
    bool started_ = false; // a record was added
    int32_t lastGroup_ = 0;
    int64_t written_ = 0;
    bool failed_ = false;
};

// The first error met writing the output (an errno value: EPIPE when its reader went), or 0.
int OutputError();
// Notes a failed write to the output, from errno.
void NoteOutputError();

// What a program that must end now writes out first, within the patience it is given: the
// records a stream still holds while a search runs (RecordStream sets it); nullptr for none.
void SetPendingOutput(std::function<bool(std::chrono::milliseconds)> writeOut);

// For a program that must end now (the stop watchdog): writes out the pending output and
// waits for a piece of output being written, within `patience`, then flushes standard output,
// so that what was written ends at a record's end; no later piece is written. False when a
// piece was still being written.
bool FlushOutputForExit(std::chrono::milliseconds patience);

// The whole list, as a RecordWriter writes it; returns the number of records written.
int64_t WriteRecords(std::ostream& out, RecordList& records, ListKind listKind, Format format);
// The lists one after the other, as one list (all of one record size). With `until`, the
// writing ends at the first record's end after it.
int64_t WriteRecords(std::ostream& out, const std::vector<RecordList*>& lists, ListKind listKind,
                     Format format,
                     std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);

} // namespace skr::cli

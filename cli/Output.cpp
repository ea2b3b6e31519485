/*
 * Turns found records into JSON lines, csv or tab rows, or terminal text, and writes them in
 * pieces. WriteRecords feeds a RecordWriter, which formats into a buffer and hands it to the
 * stream through Put once it is large enough; Finish writes the rest. Each piece is written under
 * gOutputMutex, so that FlushOutputForExit, called from another thread, can end the output between
 * two pieces. The first write error is kept for the whole program, and a writer that failed takes
 * no more records.
 */
#include "cli/Output.h"

#include "base/DateTime.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"
#include "results/CellTexts.h"
#include "results/ListWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>

namespace skr::cli {

namespace {
void AppendEscape(std::string& out, unsigned c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", c);
    out += buf;
}
} // namespace

// Works in turns: copy a plain run, then handle the one ASCII byte or the run of high bytes that
// ended it. Each turn moves `i` on, and an empty text gives just the two quotes.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // Plain ASCII goes as it is, in runs.
        size_t j = i;
        while (j < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[j]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++j;
        }
        out.append(s.data() + i, j - i);
        i = j;
        if (i == s.size()) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c == '"')
                out += "\\\"";
            else if (c == '\\')
                out += "\\\\";
            else
                AppendEscape(out, c);
            ++i;
            continue;
        }
        // A run of bytes above 0x7F: UTF-8 characters as they are, other bytes as \udcXX. No
        // character spans an ASCII byte, so the run decodes on its own.
        j = i;
        while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80) ++j;
        for (char32_t cp : DecodeUtf8(s.substr(i, j - i))) {
            if (cp >= 0xDC80 && cp <= 0xDCFF)
                AppendEscape(out, static_cast<unsigned>(cp));
            else
                out += EncodeUtf8(std::u32string(1, cp));
        }
        i = j;
    }
    out += '"';
}

std::string JsonString(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 2);
    AppendJsonString(out, s);
    return out;
}

// Gives "2024-03-05T07:08:09", or an empty text for a value that is infinite or not a number,
// which has no date to decode.
std::string IsoDateTime(double dt) {
    if (!std::isfinite(dt)) return std::string();
    DateTimeFields f = DecodeDateTime(dt);
    char buf[40];
    // The limits are those of the fixed digit places, not of the calendar: they only make sure
    // that each field fits its two or four digits.
    auto in = [](int v, int hi) { return v >= 0 && v <= hi; };
    if (in(f.Year, 9999) && in(f.Month, 99) && in(f.Day, 99) && in(f.Hour, 99) &&
        in(f.Minute, 99) && in(f.Second, 99)) {
        // The usual case, written digit by digit (one record per found file).
        auto two = [](char* p, int v) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
        };
        // The year goes in two halves: 2024 is 20 and then 24.
        two(buf, f.Year / 100);
        two(buf + 2, f.Year % 100);
        buf[4] = '-';
        two(buf + 5, f.Month);
        buf[7] = '-';
        two(buf + 8, f.Day);
        buf[10] = 'T';
        two(buf + 11, f.Hour);
        buf[13] = ':';
        two(buf + 14, f.Minute);
        buf[16] = ':';
        two(buf + 17, f.Second);
        // The buffer has no closing zero on this path, so the length must be given.
        return std::string(buf, 19);
    }
    // Fields outside the limits, such as a year above 9999 or below 0, need more room than the
    // fixed places and go through the general formatting.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return buf;
}

namespace {
// to_chars writes no closing zero, so the end is taken from its result. 24 characters hold any
// 64-bit integer with its sign.
template <class T> void AppendNumber(std::string& out, T v) {
    char num[24];
    auto r = std::to_chars(num, num + sizeof num, v);
    out.append(num, static_cast<size_t>(r.ptr - num));
}
} // namespace

namespace {
// The slot holds a length byte and then the text. The length is cut to the room behind it, so a
// damaged length byte cannot lead to reading past the slot.
void AppendShort(std::string& out, const uint8_t* slot, size_t size) {
    size_t n = std::min<size_t>(slot[0], size - 1);
    AppendJsonString(out, std::string_view(reinterpret_cast<const char*>(slot + 1), n));
}

// Appends one record as one line. `p` points at raw record bytes, which are copied into a
// FoundRecord first, so they need no particular alignment. "entry" and "line" appear only for
// records that have them, and `keys` must be empty or start with a comma.
void AppendJson(std::string& buf, const uint8_t* p, bool text, const WholePaths& paths,
                std::string_view keys) {
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    buf += "{\"kind\":";
    AppendNumber(buf, static_cast<int>(r.Kind));
    // The whole name and folder, where they did not fit the record's fields too.
    buf += ",\"name\":";
    AppendJsonString(buf, paths.Name(r));
    buf += ",\"folder\":";
    AppendJsonString(buf, paths.Folder(r));
    buf += ",\"size\":";
    AppendNumber(buf, static_cast<long long>(r.Size));
    buf += ",\"modified\":";
    AppendJsonString(buf, IsoDateTime(r.Modified));
    buf += ",\"attributes\":";
    AppendNumber(buf, static_cast<unsigned>(r.Attributes));
    buf += ",\"group\":";
    AppendNumber(buf, static_cast<int>(r.Group));
    buf += r.Truncated ? ",\"truncated\":true" : ",\"truncated\":false";
    if (r.InArchive || r.Kind == kRecArchived) {
        buf += ",\"entry\":";
        AppendShort(buf, r.Entry.Name, sizeof r.Entry.Name);
    }
    if (text && r.Kind == kRecTextLine) {
        buf += ",\"line\":";
        // The line's text follows directly after the FoundRecord: one length byte and up to 150
        // bytes, so `p` must come from a list with the longer text records.
        AppendShort(buf, p + sizeof(FoundRecord), 151);
    }
    buf += keys;
    buf += "}\n";
}
} // namespace

RecordWriter::RecordWriter(std::ostream& out, ListKind listKind, Format format, bool textRecords)
    : out_(out), listKind_(listKind), format_(format), text_(textRecords) {
    // A piece goes out after the record that brings it to kPiece, so the buffer runs a little
    // over; the extra room usually saves it from growing.
    buf_.reserve(kPiece + 4096);
}

namespace {
// Three octal digits from the top two, middle three and low three bits: 0x1B becomes \033.
void AppendOctal(std::string& out, unsigned char c) {
    char buf[5] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                   static_cast<char>('0' + (c & 7)), 0};
    out.append(buf, 4);
}

// Bytes 7 to 13 have a letter of their own, found by position: a line feed is 10, and named[3] is
// 'n'.
void AppendControl(std::string& out, unsigned char c) {
    static const char named[] = "abtnvfr"; // \a (7) to \r (13)
    if (c >= 7 && c <= 13)
        out += {'\\', named[c - 7]};
    else if (c == '\\')
        out += "\\\\";
    else
        AppendOctal(out, c);
}
} // namespace

// Makes a text harmless to print: a file name with control characters shows them escaped instead
// of moving the cursor or breaking the line. The backslash is doubled, so that a real one cannot
// be mistaken for the start of an escape.
void AppendTerminalText(std::string& out, std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        // Printable ASCII goes as it is, in runs.
        size_t j = i;
        while (j < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[j]);
            if (c < 0x20 || c >= 0x7F || c == '\\') break;
            ++j;
        }
        out.append(s.data() + i, j - i);
        i = j;
        if (i == s.size()) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            AppendControl(out, c);
            ++i;
            continue;
        }
        // A run of bytes above 0x7F: whole characters as they are; the C1 controls (which a
        // terminal may obey) and bytes that are no character escaped byte by byte.
        j = i;
        while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80) ++j;
        for (char32_t cp : DecodeUtf8(s.substr(i, j - i))) {
            if (cp >= 0xDC80 && cp <= 0xDCFF) {
                // Undoes the decoder's mark to get the byte back: 0xDCFF is byte 0xFF, written as
                // \377.
                AppendOctal(out, static_cast<unsigned char>(cp - 0xDC00));
            } else {
                std::string bytes = EncodeUtf8(std::u32string(1, cp));
                // These controls are two bytes in UTF-8 and both are escaped: U+009B is C2 9B and
                // becomes \302\233.
                if (cp >= 0x80 && cp <= 0x9F)
                    for (char b : bytes) AppendOctal(out, static_cast<unsigned char>(b));
                else
                    out += bytes;
            }
        }
        i = j;
    }
}

// Csv leaves the quoting to CsvField. Tab rows have no quotes, so the characters that would break
// a row are written as \t, \n, \r and \\, and a reader can split on tabs and line ends without a
// parser.
void AppendDelimitedRow(std::string& out, const std::vector<std::string>& fields, Format format) {
    const bool csv = format == Format::Csv;
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) out += csv ? ',' : '\t';
        const std::string& f = fields[k];
        if (csv) {
            out += CsvField(f);
            continue;
        }
        // Plain runs are copied whole; a tab, line break or backslash is written escaped.
        const char* run = f.data();
        const char* end = run + f.size();
        for (const char* p = run; p != end; ++p) {
            const char c = *p;
            if (c != '\t' && c != '\n' && c != '\r' && c != '\\') continue;
            out.append(run, p);
            out += '\\';
            out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
            // The next run starts behind the escaped character, which has just been written in its
            // other form.
            run = p + 1;
        }
        out.append(run, end);
    }
    out += "\r\n";
}

namespace {
// The errno of the first failed write, 0 while there is none.
std::atomic<int> gOutputError{0};
// Held while a piece of output is written or flushed, so that an exit in the middle of a run
// can wait for a piece to be whole.
std::timed_mutex gOutputMutex;
// Held while the pending callback runs as well, so SetPendingOutput(nullptr) waits for a running
// callback before its owner is destroyed.
std::mutex gPendingMutex;
std::function<bool(std::chrono::milliseconds)> gPending; // under gPendingMutex
} // namespace

void SetPendingOutput(std::function<bool(std::chrono::milliseconds)> writeOut) {
    std::lock_guard<std::mutex> lock(gPendingMutex);
    gPending = std::move(writeOut);
}

// The pending output must come before the lock: it writes through Put, which takes gOutputMutex
// itself, and a thread may not lock it twice. The deadline is fixed at the start, so time spent by
// the callback is taken off the wait for the lock. False means a piece was still being written
// when the time was up.
bool FlushOutputForExit(std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    {
        std::lock_guard<std::mutex> lock(gPendingMutex);
        if (gPending) gPending(patience);
    }
    if (!gOutputMutex.try_lock_until(until)) return false;
    std::cout.flush();
    return true; // kept locked: nothing more is written
}

int OutputError() {
    return gOutputError.load();
}

void NoteOutputError() {
    // A stream can fail without errno being set; EIO then stands in, because 0 would read as "no
    // error".
    int e = errno != 0 ? errno : EIO;
    int none = 0;
    // Stores only over 0, so later failures do not hide the first one.
    gOutputError.compare_exchange_strong(none, e);
}

// Writes and empties the buffer as one piece under the lock. errno is cleared first, so that an
// old value is not taken for the cause. After a failure the piece is dropped and failed_ stops
// further work.
void RecordWriter::Put() {
    std::lock_guard<std::timed_mutex> lock(gOutputMutex);
    errno = 0;
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
    if (!out_) {
        NoteOutputError();
        failed_ = true;
    }
}

void RecordWriter::Add(const uint8_t* p, std::string_view jsonKeys) {
    // Records refused here are not counted, so Written() stays below the list's count and the
    // caller can see that something is left out.
    if (failed_) return;
    const bool first = !started_;
    started_ = true;
    switch (format_) {
    case Format::Json:
        AppendJson(buf_, p, text_, *paths_, jsonKeys);
        break;
    case Format::Csv:
    case Format::Tab:
        AppendRow(p, first);
        break;
    case Format::Text:
        AppendText(p, first);
        break;
    }
    ++written_;
    // Checked after a whole record is appended, so a piece ends at a record's end.
    if (buf_.size() >= kPiece) Put();
}

// One record as a row of five fields. The heading row comes with the first record, so an empty
// list gives no output at all.
void RecordWriter::AppendRow(const uint8_t* p, bool first) {
    if (first)
        AppendDelimitedRow(buf_, {"File", "Folder", "Size", "Modified", "Attributes"}, format_);
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    // Five empty fields, also where few are filled: a text line's row has its text in the first
    // and keeps the column count.
    fields_.assign(5, std::string());
    if (text_ && r.Kind == kRecTextLine) {
        fields_[0] = GetShortString(p + sizeof(FoundRecord), 151);
        AppendDelimitedRow(buf_, fields_, format_);
        return;
    }
    if (listKind_ == ListKind::Duplicates || listKind_ == ListKind::DuplicateSet) {
        // The fields are still empty here, so this writes the blank row between two groups. It
        // needs the records of a group to stand together in the list.
        if (!first && r.Group != lastGroup_) AppendDelimitedRow(buf_, fields_, format_);
        lastGroup_ = r.Group;
    }
    // The list writer's columns, the size in bytes.
    fields_[0] =
        r.Kind == kRecFolder || r.Kind == kRecArchived ? NameText(r, *paths_) : paths_->Name(r);
    fields_[1] = FolderText(r, *paths_);
    fields_[2] = std::to_string(static_cast<long long>(r.Size));
    fields_[3] = ModifiedText(r.Modified);
    fields_[4] = AttributesText(r.Attributes);
    AppendDelimitedRow(buf_, fields_, format_);
}

void RecordWriter::AppendText(const uint8_t* p, bool first) {
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    if (text_ && r.Kind == kRecTextLine) {
        buf_ += "    ";
        AppendTerminalText(buf_, GetShortString(p + sizeof(FoundRecord), 151));
        buf_ += '\n';
        return;
    }
    if (listKind_ == ListKind::Duplicates || listKind_ == ListKind::DuplicateSet) {
        if (!first && r.Group != lastGroup_) buf_ += '\n';
        lastGroup_ = r.Group;
    }
    char cells[128];
    // Size to the right in 15 places, the date padded to 19, then the attributes, so that the
    // paths behind them line up.
    std::snprintf(cells, sizeof cells, "%15s  %-19s  %s  ", SizeCellText(r, false).c_str(),
                  ModifiedText(r.Modified).c_str(), AttributesText(r.Attributes).c_str());
    buf_ += cells;
    // Folder and name follow each other as one path. Both come from the disk, so they are escaped
    // for the terminal; a folder record shows the folder text alone.
    AppendTerminalText(buf_, FolderText(r, *paths_));
    if (r.Kind == kRecArchived) // as the File column shows it: readme.txt*(docs.zip)
        AppendTerminalText(buf_, NameText(r, *paths_));
    else if (r.Kind != kRecFolder)
        AppendTerminalText(buf_, paths_->Name(r));
    buf_ += '\n';
}

// Must be called after the last Add, or the records still in the buffer are lost. Put runs before
// the lock is taken, since it locks the same mutex, and failed_ is tested again because Put may
// have set it.
void RecordWriter::Finish() {
    if (failed_) return;
    Put();
    std::lock_guard<std::timed_mutex> lock(gOutputMutex);
    errno = 0;
    if (!failed_ && !out_.flush()) {
        NoteOutputError();
        failed_ = true;
    }
}

int64_t WriteRecords(std::ostream& out, RecordList& records, ListKind listKind, Format format) {
    return WriteRecords(out, std::vector<RecordList*>{&records}, listKind, format);
}

int64_t WriteRecords(std::ostream& out, const std::vector<RecordList*>& lists, ListKind listKind,
                     Format format, std::optional<std::chrono::steady_clock::time_point> until) {
    if (lists.empty()) return 0;
    // The first list's record size decides for all whether text lines can occur, so the lists
    // given together must hold the same kind of record.
    RecordWriter writer(out, listKind, format, lists[0]->RecordSize() >= kTextFoundRecSize);
    for (RecordList* records : lists) {
        // Long names are looked up in the paths of the list they belong to, so this changes with
        // each list.
        writer.SetPaths(records->Paths());
        for (int64_t i = 0; i < records->Count(); ++i) {
            // The clock is read once per 1024 records, and also at record 0. Once the time is up,
            // this list breaks off and the later ones stop before their first record; what is in
            // the buffer is still written, and the returned count shows the gap.
            if (until && i % 1024 == 0 && std::chrono::steady_clock::now() >= *until) break;
            const uint8_t* p = records->Get(i);
            if (!p) break;
            writer.Add(p);
        }
    }
    writer.Finish();
    return writer.Written();
}

} // namespace skr::cli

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

std::string IsoDateTime(double dt) {
    if (!std::isfinite(dt)) return std::string();
    DateTimeFields f = DecodeDateTime(dt);
    char buf[40];
    auto in = [](int v, int hi) { return v >= 0 && v <= hi; };
    if (in(f.Year, 9999) && in(f.Month, 99) && in(f.Day, 99) && in(f.Hour, 99) &&
        in(f.Minute, 99) && in(f.Second, 99)) {
        // The usual case, written digit by digit (one record per found file).
        auto two = [](char* p, int v) {
            p[0] = static_cast<char>('0' + v / 10);
            p[1] = static_cast<char>('0' + v % 10);
        };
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
        return std::string(buf, 19);
    }
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return buf;
}

namespace {
template <class T> void AppendNumber(std::string& out, T v) {
    char num[24];
    auto r = std::to_chars(num, num + sizeof num, v);
    out.append(num, static_cast<size_t>(r.ptr - num));
}
} // namespace

namespace {
void AppendShort(std::string& out, const uint8_t* slot, size_t size) {
    size_t n = std::min<size_t>(slot[0], size - 1);
    AppendJsonString(out, std::string_view(reinterpret_cast<const char*>(slot + 1), n));
}

void AppendJson(std::string& buf, const uint8_t* p, bool text) {
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    buf += "{\"kind\":";
    AppendNumber(buf, static_cast<int>(r.Kind));
    buf += ",\"name\":";
    AppendShort(buf, r.Name, sizeof r.Name);
    buf += ",\"folder\":";
    AppendShort(buf, r.Folder, sizeof r.Folder);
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
        AppendShort(buf, p + sizeof(FoundRecord), 151);
    }
    buf += "}\n";
}
} // namespace

RecordWriter::RecordWriter(std::ostream& out, ListKind listKind, Format format, bool textRecords)
    : out_(out), listKind_(listKind), format_(format), text_(textRecords),
      lines_(listKind, format == Format::Csv ? ',' : '\t', false, textRecords) {
    buf_.reserve(kPiece + 4096);
}

namespace {
std::atomic<int> gOutputError{0};
// Held while a piece of output is written or flushed, so that an exit in the middle of a run
// can wait for a piece to be whole.
std::timed_mutex gOutputMutex;
} // namespace

bool FlushOutputForExit(std::chrono::milliseconds patience) {
    if (!gOutputMutex.try_lock_for(patience)) return false;
    std::cout.flush();
    return true; // kept locked: nothing more is written
}

int OutputError() {
    return gOutputError.load();
}

void NoteOutputError() {
    int e = errno != 0 ? errno : EIO;
    int none = 0;
    gOutputError.compare_exchange_strong(none, e);
}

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

void RecordWriter::Add(const uint8_t* p) {
    if (failed_) return;
    const bool first = !started_;
    started_ = true;
    switch (format_) {
    case Format::Json:
        AppendJson(buf_, p, text_);
        break;
    case Format::Csv:
    case Format::Tab:
        if (first) lines_.Header(buf_);
        lines_.Line(buf_, p);
        break;
    case Format::Text:
        AppendText(p, first);
        break;
    }
    if (buf_.size() >= kPiece) Put();
}

void RecordWriter::AppendText(const uint8_t* p, bool first) {
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    if (text_ && r.Kind == kRecTextLine) {
        buf_ += "    ";
        buf_ += GetShortString(p + sizeof(FoundRecord), 151);
        buf_ += '\n';
        return;
    }
    if (listKind_ == ListKind::Duplicates || listKind_ == ListKind::DuplicateSet) {
        if (!first && r.Group != lastGroup_) buf_ += '\n';
        lastGroup_ = r.Group;
    }
    char cells[128];
    std::snprintf(cells, sizeof cells, "%15s  %-19s  %s  ", SizeCellText(r, false).c_str(),
                  ModifiedText(r.Modified).c_str(), AttributesText(r.Attributes).c_str());
    buf_ += cells;
    buf_ += FolderText(r);
    if (r.Kind == kRecArchived)
        buf_ += NameText(r); // as the File column shows it: readme.txt*(docs.zip)
    else if (r.Kind != kRecFolder)
        buf_ += GetShortString(r.Name, sizeof r.Name);
    buf_ += '\n';
}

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

void WriteRecords(std::ostream& out, RecordList& records, ListKind listKind, Format format) {
    RecordWriter writer(out, listKind, format, records.RecordSize() >= kTextFoundRecSize);
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        writer.Add(p);
    }
    writer.Finish();
}

} // namespace skr::cli

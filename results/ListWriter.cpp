/*
 * Turns result records into a delimited text list. WriteListFile passes WriteList to
 * WriteFileAtomically as its callback; WriteList fetches the records by index and lets one
 * ListLineWriter append their lines to a shared buffer. That writer remembers the previous
 * record's group, so it serves a single list, with records given in list order.
 */
#include "results/ListWriter.h"

#include "base/TextSlots.h"
#include "records/SearchRecords.h"
#include "results/CellTexts.h"
#include "results/ListExport.h"

#include <cstring>

namespace skr {

namespace {
// The slot's first byte is the text's length, capped to stay inside the slot: with 151 bytes, a
// length of 200 yields 150.
std::string SlotText(const uint8_t* slot, size_t slotSize) {
    size_t n = slot[0];
    if (n > slotSize - 1) n = slotSize - 1;
    return std::string(reinterpret_cast<const char*>(slot + 1), n);
}
} // namespace

std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        // So a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

void ListLineWriter::Field(std::string& out, const std::string& text) const {
    out += sep_ == ',' ? CsvField(text) : text;
}

void ListLineWriter::Header(std::string& out) const {
    for (const char* h : {"File", "Folder", "Size", "Modified"}) {
        out += h;
        out += sep_;
    }
    out += "Attributes\r\n";
}

void ListLineWriter::Line(std::string& out, const uint8_t* p) {
    FoundRecord r;
    std::memcpy(&r, p, sizeof r);
    const bool first = first_;
    first_ = false;
    if (listKind_ == ListKind::Text && r.Kind == kRecTextLine && text_) {
        Field(out, SlotText(p + sizeof(FoundRecord), 151));
        out += "\r\n";
        return;
    }
    // Must come before lastGroup_ is updated; `first` avoids an empty line under the header when
    // the first group is not 0.
    if (listKind_ == ListKind::Duplicates && !first && r.Group != lastGroup_) out += "\r\n";
    lastGroup_ = r.Group;
    // The whole name and folder, where they did not fit the record's fields too.
    Field(out,
          r.Kind == kRecFolder || r.Kind == kRecArchived ? NameText(r, *paths_) : paths_->Name(r));
    out += sep_;
    Field(out, FolderText(r, *paths_));
    out += sep_;
    Field(out, SizeCellText(r, shortSize_));
    out += sep_;
    Field(out, ModifiedText(r.Modified));
    out += sep_;
    Field(out, AttributesText(r.Attributes));
    out += "\r\n";
}

void WriteList(std::ostream& out, RecordList& records, ListKind listKind, char sep,
               bool shortSize) {
    // Line reads the text slot behind a record only if records are this large.
    ListLineWriter lines(listKind, sep, shortSize, records.RecordSize() >= kTextFoundRecSize,
                         records.Paths());
    // Lines are gathered in one buffer and written in large pieces.
    std::string buf;
    // Twice the write threshold, so a line of up to 64 KiB fits without the buffer growing.
    buf.reserve(1 << 17);
    lines.Header(buf);
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        lines.Line(buf, p);
        if (buf.size() >= (1 << 16)) {
            out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
            buf.clear();
        }
    }
    out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
}

bool WriteListFile(const std::string& fileName, RecordList& records, ListKind listKind,
                   char separator, bool shortSize) {
    return WriteFileAtomically(fileName, [&](std::ostream& out) {
        WriteList(out, records, listKind, separator, shortSize);
        // A failed write shows in the stream's state, which WriteFileAtomically checks after
        // flushing.
        return true;
    });
}

} // namespace skr

#include "cli/Output.h"

#include "engine/DateTime.h"
#include "engine/TextCase.h"
#include "engine/TextSlots.h"
#include "results/CellTexts.h"
#include "results/ListWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace skr::cli {

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char32_t c : DecodeUtf8(s)) {
        char buf[16];
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20) {
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += EncodeUtf8(std::u32string(1, c));
        }
    }
    return out + "\"";
}

std::string IsoDateTime(double dt) {
    if (!std::isfinite(dt)) return std::string();
    DateTimeFields f = DecodeDateTime(dt);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return buf;
}

namespace {
void WriteJson(std::ostream& out, TVLM& records) {
    bool text = records.RecordSize() >= kTextFoundRecSize;
    std::string line;
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        TFoundRec r;
        std::memcpy(&r, p, sizeof r);
        line.clear();
        line += "{\"kind\":" + std::to_string(r.Kind);
        line += ",\"name\":" + JsonString(GetShortString(r.Name, sizeof r.Name));
        line += ",\"folder\":" + JsonString(GetShortString(r.Folder, sizeof r.Folder));
        line += ",\"size\":" + std::to_string(r.Size);
        line += ",\"modified\":" + JsonString(IsoDateTime(r.Modified));
        line += ",\"attributes\":" + std::to_string(r.Attributes);
        line += ",\"group\":" + std::to_string(r.Group);
        line += std::string(",\"truncated\":") + (r.Truncated ? "true" : "false");
        if (r.InArchive || r.Kind == kRecArchived)
            line += ",\"entry\":" + JsonString(GetShortString(r.Entry.Name, sizeof r.Entry.Name));
        if (text && r.Kind == kRecTextLine)
            line += ",\"line\":" + JsonString(GetShortString(p + sizeof(TFoundRec), 151));
        line += "}\n";
        out << line;
    }
}

void WriteText(std::ostream& out, TVLM& records, int listKind) {
    bool text = records.RecordSize() >= kTextFoundRecSize;
    int32_t lastGroup = 0;
    char buf[128];
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        TFoundRec r;
        std::memcpy(&r, p, sizeof r);
        if (text && r.Kind == kRecTextLine) {
            out << "    " << GetShortString(p + sizeof(TFoundRec), 151) << "\n";
            continue;
        }
        if (listKind == 2 || listKind == 4) {
            if (i > 0 && r.Group != lastGroup) out << "\n";
            lastGroup = r.Group;
        }
        std::string size = SizeCellText(r, false);
        std::snprintf(buf, sizeof buf, "%15s  %-19s  %s  ", size.c_str(),
                      ModifiedText(r.Modified).c_str(), AttributesText(r.Attributes).c_str());
        std::string path = FolderText(r);
        if (r.Kind == kRecArchived)
            path += NameText(r); // as the File column shows it: readme.txt*(docs.zip)
        else if (r.Kind != kRecFolder)
            path += GetShortString(r.Name, sizeof r.Name);
        out << buf << path << "\n";
    }
}
} // namespace

void WriteRecords(std::ostream& out, TVLM& records, int listKind, Format format) {
    switch (format) {
    case Format::Json:
        WriteJson(out, records);
        break;
    case Format::Csv:
        WriteList(out, records, listKind, ',', false);
        break;
    case Format::Tab:
        WriteList(out, records, listKind, '\t', false);
        break;
    case Format::Text:
        WriteText(out, records, listKind);
        break;
    }
    out.flush();
}

} // namespace skr::cli

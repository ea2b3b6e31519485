#include "results/ListWriter.h"

#include "engine/SearchRecords.h"
#include "engine/TextSlots.h"
#include "results/CellTexts.h"
#include "results/ListExport.h"

#include <cstring>

namespace skr {

namespace {
void AppendSlot(std::string& out, const uint8_t* slot, size_t slotSize) {
    size_t n = slot[0];
    if (n > slotSize - 1) n = slotSize - 1;
    out.append(reinterpret_cast<const char*>(slot + 1), n);
}
} // namespace

void WriteList(std::ostream& out, TVLM& records, int listKind, char sep, bool shortSize) {
    out << "File" << sep << "Folder" << sep << "Size" << sep << "Modified" << sep << "Attributes"
        << "\r\n";
    int32_t lastGroup = 0;
    // Lines are gathered in one buffer and written in large pieces.
    std::string buf;
    buf.reserve(1 << 17);
    auto flush = [&] {
        out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
        buf.clear();
    };
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        TFoundRec r;
        std::memcpy(&r, p, sizeof r);
        if (listKind == 3 && r.Kind == kRecTextLine && records.RecordSize() >= kTextFoundRecSize) {
            AppendSlot(buf, p + sizeof(TFoundRec), 151);
            buf += "\r\n";
        } else {
            if (listKind == 2 && i > 0 && r.Group != lastGroup) buf += "\r\n";
            lastGroup = r.Group;
            if (r.Kind == kRecFolder || r.Kind == kRecArchived)
                buf += NameText(r);
            else
                AppendSlot(buf, r.Name, sizeof r.Name);
            buf += sep;
            AppendSlot(buf, r.Folder, sizeof r.Folder);
            buf += sep;
            buf += SizeCellText(r, shortSize);
            buf += sep;
            buf += ModifiedText(r.Modified);
            buf += sep;
            buf += AttributesText(r.Attributes);
            buf += "\r\n";
        }
        if (buf.size() >= (1 << 16)) flush();
    }
    flush();
}

bool WriteListFile(const std::string& fileName, TVLM& records, int listKind, char separator,
                   bool shortSize) {
    return WriteFileAtomically(fileName, [&](std::ostream& out) {
        WriteList(out, records, listKind, separator, shortSize);
        return true;
    });
}

} // namespace skr

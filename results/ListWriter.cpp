#include "results/ListWriter.h"

#include "engine/SearchRecords.h"
#include "engine/TextSlots.h"
#include "results/CellTexts.h"
#include "results/ListExport.h"

#include <cstring>

namespace skr {

void WriteList(std::ostream& out, TVLM& records, int listKind, char sep, bool shortSize) {
    out << "File" << sep << "Folder" << sep << "Size" << sep << "Modified" << sep << "Attributes"
        << "\r\n";
    int32_t lastGroup = 0;
    for (int64_t i = 0; i < records.Count(); ++i) {
        const uint8_t* p = records.Get(i);
        if (!p) break;
        TFoundRec r;
        std::memcpy(&r, p, sizeof r);
        if (listKind == 3 && r.Kind == kRecTextLine && records.RecordSize() >= kTextFoundRecSize) {
            out << GetShortString(p + sizeof(TFoundRec), 151) << "\r\n";
            continue;
        }
        if (listKind == 2 && i > 0 && r.Group != lastGroup) out << "\r\n";
        lastGroup = r.Group;
        out << NameText(r) << sep << FolderText(r) << sep << SizeCellText(r, shortSize) << sep
            << ModifiedText(r.Modified) << sep << AttributesText(r.Attributes) << "\r\n";
    }
}

bool WriteListFile(const std::string& fileName, TVLM& records, int listKind, char separator,
                   bool shortSize) {
    return WriteFileAtomically(fileName, [&](std::ostream& out) {
        WriteList(out, records, listKind, separator, shortSize);
        return true;
    });
}

} // namespace skr

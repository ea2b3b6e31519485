#include "results/CellTexts.h"

#include "engine/DateTime.h"
#include "engine/TextSlots.h"
#include "engine/Texts.h"

#include <cmath>
#include <cstdio>

namespace skr {

namespace {
std::string gDateFormat = "%04d-%02d-%02d";
std::string gTimeFormat = "%02d:%02d:%02d";
} // namespace

void SetModifiedFormat(const std::string& dateFormat, const std::string& timeFormat) {
    gDateFormat = dateFormat;
    gTimeFormat = timeFormat;
}

std::string EntryFileNamePart(const std::string& entryName) {
    size_t p = entryName.find_last_of("/\\:");
    return p == std::string::npos ? entryName : entryName.substr(p + 1);
}

std::string NameText(const TFoundRec& r) {
    if (r.Kind == kRecFolder) return "*Folder*";
    std::string name = GetShortString(r.Name, sizeof r.Name);
    if (r.Kind == kRecArchived)
        return EntryFileNamePart(GetShortString(r.Entry.Name, sizeof r.Entry.Name)) + "*(" + name +
               ")";
    return name;
}

std::string FolderText(const TFoundRec& r) {
    return GetShortString(r.Folder, sizeof r.Folder);
}

std::string SizeCellText(const TFoundRec& r, bool shortSize) {
    return shortSize ? SizeText(r.Size) : CountText(r.Size);
}

std::string ModifiedText(double dt) {
    if (!std::isfinite(dt) || dt < -693593.0 || dt > 2958465.0) return std::string();
    DateTimeFields f = DecodeDateTime(dt);
    char buf[64];
    std::snprintf(buf, sizeof buf, gDateFormat.c_str(), f.Year, f.Month, f.Day);
    std::string s = buf;
    if (f.Hour || f.Minute || f.Second || f.Ms) {
        std::snprintf(buf, sizeof buf, gTimeFormat.c_str(), f.Hour, f.Minute, f.Second);
        s += " ";
        s += buf;
    }
    return s;
}

std::string AttributesText(uint32_t a) {
    std::string s = "----";
    if (a & kAttrArchive) s[0] = 'a';
    if (a & kAttrSystem) s[1] = 's';
    if (a & kAttrReadOnly) s[2] = 'r';
    if (a & kAttrHidden) s[3] = 'h';
    return s;
}

} // namespace skr

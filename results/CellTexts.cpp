/*
 * Turns the fields of a found record into the texts of its row. Names and folders come through the
 * list's path table, so a cut slot is replaced by the whole text where one is kept. Dates depend
 * on formats shared by the process and held without a lock: SetModifiedFormat must not run while
 * another thread is in ModifiedText.
 */
#include "results/CellTexts.h"

#include "base/DateTime.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"

#include <cmath>
#include <cstdio>

namespace skr {

namespace {
const char* const kDefaultDate = "%04d-%02d-%02d";
const char* const kDefaultTime = "%02d:%02d:%02d";
std::string gDateFormat = kDefaultDate;
std::string gTimeFormat = kDefaultTime;
bool gDefaultFormats = true; // the formats above are the defaults: digits written directly

// Fills from the right, so 7 in width 2 becomes "07"; digits beyond the width are dropped and no
// zero byte is added.
void PutDigits(char* at, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}
} // namespace

void SetModifiedFormat(const std::string& dateFormat, const std::string& timeFormat) {
    gDateFormat = dateFormat;
    gTimeFormat = timeFormat;
    // Both texts go to snprintf, so each must take exactly three ints: year, month, day and hour,
    // minute, second.
    gDefaultFormats = gDateFormat == kDefaultDate && gTimeFormat == kDefaultTime;
}

std::string EntryFileNamePart(const std::string& entryName) {
    size_t p = entryName.find_last_of("/\\:");
    return p == std::string::npos ? entryName : entryName.substr(p + 1);
}

std::string NameText(const FoundRecord& r, const WholePaths& paths) {
    if (r.Kind == kRecFolder) return "*Folder*";
    std::string name = paths.Name(r);
    // Entry "docs/a.txt" in "b.zip" shows as "a.txt*(b.zip)".
    if (r.Kind == kRecArchived)
        return EntryFileNamePart(GetShortString(r.Entry.Name, sizeof r.Entry.Name)) + "*(" + name +
               ")";
    return name;
}

std::string FolderText(const FoundRecord& r, const WholePaths& paths) {
    return paths.Folder(r);
}

std::string SizeCellText(const FoundRecord& r, bool shortSize) {
    return shortSize ? SizeText(r.Size) : CountText(r.Size);
}

std::string ModifiedText(double dt) {
    // Both bounds pass but nothing beyond them: 2958465.0 is formatted, 2958465.5 gives an empty
    // cell.
    if (!std::isfinite(dt) || dt < -693593.0 || dt > 2958465.0) return std::string();
    DateTimeFields f = DecodeDateTime(dt);
    if (gDefaultFormats && f.Year >= 0 && f.Year <= 9999) {
        char d[19] = {'0', '0', '0', '0', '-', '0', '0', '-', '0', '0',
                      ' ', '0', '0', ':', '0', '0', ':', '0', '0'};
        PutDigits(d, f.Year, 4);
        PutDigits(d + 5, f.Month, 2);
        PutDigits(d + 8, f.Day, 2);
        // Milliseconds count here though they are not printed: half a second past midnight shows
        // "00:00:00".
        if (!(f.Hour || f.Minute || f.Second || f.Ms)) return std::string(d, 10);
        PutDigits(d + 11, f.Hour, 2);
        PutDigits(d + 14, f.Minute, 2);
        PutDigits(d + 17, f.Second, 2);
        return std::string(d, 19);
    }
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

// Each letter has a fixed place: archive with read-only gives "a-r-".
std::string AttributesText(uint32_t a) {
    std::string s = "----";
    if (a & kAttrArchive) s[0] = 'a';
    if (a & kAttrSystem) s[1] = 's';
    if (a & kAttrReadOnly) s[2] = 'r';
    if (a & kAttrHidden) s[3] = 'h';
    return s;
}

} // namespace skr

/*
 * Fills the search records with their defaults and turns stored criteria into answers: whether a
 * size or date passes, and which folders a walk covers or leaves out. The functions share no
 * state; they work on the record or text passed in. MakeWalkLists takes the folder slots of one
 * page and hands them to BuildList, which uses IsInsideFolder to drop folders already covered by
 * another. Codes read from a record may be out of range, so the tests give a fixed answer for
 * them.
 */
#include "records/SearchRecords.h"

#include "base/DateTime.h"
#include "base/TextSlots.h"

#include <cmath>

namespace skr {

namespace {
const char* const kDefaultTextExclusions[] = {"*.DLL", "*.EXE", "*.OBJ", "*.SYS", "*.TMP", "*.ZIP",
                                              "*.CAB", "*.ARJ", "*.LZH", "*.RAR", "*.TAR", "*.7Z"};

std::string WithSlash(std::string_view s) {
    std::string r(s);
    if (r.empty() || r.back() != '/') r += '/';
    return r;
}
} // namespace

OptionsRecord DefaultOptions(const std::string& programFolder) {
    // Starting from zero bytes leaves the unfilled slots empty, and an empty slot is what ends a
    // list in these records.
    OptionsRecord o = ZeroRecord<OptionsRecord>();
    o.SearchArchives = 1;
    for (auto& b : o.ArchiveMatrix) b = 1;
    o.ShowProgress = 1;
    o.IgnoreZeroLength = 1;
    o.MinimizeToTray = 1;
    o.MultiThreaded = 1;
    o.ShowDupNote = 1;
    for (auto& b : o.Reserved31) b = 1;
    // The kernel's two folders, which hold no user files; then the program folder, if any.
    const std::string folders[] = {"/proc/", "/sys/", WithSlash(programFolder)};
    // The count leaves the third entry out when there is no program folder: WithSlash turns an
    // empty text into "/", which would exclude the whole tree.
    for (int i = 0; i < (programFolder.empty() ? 2 : 3); ++i) {
        SetZ(o.ExclFolders[i], folders[i]);
        o.ExclActive[i] = 1;
        o.ExclSubdir[i] = 1;
    }
    int i = 0;
    for (const char* m : kDefaultTextExclusions) SetZ(o.TextExclMasks[i++], m);
    o.ShowFoundInProgress = 1;
    return o;
}

SimpleCriteria EmptySimpleCriteria() {
    return ZeroRecord<SimpleCriteria>();
}
// Zeroed size and date criteria have type kCriterionNone, so SizeTest and DateTest let files
// through until a criterion is set.
ExtendedCriteria EmptyExtendedCriteria() {
    return ZeroRecord<ExtendedCriteria>();
}
DuplicateSetCriteria EmptyDupSet() {
    return ZeroRecord<DuplicateSetCriteria>();
}

// The range check comes before the slot is computed, as numbers outside the table would index past
// the matrix or land in another function's cells.
bool ArchiveMatrixOn(const OptionsRecord& o, int function, int type) {
    if (function < kArchiveFileSearch || function > kArchiveTextSearch || type < kArchiveZip ||
        type > kArchive7z)
        return false;
    return o.ArchiveMatrix[ArchiveMatrixSlot(function, type)] != 0;
}

// Multiplies by 1024 once per unit step: 3 with kUnitMB gives 3 * 1024 * 1024 = 3145728.
int64_t SizeInBytes(int unit, int64_t value) {
    if (unit < kUnitBytes || unit > kUnitGB) return 0;
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < unit; ++i) v *= 1024; // wraps like 64-bit arithmetic, never traps
    return static_cast<int64_t>(v);
}

// An unknown criterion type passes the file like "no criterion", while an unknown comparison
// rejects it.
bool SizeTest(const SizeCriterion& c, int64_t size) {
    switch (c.Type) {
    case kCriterionSingle: {
        int64_t v = SizeInBytes(c.Unit, c.Value);
        switch (c.Comparison) {
        case kSizeEquals:
            return size == v;
        case kSizeLarger:
            return size > v;
        case kSizeSmaller:
            return size < v;
        default:
            return false;
        }
    }
    case kCriterionRange: {
        int64_t lo = SizeInBytes(c.LowerUnit, c.Lower);
        int64_t hi = SizeInBytes(c.UpperUnit, c.Upper);
        return lo <= size && size <= hi;
    }
    default:
        return true;
    }
}

bool AsksForEmptyFiles(const SizeCriterion& c) {
    if (c.Type == kCriterionSingle) {
        // The unit plays no part here: zero is zero in any unit, and "smaller than 1" of any unit
        // includes an empty file.
        if (c.Value == 0 && c.Comparison == kSizeEquals) return true;
        if (c.Value == 1 && c.Comparison == kSizeSmaller) return true;
        return false;
    }
    if (c.Type == kCriterionRange) return c.Lower == 0;
    return false;
}

namespace {
// Seconds are ignored, so 00:00:59 still counts as midnight (59000 / 60000 is 0).
bool TimeIsMidnight(double time) {
    int64_t ms = DateTimeToMs(time - std::floor(time));
    return ms / 60000 == 0; // hour and minute both 0
}
// Milliseconds of a date at the hour and minute of a time of day.
int64_t AtMinute(double date, double time) {
    int64_t t = DateTimeToMs(time - std::floor(time));
    return CalendarDay(date) * kMsPerDay + t / 60000 * 60000;
}
int64_t ToMinute(double dt) {
    int64_t ms = DateTimeToMs(dt);
    // The double remainder rounds down for times before the day-zero date too: -1 ms has remainder
    // 59999 and becomes -60000, where a plain % would give 0.
    return ms - (((ms % 60000) + 60000) % 60000);
}
} // namespace

bool DateTest(const DateCriterion& c, double m) {
    // A file time that is not a finite number cannot be converted, so it passes only when no date
    // is asked for.
    if (!std::isfinite(m)) return c.Type == kCriterionNone;
    switch (c.Type) {
    case kCriterionSingle: {
        int64_t a, n;
        if (!std::isfinite(c.Date) || !std::isfinite(c.Time)) return false;
        // A time of 00:00 means the whole day: a file changed at 14:20 on that day equals the date
        // and is not after it. Any other time compares to the minute.
        if (TimeIsMidnight(c.Time)) {
            a = CalendarDay(c.Date) * kMsPerDay;
            n = CalendarDay(m) * kMsPerDay;
        } else {
            a = AtMinute(c.Date, c.Time);
            n = ToMinute(m);
        }
        switch (c.Comparison) {
        case kDateEquals:
            return n == a;
        case kDateAfter:
            return n > a;
        case kDateBefore:
            return n < a;
        default:
            return false;
        }
    }
    case kCriterionRange: {
        int64_t f, l, n;
        if (!std::isfinite(c.FirstDate) || !std::isfinite(c.LastDate) ||
            !std::isfinite(c.FirstTime) || !std::isfinite(c.LastTime))
            return false;
        // The first time alone chooses between whole days and minutes, for both ends of the range.
        if (TimeIsMidnight(c.FirstTime)) {
            f = CalendarDay(c.FirstDate) * kMsPerDay;
            l = CalendarDay(c.LastDate) * kMsPerDay;
            n = CalendarDay(m) * kMsPerDay;
        } else {
            f = AtMinute(c.FirstDate, c.FirstTime);
            l = AtMinute(c.LastDate, c.LastTime);
            n = ToMinute(m);
        }
        // The file's time was cut down to its minute or day, so the last one is included in full:
        // 10:30:45 passes a range ending at 10:30.
        return n >= f && n <= l;
    }
    default:
        return true;
    }
}

// The closing slash keeps sibling names apart: "/home/ab" is not inside "/home/a", because "b"
// meets "/" at index 7. A folder is not inside itself, with or without its slash.
bool IsInsideFolder(std::string_view outer, std::string_view path) {
    if (path.size() <= outer.size()) return false;
    // Both texts as if they ended with "/", without copying them (called for every folder).
    auto slashed = [](std::string_view s) { return s.size() + (s.empty() || s.back() != '/'); };
    auto at = [](std::string_view s, size_t i) { return i < s.size() ? s[i] : '/'; };
    size_t o = slashed(outer), p = slashed(path);
    if (p <= o) return false;
    for (size_t i = 0; i < o; ++i)
        if (at(outer, i) != at(path, i)) return false;
    return true;
}

int WalkFolders::Count() const {
    int n = 0;
    while (n < kSlots && !Folders[n].empty()) ++n;
    return n;
}

namespace {
void BuildList(const char (*folders)[kFolderSlot], const uint8_t* search, const uint8_t* subdir,
               bool optimize, WalkFolders& out) {
    out = WalkFolders{};
    int n = 0;
    for (int i = 0; i < kSlots; ++i) {
        std::string f = GetZ(folders[i]);
        // An empty slot ends the list, whereas a folder that is not ticked is only skipped and
        // leaves no gap in the output.
        if (f.empty()) break;
        if (!search[i]) continue;
        out.Folders[n] = WithSlash(f);
        out.Subdir[n] = subdir[i] ? 1 : 0;
        ++n;
    }
    if (!optimize) return;
    for (int i = 0; i < kSlots; ++i) {
        if (out.Folders[i].empty() || out.Subdir[i] != 1) continue;
        // Only later slots are compared, so a subfolder listed before its parent stays, as does a
        // repeated folder. A cleared folder needs no turn of its own: whatever lies inside it also
        // lies inside the folder that cleared it.
        for (int j = i + 1; j < kSlots; ++j)
            if (!out.Folders[j].empty() && IsInsideFolder(out.Folders[i], out.Folders[j]))
                out.Folders[j].clear();
    }
    // Clearing leaves gaps, and Count stops at the first empty slot, so the remaining folders are
    // moved up together with their subdir flags.
    WalkFolders packed;
    n = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (out.Folders[i].empty()) continue;
        packed.Folders[n] = out.Folders[i];
        packed.Subdir[n] = out.Subdir[i];
        ++n;
    }
    out = packed;
}
} // namespace

void MakeWalkLists(bool simplePage, const SimpleCriteria& simple, const ExtendedCriteria& ext,
                   bool optimize, WalkListSet& out) {
    if (simplePage)
        BuildList(simple.Folders, simple.FolderSearch, simple.FolderSubdir, optimize, out.Search);
    else
        BuildList(ext.Folders, ext.FolderSearch, ext.FolderSubdir, optimize, out.Search);
    // The simple page has no excluded folders; without this reset, entries from an earlier use of
    // `out` would remain.
    out.Excluded = WalkFolders{};
    if (!simplePage)
        BuildList(ext.ExclFolders, ext.ExclSearch, ext.ExclSubdir, optimize, out.Excluded);
}

std::vector<std::string> SlotList(const char (*slots)[kMaskSlot], int count) {
    std::vector<std::string> r;
    // A list with no empty slot ends at `count`, which must not exceed the number of slots in the
    // array.
    for (int i = 0; i < count; ++i) {
        std::string s = GetZ(slots[i]);
        if (s.empty()) break;
        r.push_back(std::move(s));
    }
    return r;
}

std::vector<std::string> FolderSlotList(const char (*slots)[kFolderSlot], int count) {
    std::vector<std::string> r;
    for (int i = 0; i < count; ++i) {
        std::string s = GetZ(slots[i]);
        if (s.empty()) break;
        r.push_back(std::move(s));
    }
    return r;
}

} // namespace skr

/*
 * Turns stored criterion codes into words, words back into codes, and whole criteria into summary
 * lines. Each reading function hands a small table to Lookup, which compares through SameWord;
 * each writing function is a switch, and the summaries are built from those. The words a switch
 * writes for known codes must stay in the matching table, or written text can no longer be read
 * back.
 */
#include "settings/SizeDateWords.h"

#include "base/DateTime.h"

#include <cstdio>

#include <initializer_list>
#include <utility>

namespace skr {

namespace {
std::string Two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// "dd-mmm-yy" and "hh:nn".
std::string DateWord(double d) {
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    DateTimeFields f = DecodeDateTime(d);
    // A month outside 1 to 12 shows as "Jan", which keeps the index inside the table.
    int m = f.Month >= 1 && f.Month <= 12 ? f.Month - 1 : 0;
    // Only the last two digits of the year remain, so 2011 gives "11" and the century cannot be
    // recovered from this text.
    return Two(f.Day) + "-" + months[m] + "-" + Two(f.Year % 100);
}
std::string TimeWord(double t) {
    DateTimeFields f = DecodeDateTime(t);
    return Two(f.Hour) + ":" + Two(f.Minute);
}

// A summary needs some text even for a bad unit byte, so the missing result of MeasureText is
// replaced here.
std::string Unit(int u) {
    return MeasureText(u).value_or(kUnknownWord);
}

} // namespace

namespace {
// The words are plain ASCII, so ASCII case folding is the whole comparison.
bool SameWord(std::string_view a, std::string_view b) {
    // Equal lengths let one index serve both words and rule out prefixes: "large" does not match
    // "larger".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The first matching pair wins. The optional keeps a code of 0 distinct from a word that is not in
// the table.
std::optional<int> Lookup(std::string_view word,
                          std::initializer_list<std::pair<const char*, int>> words) {
    for (const auto& [w, v] : words)
        if (SameWord(word, w)) return v;
    return std::nullopt;
}
} // namespace

std::string SizeCompareText(int comparison) {
    switch (comparison) {
    case kSizeEquals:
        return "equals";
    case kSizeLarger:
        return "larger than";
    case kSizeSmaller:
        return "smaller than";
    default:
        return kUnknownWord;
    }
}

// The short forms are accepted on input only; SizeCompareText writes the long ones, so "larger"
// comes back as "larger than".
std::optional<int> SizeCompareFromWord(std::string_view word) {
    return Lookup(word, {{"equals", kSizeEquals},
                         {"equal", kSizeEquals},
                         {"larger", kSizeLarger},
                         {"larger than", kSizeLarger},
                         {"smaller", kSizeSmaller},
                         {"smaller than", kSizeSmaller}});
}

std::string DateCompareText(int comparison) {
    switch (comparison) {
    case kDateEquals:
        return "equals";
    case kDateAfter:
        return "after";
    case kDateBefore:
        return "before";
    default:
        return kUnknownWord;
    }
}

std::optional<int> DateCompareFromWord(std::string_view word) {
    return Lookup(word, {{"equals", kDateEquals}, {"after", kDateAfter}, {"before", kDateBefore}});
}

// An unknown code gives no value instead of kUnknownWord, so a caller can tell it from a real unit
// and refuse it.
std::optional<std::string> MeasureText(int unit) {
    switch (unit) {
    case kUnitBytes:
        return "byte(s)";
    case kUnitKB:
        return "KB";
    case kUnitMB:
        return "MB";
    case kUnitGB:
        return "GB";
    default:
        return std::nullopt;
    }
}

std::optional<int> MeasureFromWord(std::string_view word) {
    return Lookup(word, {{"bytes", kUnitBytes},
                         {"byte(s)", kUnitBytes},
                         {"KB", kUnitKB},
                         {"MB", kUnitMB},
                         {"GB", kUnitGB}});
}

std::string CriterionTypeText(int type) {
    switch (type) {
    case kCriterionSingle:
        return "specific";
    case kCriterionRange:
        return "range";
    default:
        return "ignore";
    }
}

// Unlike the other readers this one cannot report a bad word: "Range" gives kCriterionRange, while
// a misspelt "rnge" silently switches the criterion off.
int CriterionTypeFromWord(std::string_view word) {
    return Lookup(word, {{"ignore", kCriterionNone},
                         {"specific", kCriterionSingle},
                         {"range", kCriterionRange}})
        .value_or(kCriterionNone);
}

std::pair<std::string, std::string> SizeSummaryLines(const SizeCriterion& c) {
    char b[160];
    if (c.Type == kCriterionSingle) {
        std::snprintf(b, sizeof b, "%s %lld %s", SizeCompareText(c.Comparison).c_str(),
                      static_cast<long long>(c.Value), Unit(c.Unit).c_str());
        return {b, ""};
    }
    if (c.Type == kCriterionRange) {
        char b2[160];
        // The widths line up both rows: "and" is padded to the 7 characters of "between" and
        // numbers are right-aligned in 6, so 10 and 200 end in the same column. A longer number is
        // not cut, it only pushes its unit to the right.
        std::snprintf(b, sizeof b, "%-7s %6llu %s", "between",
                      static_cast<unsigned long long>(c.Lower), Unit(c.LowerUnit).c_str());
        std::snprintf(b2, sizeof b2, "%-7s %6llu %s", "and",
                      static_cast<unsigned long long>(c.Upper), Unit(c.UpperUnit).c_str());
        return {b, b2};
    }
    return {"ignored", ""};
}

std::pair<std::string, std::string> DateSummaryLines(const DateCriterion& c) {
    char b[160];
    if (c.Type == kCriterionSingle) {
        // Day and time come from separate fields, each decoded on its own. The temporary strings
        // behind c_str() live until the call ends, so the pointers stay valid while it formats.
        std::snprintf(b, sizeof b, "%s %s %s", DateCompareText(c.Comparison).c_str(),
                      DateWord(c.Date).c_str(), TimeWord(c.Time).c_str());
        return {b, ""};
    }
    if (c.Type == kCriterionRange) {
        char b2[160];
        std::snprintf(b, sizeof b, "%-7s %s %s", "between", DateWord(c.FirstDate).c_str(),
                      TimeWord(c.FirstTime).c_str());
        std::snprintf(b2, sizeof b2, "%-7s %s %s", "and", DateWord(c.LastDate).c_str(),
                      TimeWord(c.LastTime).c_str());
        return {b, b2};
    }
    return {"ignored", ""};
}

} // namespace skr

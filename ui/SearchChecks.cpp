/*
 * Checks the search pages for missing input and contradicting settings, and words size and date
 * criteria for a summary. CheckEasyPage returns the number of one message, or 0 when it has no
 * objection, while CheckExtPage and CheckDupSetPage gather message lines in one string that stays
 * empty when nothing is found. Contradictions come from comparing search folders and masks with
 * excluded ones, and FormatMessageArgs puts the offending pair into the message text.
 */
#include "ui/SearchChecks.h"

#include "engine/DateTime.h"
#include "engine/MatchMask.h"
#include "engine/Messages.h"
#include "engine/SizeDateWords.h"
#include "engine/TextCase.h"
#include "engine/TextSlots.h"

#include <cstdio>
#include <vector>

namespace skr {

namespace {

// Limits past which no further contradictions are added to a message.
constexpr size_t kFolderLimit = 700, kMaskLimit = 800;

void AddLine(std::string& msg, const std::string& line) {
    msg += line;
    msg += '\n';
}

// Whether a search mask and an excluded mask contradict: equal without regard to case, or the
// excluded mask as a pattern matches the search mask's text.
bool MasksContradict(const std::string& search, const std::string& excl) {
    // The direction matters: excluding "*.txt" contradicts a search for "a.txt", but excluding
    // "a.txt" only takes one name away from "*.txt".
    return SameTextNoCase(search, excl) || MatchMask(excl, search);
}

void MaskContradictions(std::string& msg, const std::vector<std::string>& search,
                        const std::vector<std::string>& excl, int message, bool skipStarDotStar) {
    for (const auto& s : search) {
        // A mask that covers everything is meant to be narrowed by exclusions, so it is not
        // reported.
        if (MatchMask(s, "*")) continue;
        if (skipStarDotStar && MatchMask(s, "*.*")) continue;
        for (const auto& x : excl) {
            // Tested before a line is added, so the last line may carry the message past the
            // limit. Text already in msg counts as well.
            if (msg.size() > kMaskLimit) return;
            if (MasksContradict(s, x)) AddLine(msg, FormatMessageArgs(message, {s, x}));
        }
    }
}

// The first empty folder ends the list, so a search flag behind it does not count.
bool AnyChecked(const char (*folders)[kFolderSlot], const uint8_t* search) {
    for (int i = 0; i < kSlots; ++i) {
        if (folders[i][0] == 0) break;
        if (search[i]) return true;
    }
    return false;
}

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
    // A month outside 1 to 12 falls back to "Jan", which keeps the index inside the table.
    int m = f.Month >= 1 && f.Month <= 12 ? f.Month - 1 : 0;
    // Only the last two digits of the year are shown: 5 March 2007 gives "05-Mar-07".
    return Two(f.Day) + "-" + months[m] + "-" + Two(f.Year % 100);
}
std::string TimeWord(double t) {
    DateTimeFields f = DecodeDateTime(t);
    return Two(f.Hour) + ":" + Two(f.Minute);
}

std::string Unit(int u) {
    return MeasureText(u).value_or(kUnknownWord);
}

} // namespace

// Fills %s and %d alike, in order, with texts that are already formatted. Placeholders left over
// once the arguments run out are copied as they stand, and surplus arguments are dropped. Inserted
// text is not scanned again, so a folder name containing "%s" goes in unchanged.
std::string FormatMessageArgs(int n, std::initializer_list<std::string> args) {
    std::string t = MessageText(n), out;
    auto arg = args.begin();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == 's' || t[i + 1] == 'd') &&
            arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

// Only the field of the chosen mode counts: with Hex set, a filled Text is ignored.
bool HasSearchText(const TTextSearchParams& t) {
    return t.Hex ? GetZ(t.HexText).size() > 0 : GetZ(t.Text).size() > 0;
}

// Reports the first objection only, a missing folder before a missing search text.
int CheckEasyPage(const TEasyPar& rec, int kind) {
    if (!AnyChecked(rec.Folders, rec.FolderSearch)) return 7;
    if (kind == 3 && !HasSearchText(rec.Text)) return 26;
    return 0;
}

std::string CheckExtPage(const TExtPar& rec, const TWalkLists& lists, int kind,
                         const TOptionsRec& options) {
    std::string msg;
    if (!AnyChecked(rec.Folders, rec.FolderSearch)) AddLine(msg, MessageText(7));
    // Folders: a search folder that is an active excluded folder or lies inside one that
    // excludes its subfolders.
    for (int i = 0; i < lists.Search.Count(); ++i) {
        const std::string& w = lists.Search.Folders[i];
        for (int j = 0; j < kSlots && rec.ExclFolders[j][0]; ++j) {
            if (!rec.ExclSearch[j]) continue;
            // Leaves only the inner loop; the outer one runs on but adds nothing, since the
            // message stays over the limit.
            if (msg.size() > kFolderLimit) break;
            std::string x = GetZ(rec.ExclFolders[j]);
            if (w == x || (rec.ExclSubdir[j] && IsInsideFolder(x, w)))
                AddLine(msg, FormatMessageArgs(66, {w, x}));
        }
    }
    std::vector<std::string> masks = SlotList(rec.Masks);
    MaskContradictions(msg, masks, SlotList(rec.ExclMasks), 67, false);
    if (kind == 3) {
        // Text searches are also held against the exclusions in the options, where "*.*" is let
        // through like "*".
        MaskContradictions(msg, masks, SlotList(options.TextExclMasks), 68, true);
        if (!HasSearchText(rec.Text)) AddLine(msg, MessageText(26));
    }
    return msg;
}

std::string CheckDupSetPage(const TDupSetRec& rec) {
    std::string msg;
    if (!AnyChecked(rec.SourceFolders, rec.SourceSearch)) AddLine(msg, MessageText(64));
    if (!AnyChecked(rec.SearchFolders, rec.SearchSearch)) AddLine(msg, MessageText(65));
    MaskContradictions(msg, SlotList(rec.SourceMasks), SlotList(rec.ExclMasks), 69, false);
    return msg;
}

std::pair<std::string, std::string> SizeSummary(const TSizeCriterion& c) {
    char b[160];
    if (c.Type == 1) {
        std::snprintf(b, sizeof b, "%s %lld %s", SizeCompareText(c.Comparison).c_str(),
                      static_cast<long long>(c.Value), Unit(c.Unit).c_str());
        return {b, ""};
    }
    if (c.Type == 2) {
        char b2[160];
        // "between" is seven characters long, so padding "and" to the same width lines up the
        // numbers of the two lines.
        std::snprintf(b, sizeof b, "%-7s %6llu %s", "between",
                      static_cast<unsigned long long>(c.Lower), Unit(c.LowerUnit).c_str());
        std::snprintf(b2, sizeof b2, "%-7s %6llu %s", "and",
                      static_cast<unsigned long long>(c.Upper), Unit(c.UpperUnit).c_str());
        return {b, b2};
    }
    return {"ignored", ""};
}

std::pair<std::string, std::string> DateSummary(const TDateCriterion& c) {
    char b[160];
    if (c.Type == 1) {
        // Day and time come from separate fields; a time of day held in Date would not show.
        std::snprintf(b, sizeof b, "%s %s %s", DateCompareText(c.Comparison).c_str(),
                      DateWord(c.Date).c_str(), TimeWord(c.Time).c_str());
        return {b, ""};
    }
    if (c.Type == 2) {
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

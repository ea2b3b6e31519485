/*
 * Converts the Options page's folder and mask grids to the fixed slots of the options record and
 * back. Rows are packed from slot 0 without gaps and never go beyond kGridRows, both when written
 * and when read. The functions work on the record or rows passed in and store nothing, so saving
 * the record is left to the caller.
 */
#include "settings/OptionsPageRules.h"

#include "base/FileSystem.h"
#include "base/MatchMask.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"

#include <algorithm>
#include <cstring>

namespace skr {

namespace {} // namespace

std::vector<FolderRow> ExcludedFolderRows(const OptionsRecord& o) {
    std::vector<FolderRow> rows;
    for (int i = 0; i < kSlots && static_cast<int>(rows.size()) < kGridRows; ++i) {
        std::string f = GetZ(o.ExclFolders[i]);
        // The first empty slot ends the list, so anything stored behind a gap is not shown.
        if (f.empty()) break;
        rows.push_back({f, o.ExclActive[i] != 0, o.ExclSubdir[i] != 0});
    }
    return rows;
}

void PutExcludedFolderRows(OptionsRecord& o, const std::vector<FolderRow>& rows) {
    std::memset(o.ExclFolders, 0, sizeof o.ExclFolders);
    std::memset(o.ExclActive, 0, sizeof o.ExclActive);
    std::memset(o.ExclSubdir, 0, sizeof o.ExclSubdir);
    int n = 0;
    for (const auto& r : rows) {
        if (n == kGridRows) break;
        // A folder cut to its slot would name another folder.
        if (r.Folder.empty() || r.Folder.size() >= kFolderSlot) continue;
        SetZ(o.ExclFolders[n], r.Folder);
        o.ExclActive[n] = r.Search;
        o.ExclSubdir[n] = r.Subdir;
        // Counts stored rows only; a skipped row thus leaves no gap, at which ExcludedFolderRows
        // would stop.
        ++n;
    }
}

bool AddExcludedFolder(std::vector<FolderRow>& rows, const std::string& folder) {
    // Done before the comparison, so "/a" is found when "/a/" is listed. A folder already listed
    // gives true even with a full grid, as the limit is tested later.
    std::string f = WithTrailingSlash(folder);
    for (const auto& r : rows)
        if (r.Folder == f) return true;
    if (static_cast<int>(rows.size()) >= kGridRows) {
        Ui().Messages->ErrorText(FormatMessage(Msg::TooManyFolders, std::to_string(kGridRows)));
        return false;
    }
    rows.push_back({f, true, true});
    // Plain byte order, in which "/B/" comes before "/a/".
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FolderRow& a, const FolderRow& b) { return a.Folder < b.Folder; });
    return true;
}

bool ExclusionMaskRefused(std::string_view mask) {
    std::string m = TrimBlanks(mask);
    // A mask without "*", such as "?", is let through without the pattern test.
    if (m.find('*') == std::string::npos) return false;
    return MatchMask(m, "*") || MatchMask(m, "*.*");
}

void PutTextExclusionMasks(OptionsRecord& o, const std::vector<std::string>& cells) {
    std::memset(o.TextExclMasks, 0, sizeof o.TextExclMasks);
    int n = 0;
    for (const auto& c : cells) {
        std::string m = TrimBlanks(c);
        if (m.empty()) continue;
        // Tested after the empty cells are passed over, so blank cells use up none of the slots.
        if (n == kGridRows) break;
        SetZ(o.TextExclMasks[n++], m);
    }
}

std::vector<std::string> TextExclusionMasks(const OptionsRecord& o) {
    std::vector<std::string> r = SlotList(o.TextExclMasks);
    // Cut to the number of rows the grid has, the same limit as in writing.
    if (r.size() > static_cast<size_t>(kGridRows)) r.resize(kGridRows);
    return r;
}

} // namespace skr

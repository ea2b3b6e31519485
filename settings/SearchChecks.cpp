/*
 * Looks over a page's record and gives back the problems that keep its search from starting. The
 * simple page's check stops at its first problem; the other two append lines to one string, whose
 * length so far also decides whether more contradictions are added. Search folders are compared as
 * the walk lists hold them, so those must be built from the same record first.
 */
#include "settings/SearchChecks.h"

#include "base/MatchMask.h"
#include "base/Messages.h"
#include "base/RegexPattern.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"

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
    // The order matters: search "a.txt" contradicts excluded "*.txt", but search "*.txt" with
    // excluded "a.txt" does not, as only part of its files drop out.
    return SameTextNoCase(search, excl) || MatchMask(excl, search);
}

void MaskContradictions(std::string& msg, const std::vector<std::string>& search,
                        const std::vector<std::string>& excl, Msg message, bool skipStarDotStar) {
    for (const auto& s : search) {
        if (MatchMask(s, "*")) continue;
        if (skipStarDotStar && MatchMask(s, "*.*")) continue;
        for (const auto& x : excl) {
            // Tested before adding, so the last line may pass the limit. Lines already in the
            // message, folder problems included, count too.
            if (msg.size() > kMaskLimit) return;
            if (MasksContradict(s, x)) AddLine(msg, FormatMessage(message, {s, x}));
        }
    }
}

bool AnyChecked(const char (*folders)[kFolderSlot], const uint8_t* search) {
    for (int i = 0; i < kSlots; ++i) {
        // The first empty slot ends the list; a check mark behind it does not count.
        if (folders[i][0] == 0) break;
        if (search[i]) return true;
    }
    return false;
}

} // namespace

bool HasSearchText(const TextSearchBlock& t) {
    return t.Hex ? GetZ(t.HexText).size() > 0 : GetZ(t.Text).size() > 0;
}

std::optional<Msg> CheckSimplePage(const SimpleCriteria& rec, ListKind kind) {
    if (!AnyChecked(rec.Folders, rec.FolderSearch)) return Msg::NoFolderChosen;
    if (kind == ListKind::Text && !HasSearchText(rec.Text)) return Msg::EnterSearchText;
    return std::nullopt;
}

std::string CheckExtendedPage(const ExtendedCriteria& rec, const WalkListSet& lists, ListKind kind,
                              const OptionsRecord& options, bool masksAreRegex) {
    std::string msg;
    if (!AnyChecked(rec.Folders, rec.FolderSearch)) AddLine(msg, MessageText(Msg::NoFolderChosen));
    // Folders: a search folder that is an active excluded folder or lies inside one that
    // excludes its subfolders.
    for (int i = 0; i < lists.Search.Count(); ++i) {
        const std::string& w = lists.Search.Folders[i];
        for (int j = 0; j < kSlots && rec.ExclFolders[j][0]; ++j) {
            if (!rec.ExclSearch[j]) continue;
            // Leaves only the inner loop; later folders stop here too, since the message never
            // shrinks.
            if (msg.size() > kFolderLimit) break;
            std::string x = GetZ(rec.ExclFolders[j]);
            if (w == x || (rec.ExclSubdir[j] && IsInsideFolder(x, w)))
                AddLine(msg, FormatMessage(Msg::FolderContradiction, {w, x}));
        }
    }
    std::vector<std::string> masks = SlotList(rec.Masks);
    if (masksAreRegex) {
        for (const auto& m : masks)
            if (std::string error = RegexError(m); !error.empty()) AddLine(msg, error);
        // With no masks left, both comparisons below find nothing, while the check for a search
        // text still runs.
        masks.clear();
    }
    MaskContradictions(msg, masks, SlotList(rec.ExclMasks), Msg::MaskContradiction, false);
    if (kind == ListKind::Text) {
        // The masks left out of text searches come from the options, not the page, so a search
        // mask matching "*.*" is passed over here but not above.
        MaskContradictions(msg, masks, SlotList(options.TextExclMasks), Msg::TextMaskContradiction,
                           true);
        if (!HasSearchText(rec.Text)) AddLine(msg, MessageText(Msg::EnterSearchText));
    }
    return msg;
}

std::string CheckDupSetPage(const DuplicateSetCriteria& rec) {
    std::string msg;
    if (!AnyChecked(rec.SourceFolders, rec.SourceSearch))
        AddLine(msg, MessageText(Msg::NoSourceFolderChosen));
    if (!AnyChecked(rec.SearchFolders, rec.SearchSearch))
        AddLine(msg, MessageText(Msg::NoSearchFolderChosen));
    MaskContradictions(msg, SlotList(rec.SourceMasks), SlotList(rec.ExclMasks),
                       Msg::SourceMaskContradiction, false);
    return msg;
}

} // namespace skr

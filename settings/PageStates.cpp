/*
 * Turns the state of the search pages into fixed-size records and back, and keeps the pages in the
 * settings store. Each page has a conversion in both directions; the one to the record also tidies
 * the page it is given. PageStates holds the live pages beside their records and stores them under
 * a prefix plus the kind's name, with the regex flags in a record of their own. Loading one of the
 * simple and extended pages first saves the other if it was loaded before, so its edits are not
 * lost. The load methods of these two clamp what they read before using it.
 */
#include "settings/PageStates.h"

#include "base/DateTime.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "records/SettingsRecords.h"

#include <cmath>
#include <memory>

namespace skr {

namespace {
// Page records exist for the kinds with search pages.
std::string PageKindName(ListKind kind) {
    // An empty name tells the callers that this kind has nothing in the store; the save methods
    // then return true without writing.
    return HasSearchPages(kind) ? KindName(kind) : "";
}

// Duplicates need something to be compared by. "Ignore extension" alone does not count: {false,
// false, true} becomes {true, false, true}.
void ApplyDupRule(DupChecks& d) {
    if (!d.SameContent && !d.SameFilename) d.SameContent = true;
}

// Packs the non-blank masks from slot 0: " *.c ", "" and "*.h" fill slots 0 and 1. Slots left over
// are not touched, so the record has to come in empty. `none` is the mask to store when there is
// no other, or null to leave the list empty.
void PutMasks(const std::vector<std::string>& masks, char (*slots)[kMaskSlot], const char* none) {
    int n = 0;
    for (const auto& m : masks) {
        std::string t = TrimBlanks(m);
        if (t.empty()) continue;
        if (n == kGridRows) break;
        SetZ(slots[n++], t);
    }
    if (n == 0 && none) SetZ(slots[0], none);
}

void PutFolders(const std::vector<FolderRow>& rows, char (*slots)[kFolderSlot], uint8_t* search,
                uint8_t* subdir) {
    int n = 0;
    for (const auto& r : rows) {
        if (n == kGridRows) break;
        // The size must stay below the slot's, to leave room for the closing zero. A longer folder
        // is left out whole, and n stays, so the three arrays keep matching.
        if (r.Folder.size() >= kFolderSlot) continue;
        SetZ(slots[n], r.Folder);
        search[n] = r.Search ? 1 : 0;
        subdir[n] = r.Subdir ? 1 : 0;
        ++n;
    }
}

std::vector<std::string> GetMasks(const char (*slots)[kMaskSlot]) {
    std::vector<std::string> r;
    // Looks through all slots but returns no more than the grid can show; empty slots are passed
    // over, so gaps close up.
    for (int i = 0; i < kSlots && static_cast<int>(r.size()) < kGridRows; ++i) {
        std::string s = GetZ(slots[i]);
        if (!s.empty()) r.push_back(std::move(s));
    }
    return r;
}

std::vector<FolderRow> GetFolders(const char (*slots)[kFolderSlot], const uint8_t* search,
                                  const uint8_t* subdir) {
    std::vector<FolderRow> r;
    for (int i = 0; i < kSlots && static_cast<int>(r.size()) < kGridRows; ++i) {
        std::string s = GetZ(slots[i]);
        // The flags are taken by slot number i and not by row number, so they stay with their
        // folder when an empty slot lies before it.
        if (!s.empty()) r.push_back({std::move(s), search[i] != 0, subdir[i] != 0});
    }
    return r;
}

std::vector<FolderRow> Rows(const std::vector<std::string>& folders) {
    std::vector<FolderRow> r;
    for (const auto& f : folders)
        if (static_cast<int>(r.size()) < kGridRows) r.push_back({f, true, true});
    return r;
}

double Finite(double v, double fallback) {
    // Stored bytes can form a NaN or an infinity, which would spoil later date arithmetic and
    // comparisons.
    return std::isfinite(v) ? v : fallback;
}

// Each test is against the constant taken as the last valid one. A unit added after kUnitGB would
// be reset to bytes unless the tests change with it.
void ClampSize(SizeCriterion& s) {
    if (s.Type > kCriterionRange) s.Type = kCriterionNone;
    if (s.Comparison > kSizeSmaller) s.Comparison = kSizeLarger;
    if (s.Unit > kUnitGB) s.Unit = kUnitBytes;
    if (s.LowerUnit > kUnitGB) s.LowerUnit = kUnitBytes;
    if (s.UpperUnit > kUnitGB) s.UpperUnit = kUnitBytes;
}

void ClampDate(DateCriterion& d, double now) {
    if (d.Type > kCriterionRange) d.Type = kCriterionNone;
    if (d.Comparison > kDateBefore) d.Comparison = kDateEquals;
    // Bad dates become `now`, bad times become 0; finite values are kept, however far off they
    // are.
    d.Date = Finite(d.Date, now);
    d.FirstDate = Finite(d.FirstDate, now);
    d.LastDate = Finite(d.LastDate, now);
    d.Time = Finite(d.Time, 0);
    d.FirstTime = Finite(d.FirstTime, 0);
    d.LastTime = Finite(d.LastTime, 0);
}
} // namespace

// These texts become part of record names in the store, as in "EasyPar" + "Find". With a changed
// text, pages saved earlier would no longer be found.
std::string KindName(ListKind kind) {
    switch (kind) {
    case ListKind::Files:
        return "Find";
    case ListKind::Duplicates:
        return "Same";
    case ListKind::Text:
        return "Text";
    case ListKind::DuplicateSet:
        return "DupSet";
    case ListKind::Disks:
        return "Disk";
    default:
        return "";
    }
}

void ClampTextParams(TextSearchBlock& t) {
    // Puts a zero at the end of both arrays, so that reading the texts stops inside them whatever
    // bytes were stored.
    t.Text[sizeof t.Text - 1] = 0;
    t.HexText[sizeof t.HexText - 1] = 0;
    // Keeps the length within the array less its closing zero; a larger stored value would lead
    // past the text.
    if (t.TextLength > sizeof t.Text - 1) t.TextLength = sizeof t.Text - 1;
    if (t.BeforeCount > 9) t.BeforeCount = 9;
    if (t.AfterCount > 9) t.AfterCount = 9;
}

void ClampRecord(SimpleCriteria& rec) {
    // An index equal to kHistoryItems is already one past the last entry, hence ">=".
    if (rec.HistoryIndex >= kHistoryItems) rec.HistoryIndex = 0;
    ClampTextParams(rec.Text);
}

void ClampRecord(ExtendedCriteria& rec, double now) {
    ClampSize(rec.Size);
    ClampDate(rec.Date, now);
    ClampTextParams(rec.Text);
}

// Changes the page as well as making the record: the file name is trimmed, the mask enters the
// history, and the duplicate rule is applied. The caller's page thus shows what was stored.
SimpleCriteria SimplePageToRecord(SimplePageState& page) {
    SimpleCriteria rec = EmptySimpleCriteria();
    page.FileName = TrimBlanks(page.FileName);
    if (page.FileName.empty()) page.FileName.assign(1, '*');
    std::string stored = page.FileName;
    // A name without wildcards is searched as a part of names: "report" is stored as "*report*",
    // while "rep?.txt" stays as it is. The page keeps the short form.
    if (stored.find_first_of("?*") == std::string::npos) stored = "*" + stored + "*";
    SetZ(rec.Mask, stored);
    // Read back because a long mask may be cut to its slot. Compared uncut, it would not match its
    // own history entry after a reload and would be added again.
    stored = GetZ(rec.Mask); // as the slot holds it

    bool known = false;
    for (const auto& h : page.History) known = known || h == stored;
    if (!known) {
        // The history grows until it is full and is then overwritten in a ring. With HistoryIndex
        // at kHistoryItems - 1, the last entry is replaced and the index goes back to 0.
        if (static_cast<int>(page.History.size()) < kHistoryItems) {
            page.History.push_back(stored);
        } else {
            // The index comes from the page, so it is checked before it is used to write into the
            // full list.
            if (page.HistoryIndex < 0 || page.HistoryIndex >= kHistoryItems) page.HistoryIndex = 0;
            page.History[page.HistoryIndex] = stored;
            if (++page.HistoryIndex == kHistoryItems) page.HistoryIndex = 0;
        }
    }
    // Counts the entries stored, so empty ones leave no gap in the record.
    int n = 0;
    for (const auto& h : page.History)
        if (n < kHistoryItems && !h.empty()) SetZ(rec.History[n++], h);
    rec.HistoryIndex = static_cast<uint16_t>(page.HistoryIndex);

    PutFolders(page.Folders, rec.Folders, rec.FolderSearch, rec.FolderSubdir);
    ApplyDupRule(page.Dup);
    rec.SameContent = page.Dup.SameContent;
    rec.SameFilename = page.Dup.SameFilename;
    rec.IgnoreExtension = page.Dup.IgnoreExtension;
    rec.Text = page.Text;
    return rec;
}

SimplePageState SimplePageFromRecord(const SimpleCriteria& rec) {
    SimplePageState p;
    // The mask comes back in its stored form: a page saved with "report" shows "*report*" after
    // loading. Saving it again changes nothing, as it now has wildcards.
    p.FileName = GetZ(rec.Mask);
    p.History = GetMasks(rec.History);
    p.HistoryIndex = rec.HistoryIndex < kHistoryItems ? rec.HistoryIndex : 0;
    p.Folders = GetFolders(rec.Folders, rec.FolderSearch, rec.FolderSubdir);
    p.Dup = {rec.SameContent != 0, rec.SameFilename != 0, rec.IgnoreExtension != 0};
    p.Text = rec.Text;
    // Done here as well, for a record that has not been through ClampRecord.
    ClampTextParams(p.Text);
    return p;
}

// Like the simple page, this may change the page's duplicate checks. The masks are trimmed in the
// record only.
ExtendedCriteria ExtendedPageToRecord(ExtendedPageState& page) {
    ExtendedCriteria rec = EmptyExtendedCriteria();
    PutMasks(page.Masks, rec.Masks, "*");
    // No fallback here: an empty exclusion list must stay empty, as "*" would leave out every
    // file.
    PutMasks(page.ExclMasks, rec.ExclMasks, nullptr);
    PutFolders(page.Folders, rec.Folders, rec.FolderSearch, rec.FolderSubdir);
    PutFolders(page.ExclFolders, rec.ExclFolders, rec.ExclSearch, rec.ExclSubdir);
    rec.AttrReadOnly = page.AttrReadOnly;
    rec.AttrSystem = page.AttrSystem;
    rec.AttrHidden = page.AttrHidden;
    rec.AttrArchive = page.AttrArchive;
    ApplyDupRule(page.Dup);
    rec.SameContent = page.Dup.SameContent;
    rec.SameFilename = page.Dup.SameFilename;
    rec.IgnoreExtension = page.Dup.IgnoreExtension;
    rec.Size = page.Size;
    rec.Date = page.Date;
    rec.Text = page.Text;
    return rec;
}

ExtendedPageState ExtendedPageFromRecord(const ExtendedCriteria& rec, double now) {
    ExtendedPageState p;
    p.Masks = GetMasks(rec.Masks);
    p.ExclMasks = GetMasks(rec.ExclMasks);
    p.Folders = GetFolders(rec.Folders, rec.FolderSearch, rec.FolderSubdir);
    p.ExclFolders = GetFolders(rec.ExclFolders, rec.ExclSearch, rec.ExclSubdir);
    p.AttrReadOnly = rec.AttrReadOnly != 0;
    p.AttrSystem = rec.AttrSystem != 0;
    p.AttrHidden = rec.AttrHidden != 0;
    p.AttrArchive = rec.AttrArchive != 0;
    p.Dup = {rec.SameContent != 0, rec.SameFilename != 0, rec.IgnoreExtension != 0};
    p.Size = rec.Size;
    // The page's copy is clamped and the const record left alone, so the conversion also holds for
    // records not clamped before.
    ClampSize(p.Size);
    p.Date = rec.Date;
    ClampDate(p.Date, now);
    p.Text = rec.Text;
    ClampTextParams(p.Text);
    return p;
}

DuplicateSetCriteria DupSetPageToRecord(DuplicateSetPageState& page) {
    DuplicateSetCriteria rec = EmptyDupSet();
    PutMasks(page.SourceMasks, rec.SourceMasks, "*");
    PutMasks(page.ExclMasks, rec.ExclMasks, nullptr);
    PutFolders(page.SourceFolders, rec.SourceFolders, rec.SourceSearch, rec.SourceSubdir);
    PutFolders(page.SearchFolders, rec.SearchFolders, rec.SearchSearch, rec.SearchSubdir);
    ApplyDupRule(page.Dup);
    rec.SameContent = page.Dup.SameContent;
    rec.SameFilename = page.Dup.SameFilename;
    rec.IgnoreExtension = page.Dup.IgnoreExtension;
    return rec;
}

DuplicateSetPageState DupSetPageFromRecord(const DuplicateSetCriteria& rec) {
    DuplicateSetPageState p;
    p.SourceMasks = GetMasks(rec.SourceMasks);
    p.ExclMasks = GetMasks(rec.ExclMasks);
    p.SourceFolders = GetFolders(rec.SourceFolders, rec.SourceSearch, rec.SourceSubdir);
    p.SearchFolders = GetFolders(rec.SearchFolders, rec.SearchSearch, rec.SearchSubdir);
    p.Dup = {rec.SameContent != 0, rec.SameFilename != 0, rec.IgnoreExtension != 0};
    return p;
}

SimplePageState DefaultSimplePage(ListKind kind, const std::vector<std::string>& folders) {
    SimplePageState p;
    p.Folders = Rows(folders);
    // The order is SameContent, SameFilename, IgnoreExtension; other kinds keep the defaults of
    // the state.
    if (kind == ListKind::Duplicates) p.Dup = {true, false, false};
    return p;
}

ExtendedPageState DefaultExtendedPage(ListKind kind, const std::vector<std::string>& folders,
                                      double now) {
    ExtendedPageState p;
    p.Folders = Rows(folders);
    p.Masks = {"*.*"};
    p.Size.Comparison = kSizeLarger;
    double today = static_cast<double>(CalendarDay(now));
    // All three dates start at the same calendar day, so a range switched on without further
    // entries covers one day.
    p.Date.Date = p.Date.FirstDate = p.Date.LastDate = today;
    if (kind == ListKind::Duplicates) p.Dup = {true, false, false};
    return p;
}

DuplicateSetPageState DefaultDupSetPage() {
    DuplicateSetPageState p;
    p.Dup = {true, false, false};
    return p;
}

PageStates::PageStates(SettingsStore& store) : store_(store) {}

RegexFlagsRecord PageStates::ReadRegexFlags(const std::string& kindName) {
    RegexFlagsRecord rec = ZeroRecord<RegexFlagsRecord>();
    // After a failed read the record is zeroed again, so that a missing record means all flags
    // off.
    if (!kindName.empty() && !store_.Read("searchRegex" + kindName, rec))
        rec = ZeroRecord<RegexFlagsRecord>();
    return rec;
}

// One record carries the flags of both pages, so it is read, changed by `change` and written back;
// a fresh record would switch off the other page's flags. `change` is a plain function pointer,
// which can capture nothing, and so gets the PageStates as an argument.
bool PageStates::WriteRegexFlags(const std::string& kindName,
                                 void (*change)(RegexFlagsRecord&, const PageStates&)) {
    if (kindName.empty()) return true;
    RegexFlagsRecord rec = ReadRegexFlags(kindName);
    change(rec, *this);
    if (store_.Write("searchRegex" + kindName, rec)) return true;
    Ui().Messages->ErrorText("Error in ini.save, saveSearchRegex()");
    return false;
}

namespace {
// Sets the simple page's flag only and leaves the extended page's two as they were read.
void SimpleFlags(RegexFlagsRecord& r, const PageStates& p) {
    r.SimpleText = p.Simple.TextRegex ? 1 : 0;
}
void ExtendedFlags(RegexFlagsRecord& r, const PageStates& p) {
    r.NameMasks = p.Extended.MasksAreRegex ? 1 : 0;
    r.ExtendedText = p.Extended.TextRegex ? 1 : 0;
}
} // namespace

bool PageStates::SaveSimpleCriteria(ListKind kind) {
    // Done before the kind is looked at, so SimpleRec matches the page even for a kind that stores
    // nothing.
    SimpleRec = SimplePageToRecord(Simple);
    std::string name = PageKindName(kind);
    if (name.empty()) return true;
    // The flags are written only after the page record was. If they fail, the user sees two
    // messages, the one of WriteRegexFlags and the one below.
    if (store_.Write("EasyPar" + name, SimpleRec) && WriteRegexFlags(name, SimpleFlags))
        return true;
    Ui().Messages->ErrorText("Error in ini.save, saveEasyPar()");
    return false;
}

void PageStates::LoadSimpleCriteria(ListKind kind) {
    // Saved under the `kind` passed in, so it has to be the kind the extended page was loaded for.
    if (extShown_) SaveExtendedCriteria(kind, true);
    simpleShown_ = true;
    std::string name = PageKindName(kind);
    // The record is made of whole arrays of fixed slots, so it is put on the heap and not on the
    // stack.
    auto rec = std::make_unique<SimpleCriteria>();
    if (!name.empty() && store_.Read("EasyPar" + name, *rec)) {
        // Clamped before it is used twice, so both the page and SimpleRec get usable values.
        ClampRecord(*rec);
        Simple = SimplePageFromRecord(*rec);
        SimpleRec = *rec;
    } else {
        Simple = DefaultSimplePage(kind, DefaultFolders);
    }
    // Comes after the page was replaced, which would undo it. Only a stored 1 switches the flag
    // on; another value, such as 2, counts as off.
    Simple.TextRegex = ReadRegexFlags(name).SimpleText == 1;
}

bool PageStates::SaveExtendedCriteria(ListKind kind, bool store) {
    // Always brings ExtendedRec up to date; with `store` false that is all, and the result is
    // true.
    ExtendedRec = ExtendedPageToRecord(Extended);
    std::string name = PageKindName(kind);
    if (!store || name.empty()) return true;
    if (store_.Write("ExtPar" + name, ExtendedRec) && WriteRegexFlags(name, ExtendedFlags))
        return true;
    Ui().Messages->ErrorText("Error in ini.save, SaveExtPar()");
    return false;
}

void PageStates::LoadExtendedCriteria(ListKind kind, double now) {
    // The counterpart of the save in LoadSimpleCriteria. The two save methods do not load
    // anything, so the calls cannot go round in a circle.
    if (simpleShown_) SaveSimpleCriteria(kind);
    extShown_ = true;
    std::string name = PageKindName(kind);
    auto rec = std::make_unique<ExtendedCriteria>();
    if (!name.empty() && store_.Read("ExtPar" + name, *rec)) {
        // `now` stands in for dates that are not finite, here and in the conversion below.
        ClampRecord(*rec, now);
        Extended = ExtendedPageFromRecord(*rec, now);
        ExtendedRec = *rec;
    } else {
        Extended = DefaultExtendedPage(kind, DefaultFolders, now);
    }
    RegexFlagsRecord flags = ReadRegexFlags(name);
    Extended.MasksAreRegex = flags.NameMasks == 1;
    Extended.TextRegex = flags.ExtendedText == 1;
}

// Resets the live page only; ExtendedRec and the store keep the old values until the next save.
// MasksAreRegex is not carried over and goes back to its default.
void PageStates::RestoreExtendedDefaults(ListKind kind, double now) {
    TextSearchBlock text = Extended.Text; // the text to search is no page entry
    bool regex = Extended.TextRegex;
    Extended = DefaultExtendedPage(kind, DefaultFolders, now);
    Extended.Text = text;
    Extended.TextRegex = regex;
}

// Gives both pages the same text. A page that has been loaded is saved whole, with its other
// edits; for one that has not, only the text in its stored record is replaced, as saving the live
// state would write unloaded values over the stored ones.
void PageStates::SetSearchText(ListKind kind, const TextSearchBlock& text, bool regex) {
    Simple.Text = Extended.Text = text;
    Simple.TextRegex = Extended.TextRegex = regex;
    // Set here too, because the records are not rebuilt below for a page that was not loaded.
    SimpleRec.Text = ExtendedRec.Text = text;
    std::string name = PageKindName(kind);
    if (simpleShown_) {
        SaveSimpleCriteria(kind);
    } else if (!name.empty()) {
        auto rec = std::make_unique<SimpleCriteria>();
        // With no stored record there is nothing to change, and none is made.
        if (store_.Read("EasyPar" + name, *rec)) {
            rec->Text = text;
            if (!store_.Write("EasyPar" + name, *rec))
                Ui().Messages->ErrorText("Error in ini.save, saveEasyPar()");
            WriteRegexFlags(name, SimpleFlags);
        }
    }
    if (extShown_) {
        SaveExtendedCriteria(kind, true);
    } else if (!name.empty()) {
        auto rec = std::make_unique<ExtendedCriteria>();
        if (store_.Read("ExtPar" + name, *rec)) {
            rec->Text = text;
            if (!store_.Write("ExtPar" + name, *rec))
                Ui().Messages->ErrorText("Error in ini.save, SaveExtPar()");
            // ExtendedFlags would not do here: it also writes NameMasks from MasksAreRegex, which
            // has not been loaded in this branch, and would overwrite the stored flag.
            WriteRegexFlags(name, [](RegexFlagsRecord& r, const PageStates& p) {
                r.ExtendedText = p.Extended.TextRegex ? 1 : 0;
            });
        }
    }
}

// This page has a single record for the program, so no kind goes into its name, and it has no
// regex flags.
bool PageStates::SaveDupSetPar() {
    DupSetRec = DupSetPageToRecord(DupSet);
    if (store_.Write(kDupSetRecord, DupSetRec)) return true;
    Ui().Messages->ErrorText("Error in ini.save, saveDupSetPar()");
    return false;
}

void PageStates::LoadDupSetPar() {
    auto rec = std::make_unique<DuplicateSetCriteria>();
    if (store_.Read(kDupSetRecord, *rec)) {
        DupSet = DupSetPageFromRecord(*rec);
        DupSetRec = *rec;
    } else {
        DupSet = DefaultDupSetPage();
    }
}

bool PageStates::SaveActivePage(ListKind kind, std::string_view pageName) {
    std::string name = PageKindName(kind);
    // Other page names are passed over with true, so they do not replace the name stored before.
    if (name.empty() || (pageName != "pgEasy" && pageName != "pgExtended")) return true;
    ActivePageRecord rec = ZeroRecord<ActivePageRecord>();
    SetZ(rec.Name, pageName);
    if (store_.Write("searchActivePage" + name, rec)) return true;
    Ui().Messages->ErrorText("Error in saveSearchActivePage");
    return false;
}

std::string PageStates::ReadActivePage(ListKind kind) {
    std::string name = PageKindName(kind);
    ActivePageRecord rec;
    if (!name.empty() && store_.Read("searchActivePage" + name, rec)) {
        std::string page = GetZ(rec.Name);
        // Only this name is taken from the store; an unknown text, an empty one or a missing
        // record gives "pgEasy", so callers get one of two names.
        if (page == "pgExtended") return page;
    }
    return "pgEasy";
}

} // namespace skr

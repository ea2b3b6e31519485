// The contents of the search pages as plain models, their page records ("EasyPar",
// "ExtPar" + kind name, "DupSet", "searchActivePage" + kind name) and the rules that turn one
// into the other. The GUI pages only copy their widgets into a model and back; what is kept,
// defaulted and written is decided here.
#pragma once

#include "records/ListKind.h"
#include "records/SearchRecords.h"
#include "settings/SettingsStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace skr {

constexpr int kGridRows = 100;     // data rows of a folder or mask grid
constexpr int kHistoryItems = 100; // items of the file name box's drop-down

// The kind names: "Find" (files), "Same" (duplicates), "Text", "DupSet" (duplicates by set),
// "Disk" (disks overview); empty for any other kind.
std::string KindName(ListKind kind);

// A row of a folder grid: the folder (with trailing "/") and its two check boxes.
struct FolderRow {
    std::string Folder;
    bool Search = true;
    bool Subdir = true;
    bool operator==(const FolderRow&) const = default;
};

// The three duplicate check boxes. "Ignore File extension" can be clicked only while
// "Same Filename" is checked.
struct DupChecks {
    bool SameContent = false;
    bool SameFilename = false;
    bool IgnoreExtension = false;
    bool IgnoreExtensionEnabled() const { return SameFilename; }
    bool operator==(const DupChecks&) const = default;
};

// "Search Parameters".
struct SimplePageState {
    std::string FileName;             // the file name box
    std::vector<std::string> History; // its drop-down items
    int HistoryIndex = 0;             // item replaced next once there are 100, 0..99
    std::vector<FolderRow> Folders;   // grid rows
    DupChecks Dup;
    TextSearchBlock Text{};
    bool TextRegex = false; // Text holds a regular expression ("Regular expression")
};

// "Ext.Parameters".
struct ExtendedPageState {
    std::vector<std::string> Masks;     // "Search Files" cells in row order
    std::vector<std::string> ExclMasks; // "Exclude Files"
    std::vector<FolderRow> Folders;
    std::vector<FolderRow> ExclFolders; // Search = exclusion active, Subdir = with subfolders
    bool AttrReadOnly = false, AttrSystem = false, AttrHidden = false, AttrArchive = false;
    DupChecks Dup;
    SizeCriterion Size{};
    DateCriterion Date{};
    TextSearchBlock Text{};
    bool TextRegex = false;     // Text holds a regular expression
    bool MasksAreRegex = false; // "Regular expression": the "Search Files" masks are such
};

// "Dup.Files by Set".
struct DuplicateSetPageState {
    std::vector<std::string> SourceMasks; // "Source File Filters"
    std::vector<std::string> ExclMasks;   // "Exclude Files"
    std::vector<FolderRow> SourceFolders;
    std::vector<FolderRow> SearchFolders;
    DupChecks Dup;
};

// Page to record. These change the page where the rules say so: the file name box is
// trimmed ("*" when empty), the stored name joins the history, and "Same Content" is turned on
// when neither "Same Content" nor "Same Filename" is. A folder too long for its 255-byte slot
// is left out rather than stored cut (a cut path would name another folder).
SimpleCriteria SimplePageToRecord(SimplePageState& page);
ExtendedCriteria ExtendedPageToRecord(ExtendedPageState& page);
DuplicateSetCriteria DupSetPageToRecord(DuplicateSetPageState& page);

// Record to page. Values that index something are brought into their ranges: the history
// index (0..99), the text search length (0..60) and line counts (0..9), the criterion types,
// units and comparisons; a date that is no number becomes `now`.
SimplePageState SimplePageFromRecord(const SimpleCriteria& rec);
ExtendedPageState ExtendedPageFromRecord(const ExtendedCriteria& rec, double now);
DuplicateSetPageState DupSetPageFromRecord(const DuplicateSetCriteria& rec);

// The pages when no record is stored. `folders` are the drives whose volume was readable at
// start-up, each becoming a row with both check boxes on.
SimplePageState DefaultSimplePage(ListKind kind, const std::vector<std::string>& folders);
ExtendedPageState DefaultExtendedPage(ListKind kind, const std::vector<std::string>& folders,
                                      double now);
DuplicateSetPageState DefaultDupSetPage();

// Brings the values of a stored record that index something into their ranges.
void ClampTextParams(TextSearchBlock& t);
void ClampRecord(SimpleCriteria& rec);
void ClampRecord(ExtendedCriteria& rec, double now);

// The page states of the main window: the models the pages show, the in-memory page records
// that the searches read, and their saving and loading in the store. Page records are stored
// per kind for the kinds with search pages; other kinds only fill the in-memory records.
class PageStates {
public:
    explicit PageStates(SettingsStore& store);

    SimplePageState Simple;
    ExtendedPageState Extended;
    DuplicateSetPageState DupSet;
    SimpleCriteria SimpleRec = EmptySimpleCriteria();
    ExtendedCriteria ExtendedRec = EmptyExtendedCriteria();
    DuplicateSetCriteria DupSetRec = EmptyDupSet();
    // The rows of a page that has no stored record.
    std::vector<std::string> DefaultFolders;

    // "Search Parameters": fills SimpleRec from Simple and stores it as "EasyPar" + kind name.
    // A failed write shows "Error in ini.save, saveEasyPar()".
    bool SaveSimpleCriteria(ListKind kind);
    // Shows "EasyPar" + kind name (or the defaults) in Simple. When "Ext.Parameters" has been
    // shown since start-up, it is saved under this kind first.
    void LoadSimpleCriteria(ListKind kind);

    // "Ext.Parameters": fills ExtendedRec from Extended; with `store`, writes "ExtPar" + kind name
    // ("Error in ini.save, SaveExtPar()" on failure).
    bool SaveExtendedCriteria(ListKind kind, bool store);
    // Shows "ExtPar" + kind name (or the defaults) in Extended, saving "Search Parameters" first
    // when it has been shown since start-up.
    void LoadExtendedCriteria(ListKind kind, double now);
    // "Restore default entries".
    void RestoreExtendedDefaults(ListKind kind, double now);

    // "Dup.Files by Set", record "DupSet" ("Error in ini.save, saveDupSetPar()").
    bool SaveDupSetPar();
    void LoadDupSetPar();

    // The text search block confirmed in the "Text Search" dialog (and whether it is a regular
    // expression): copied into both pages and both page records, and both page states stored. A
    // page not shown since start-up keeps its other contents: only the block of its stored record
    // changes.
    void SetSearchText(ListKind kind, const TextSearchBlock& text, bool regex = false);

    // The last active page of a kind: only "pgEasy" and "pgExtended" are stored, any other
    // name leaves the record as it is ("Error in saveSearchActivePage" on failure).
    bool SaveActivePage(ListKind kind, std::string_view pageName);
    // "pgEasy" when nothing (or nothing valid) is stored.
    std::string ReadActivePage(ListKind kind);

    // The kind changed: the models still hold the pages of the kind before (saved when it was
    // left), so neither is saved under the new kind until a page of it has loaded its own.
    void KindChanged() { simpleShown_ = extShown_ = false; }
    bool SimpleShown() const { return simpleShown_; }
    bool ExtendedShown() const { return extShown_; }
    SettingsStore& GetStore() { return store_; }

private:
    // "searchRegex" + kind name, the flags beside the page records: `change` updates the
    // stored record (or the zero record); false when it could not be written.
    RegexFlagsRecord ReadRegexFlags(const std::string& kindName);
    bool WriteRegexFlags(const std::string& kindName,
                         void (*change)(RegexFlagsRecord&, const PageStates&));
    SettingsStore& store_;
    bool simpleShown_ = false;
    bool extShown_ = false;
};

} // namespace skr

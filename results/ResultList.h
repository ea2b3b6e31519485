// ResultList: puts a result's record list behind the "Found Files" grid and carries out what
// the user does with its rows: cell texts, colours and selectability, the row selection (kept
// here, one bit per record), the bulk selections, sorting by a column, open, show in the file
// manager, properties, and the rename, copy, move, delete and selections dialogs.
//
// Operations with an `index` take a 0-based record index; those with a `row` take the 1-based
// grid row (record row - 1). The commands run on one thread at a time (the window's run thread)
// while the window paints the rows: records, kinds and the selection are read and changed under
// the list's lock, which is never held while a question is asked or a file is handled; during a
// sort the cells read as empty.
#pragma once

#include "frontend/ResultGrid.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"
#include "results/RowSelection.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace skr {

enum class ShareMethod; // results/FileSharer.h

// The display settings of the list options that the handler needs.
struct ListDisplay {
    bool ShortSizes = true;             // "Show short form file size (e.g. 100K)"
    uint32_t GroupColour1 = 0x00C0DCC0; // 0x00BBGGRR, even duplicate groups
    uint32_t GroupColour2 = 0x00F0FBFF; // odd duplicate groups
};
constexpr uint32_t kDeletedRowColour = 0x00C0C0C0; // silver

// Thresholds of the bulk selections above which the small progress window is shown.
constexpr int64_t kMiniProgressRows = 10000;
constexpr int64_t kMiniProgressGroupRows = 1000;

class ResultList {
public:
    // A list of no kind (nullopt) is shown but never arranged.
    ResultList(std::optional<ListKind> listKind, IResultGrid* grid, RecordList* records = nullptr);

    // Attaches the record list (not owned); the selection starts empty.
    void SetRecords(RecordList* records);
    RecordList* Records() const { return records_; }
    // The whole folders and names of the list's records (an empty table without a list).
    const WholePaths& Paths() const { return records_ ? records_->Paths() : noPaths_; }
    IResultGrid* Grid() const { return grid_; }
    void SetGrid(IResultGrid* grid) { grid_ = grid; }
    std::optional<ListKind> Kind() const { return listKind_; }
    bool Idle() const { return idle_; }
    bool StopRequested() const { return stopRequested_; }

    ListDisplay Display;
    // The text search added text-line rows (found line, line numbers, lines before or after):
    // such a list is not sorted.
    bool TextLineRows = false;

    // The page's "SetList": the grid gets one row per record and the header row, and repaints.
    void ShowList();

    // Records.
    int64_t RecordCount() const;
    bool GetRecord(int64_t index, FoundRecord& out) const;
    // Writes the found-file part of a record back (a text record keeps its found line).
    bool PutRecord(int64_t index, const FoundRecord& rec);
    // The record list was changed from outside (kinds may differ): forget what is cached.
    void RecordsChanged();
    uint8_t KindOf(int64_t index) const;

    // Cell texts of the columns File..Attributes, also used by the list exports.
    std::string NameText(int64_t index) const;
    std::string FolderText(int64_t index) const;
    std::string SizeText(int64_t index) const;
    std::string ModifiedText(int64_t index) const;
    std::string AttributesText(int64_t index) const;
    // The text of a grid column (a ResultColumn); empty for other numbers.
    std::string CellText(int64_t index, int column) const;
    // Header texts of the grid columns; empty for other numbers.
    static std::string HeaderText(int column);

    // Background colour (0x00BBGGRR) of a record's row.
    uint32_t RowColor(int64_t index, uint32_t defaultColour) const;
    // Files, folders and files inside archives can be selected.
    bool CanSelectRow(int64_t index) const;
    // A text-line row of a text search list: its line text and colour; false for other rows.
    bool TextRow(int64_t index, std::string& text, uint32_t& colour) const;
    // Merges the visible text-line rows of a text search list over all columns.
    void MergeTextRows();

    // Prepares the page when it is shown; with `closeProgress` the progress window closes.
    void PrepareView(bool closeProgress);
    void FitColumns();

    // The row selection.
    bool IsSelected(int64_t index) const;
    // Selects or unselects a row; rows that cannot be selected are left alone. (The view that
    // calls these repaints itself; the core's own commands tell the grid.)
    void Select(int64_t index, bool on);
    // The same for a range of records (first..last, in either order).
    void SelectRange(int64_t first, int64_t last, bool on);
    void ClearSelection();
    int64_t SelectedCount() const;
    const RowSelection& Selection() const { return selection_; }
    // The number of selected rows into the "Selected Files" label (while no bulk selection runs).
    void UpdateSelectedCount();

    // Bulk selections.
    void RequestStop() { stopRequested_ = true; }
    void InvertSelection();
    void SelectFolderFiles(int64_t row, bool inFolder, bool keepSelection);
    void SelectGroupsExcept(bool newest);

    // Sorts by a grid column (a ResultColumn); other numbers do nothing.
    void SortByColumn(int column);
    // The direction the next click on a grid column sorts (true ascending).
    bool SortsAscending(int column) const;

    // The path on disk a record stands for: a folder's folder (without its last "/"), a file's
    // folder and name, an archive entry's archive; empty for deleted and text-line rows.
    std::string RecordPath(int64_t index) const;

    // Row commands.
    void OpenRow(int64_t row);
    void ShowRowInFileManager(int64_t row);
    void ShowRowProperties(int64_t row);
    void RenameRow(int64_t row);
    void CopySelected(bool copy);
    void DeleteSelected();
    void MoreSelections();
    // "Replace with hard links..." and "Replace with clones (copy-on-write)..." of a duplicate
    // list: the selected files of each group share the data of the file the group keeps.
    void ReplaceSelected(ShareMethod method);

    // The device and inode the search saw for each record (FileIdentityRecords in list order,
    // not owned), where it kept them; `SearchIdentity` is false for a record without one.
    void SetIdentities(RecordList* identities) { identities_ = identities; }
    bool SearchIdentity(int64_t index, FileIdentityRecord& out) const;
    // A file operation put another file under the record's name (device and inode).
    void UpdateIdentity(int64_t index, const FileIdentityRecord& id);

    // Rows whose file was made to share the data of its group's kept file, and how (marked by
    // a run on the run thread while the window paints the rows).
    void MarkShared(int64_t index, ShareMethod method);
    std::optional<ShareMethod> SharedOf(int64_t index) const;

    // Writes a successful rename into the record: a folder record's folder becomes the new
    // path with "/", a file's name the new name.
    void ApplyRename(int64_t index, const std::string& newName);

    // Deleted files and bytes of this result, and the labels that show them.
    int64_t DeletedCount() const { return deletedCount_; }
    int64_t DeletedSize() const { return deletedSize_; }
    void AddDeleted(int64_t count, int64_t size);
    void ShowDeletedTotals();

private:
    class Frame;
    const uint8_t* Raw(int64_t index) const;
    void SyncRows();
    void SelectedLabel();

    using ListLock = std::lock_guard<std::recursive_mutex>;
    mutable std::recursive_mutex mutex_;
    std::atomic<bool> sorting_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> idle_{true};
    RecordList* records_ = nullptr;
    WholePaths noPaths_;
    IResultGrid* grid_ = nullptr;
    std::optional<ListKind> listKind_;
    bool sortAscending_[kResultColumnCount] = {true, true, true, true, true}; // by position
    RowSelection selection_;
    // Record kinds read so far, in list order: the bulk selections need only these.
    mutable std::vector<uint8_t> kinds_;
    int64_t deletedCount_ = 0;
    int64_t deletedSize_ = 0;
    std::unordered_map<int64_t, ShareMethod> shared_;
    RecordList* identities_ = nullptr;
};

} // namespace skr

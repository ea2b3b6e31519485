/*
 * Ties a search result's records to the grid that draws them and runs the user's commands on them.
 * Raw gives a record's bytes and GetRecord a copy; cell texts and row commands start from that
 * copy, and PutRecord writes changes back. Selection bits, cached kinds, shared marks and
 * identities go by record index, so a new list or order must reset what depends on it. Bulk
 * selections run inside a Frame, which prepares the window, watches for a stop and restores the
 * state. The mutex is recursive because locked methods call others that lock again.
 */
#include "results/ResultList.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "records/SortOrders.h"
#include "results/CellTexts.h"
#include "results/CopyFiles.h"
#include "results/DeleteFiles.h"
#include "results/DuplicateReplacement.h"
#include "results/FileDialogs.h"
#include "results/RenameFile.h"
#include "results/Selections.h"
#include "results/ShellActions.h"
#include "settings/SearchContext.h"

#include <cstddef>
#include <cstring>
#include <exception>
#include <vector>

namespace skr {

namespace {

bool IsFileKind(uint8_t k) {
    return k == kRecFile || k == kRecArchived;
}

// Copies the bytes instead of casting the pointer, because a field inside a raw record need not be
// aligned for T.
template <class T> T Field(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

} // namespace

// The common frame of the bulk selections: busy window, status text, the small progress window
// for long lists, the progress bar and pending events every 500 rows, a stop at the next row,
// and on every way out the window state given back.
class ResultList::Frame {
public:
    // rows_ counts the header row and is fixed here, so the loops run i from 1 to rows_ - 1: three
    // records give rows_ = 4. Clearing stopRequested_ keeps an earlier stop from ending this run.
    Frame(ResultList& l, int64_t threshold) : l_(l), rows_(l.RecordCount() + 1) {
        l_.idle_ = false;
        l_.stopRequested_ = false;
        l_.SyncRows();
        if (l_.grid_) l_.grid_->SetBusy(true);
        Ui().Main->SetStatus(0, "Selecting entries...");
        // The header counts too: with a threshold of 10000 the window opens from 10000 records on,
        // not at 9999. Without a grid there is no window.
        mini_ = l_.grid_ && rows_ > threshold;
        // The callback captures the list, not the Frame, and only sets an atomic flag; the next
        // Step reads it.
        ResultList* list = &l_;
        if (mini_) l_.grid_->OpenMiniProgress("Selecting Files:", [list] { list->RequestStop(); });
    }
    // Runs on a break, an early return or an exception alike. It calls SelectedLabel directly,
    // because UpdateSelectedCount does nothing while idle_ is still false.
    ~Frame() {
        l_.SelectedLabel();
        l_.idle_ = true;
        if (l_.grid_) {
            if (mini_) l_.grid_->CloseMiniProgress();
            l_.grid_->SetProgressBar(0);
        }
        Ui().Main->SetStatus(0, "");
        if (l_.grid_) {
            l_.grid_->SetBusy(false);
            l_.grid_->SelectionChanged();
            l_.grid_->Repaint();
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    int64_t Rows() const { return rows_; }
    // Whether to handle grid row i (1-based).
    bool Step(int64_t i) {
        // Rows handled before the stop keep their new selection; nothing is rolled back.
        if (l_.stopRequested_) return false;
        // The loops take the list lock only after Step returns, so pending events are handled
        // without this loop holding it. With 2000 records, row 500 sets the bar to 500 * 100 /
        // 2001 = 24.
        if (i % 500 == 0) {
            if (mini_) l_.grid_->MiniProgressCount(l_.SelectedCount());
            if (l_.grid_) l_.grid_->SetProgressBar(static_cast<int>(i * 100 / rows_));
            Ui().Events->ProcessPendingEvents();
        }
        return true;
    }

private:
    ResultList& l_;
    int64_t rows_;
    bool mini_ = false;
};

ResultList::ResultList(std::optional<ListKind> listKind, IResultGrid* grid, RecordList* records)
    : grid_(grid), listKind_(listKind) {
    SetRecords(records);
}

// What was cached or marked by index belongs to the old list and is dropped. That includes the
// identities, so SetIdentities has to come after this call.
void ResultList::SetRecords(RecordList* records) {
    records_ = records;
    kinds_.clear();
    shared_.clear();
    identities_ = nullptr;
    selection_.Reset(RecordCount());
}

void ResultList::ShowList() {
    SyncRows();
    if (!grid_) return;
    // One row more than there are records, for the header.
    grid_->SetRowCount(RecordCount() + 1);
    if (listKind_ != ListKind::Text) grid_->UnmergeAll();
    grid_->Repaint();
}

int64_t ResultList::RecordCount() const {
    return records_ ? records_->Count() : 0;
}

const uint8_t* ResultList::Raw(int64_t index) const {
    return records_ && index >= 0 ? records_->Get(index) : nullptr;
}

// Keeps one selection bit per record when the list has grown or shrunk since the last call.
void ResultList::SyncRows() {
    if (selection_.Rows() != RecordCount()) selection_.Resize(RecordCount());
}

// Copies the record under the lock, so the caller can go on with it after the lock is released.
// Only the FoundRecord part is copied, even where the stored records are longer; on false, out is
// left untouched.
bool ResultList::GetRecord(int64_t index, FoundRecord& out) const {
    ListLock lock(mutex_);
    const uint8_t* p = Raw(index);
    if (!p) return false;
    std::memcpy(&out, p, sizeof out);
    return true;
}

bool ResultList::PutRecord(int64_t index, const FoundRecord& rec) {
    ListLock lock(mutex_);
    const uint8_t* p = Raw(index);
    if (!p) return false;
    // Put gets a record of the list's full size. Starting from the stored bytes and overwriting
    // only the leading FoundRecord part preserves whatever follows it, such as a text record's
    // line.
    std::vector<uint8_t> full(p, p + records_->RecordSize());
    std::memcpy(full.data(), &rec, sizeof rec);
    if (!records_->Put(full.data(), index)) return false;
    // A kind not cached yet needs no update; KindOf will read it from the record.
    if (index < static_cast<int64_t>(kinds_.size())) kinds_[static_cast<size_t>(index)] = rec.Kind;
    return true;
}

void ResultList::RecordsChanged() {
    ListLock lock(mutex_);
    kinds_.clear();
    SyncRows();
}

// The cache has no gaps: it grows only when the index asked for is the next one. With 3 kinds
// cached, index 3 is read and appended, while index 10 is read but not kept. A missing record
// gives 0.
uint8_t ResultList::KindOf(int64_t index) const {
    ListLock lock(mutex_);
    if (index >= 0 && index < static_cast<int64_t>(kinds_.size()))
        return kinds_[static_cast<size_t>(index)];
    const uint8_t* p = Raw(index);
    if (!p) return 0;
    uint8_t k = p[offsetof(FoundRecord, Kind)];
    if (index == static_cast<int64_t>(kinds_.size())) kinds_.push_back(k);
    return k;
}

std::string ResultList::NameText(int64_t index) const {
    FoundRecord r;
    return GetRecord(index, r) ? skr::NameText(r, Paths()) : std::string();
}

std::string ResultList::FolderText(int64_t index) const {
    FoundRecord r;
    return GetRecord(index, r) ? skr::FolderText(r, Paths()) : std::string();
}

std::string ResultList::SizeText(int64_t index) const {
    FoundRecord r;
    return GetRecord(index, r) ? SizeCellText(r, Display.ShortSizes) : std::string();
}

std::string ResultList::ModifiedText(int64_t index) const {
    FoundRecord r;
    return GetRecord(index, r) ? skr::ModifiedText(r.Modified) : std::string();
}

std::string ResultList::AttributesText(int64_t index) const {
    FoundRecord r;
    if (!GetRecord(index, r)) return std::string();
    std::string text = skr::AttributesText(r.Attributes);
    // A file that now shares its data says so beside its attributes.
    if (std::optional<ShareMethod> how = SharedOf(index))
        text += *how == ShareMethod::HardLink ? " linked" : " cloned";
    return text;
}

std::string ResultList::CellText(int64_t index, int column) const {
    // Tested before any lock is taken: SortByColumn holds the lock for the whole sort, and a
    // painting thread would otherwise wait for it.
    if (sorting_) return std::string();
    switch (column) {
    case kColumnFile:
        return NameText(index);
    case kColumnFolder:
        return FolderText(index);
    case kColumnSize:
        return SizeText(index);
    case kColumnModified:
        return ModifiedText(index);
    case kColumnAttributes:
        return AttributesText(index);
    default:
        return std::string();
    }
}

std::string ResultList::HeaderText(int column) {
    static const char* const headers[kResultColumnCount] = {" File", " Folder", "Size", "Modified",
                                                            "Attrib."};
    return IsResultColumn(column) ? headers[ColumnPosition(column)] : std::string();
}

uint32_t ResultList::RowColor(int64_t index, uint32_t defaultColour) const {
    if (sorting_) return defaultColour;
    ListLock lock(mutex_);
    const uint8_t* p = Raw(index);
    if (!p) return defaultColour;
    // Comes before the group colours, so a deleted row is silver in a duplicate list too.
    if (p[offsetof(FoundRecord, Kind)] == kRecDeleted) return kDeletedRowColour;
    if (listKind_ == ListKind::Duplicates) {
        // The parity of the group number picks the colour: group 4 gets GroupColour1, group 7
        // GroupColour2.
        int32_t group = Field<int32_t>(p, offsetof(FoundRecord, Group));
        return group % 2 == 0 ? Display.GroupColour1 : Display.GroupColour2;
    }
    return defaultColour;
}

bool ResultList::CanSelectRow(int64_t index) const {
    uint8_t k = KindOf(index);
    return k == kRecFile || k == kRecFolder || k == kRecArchived;
}

bool ResultList::TextRow(int64_t index, std::string& text, uint32_t& colour) const {
    if (sorting_) return false;
    ListLock lock(mutex_);
    // The size check keeps the read of Line below inside the record; shorter records have no such
    // field.
    if (listKind_ != ListKind::Text || !records_ || records_->RecordSize() < kTextFoundRecSize)
        return false;
    const uint8_t* p = Raw(index);
    if (!p || p[offsetof(FoundRecord, Kind)] != kRecTextLine) return false;
    text = GetShortString(p + offsetof(TextFoundRecord, Line), sizeof(TextFoundRecord::Line));
    colour = Field<uint32_t>(p, offsetof(FoundRecord, LineColour));
    return true;
}

void ResultList::MergeTextRows() {
    if (listKind_ != ListKind::Text || !grid_) return;
    int64_t top = grid_->TopRow();
    // end is one past the last visible row. Grid rows are 1-based, so row RecordCount() is the
    // last record and row 0, the header, is skipped.
    int64_t end = top + grid_->VisibleRows();
    for (int64_t row = top; row < end && row <= RecordCount(); ++row)
        if (row >= 1 && KindOf(row - 1) == kRecTextLine) grid_->MergeRow(row, kColumnFile);
}

void ResultList::PrepareView(bool closeProgress) {
    if (!listKind_) return;
    if (grid_) grid_->ArrangeForKind(*listKind_);
    if (listKind_ == ListKind::Text) MergeTextRows();
    // Makes the first click on a column sort ascending again.
    for (bool& a : sortAscending_) a = true;
    Ui().Main->SetSelectedLabel("0");
    Ui().Main->SetStatus(0, "-> Right-click into the list to see all options.");
    ClearSelection();
    FitColumns();
    if (closeProgress) Ui().Progress->Close();
}

// For a width of 1000 the first four columns get 200, 400, 140 and 180, and Attributes 1000 - 920
// - 5 = 75. In a very narrow grid that remainder can go below zero, so it is held at 0.
void ResultList::FitColumns() {
    if (!grid_) return;
    int w = grid_->ColumnsWidth();
    if (w <= 0) return;
    // Shares in percent of File, Folder, Size and Modified; Attributes takes the rest.
    static const int shares[] = {20, 40, 14, 18};
    int used = 0;
    for (int c = kColumnFile; c < kColumnAttributes; ++c) {
        int px = w * shares[ColumnPosition(c)] / 100;
        grid_->SetColumnWidth(c, px);
        used += px;
    }
    grid_->SetColumnWidth(kColumnAttributes, std::max(0, w - used - 5));
}

bool ResultList::IsSelected(int64_t index) const {
    ListLock lock(mutex_);
    return selection_.Test(index);
}

int64_t ResultList::SelectedCount() const {
    ListLock lock(mutex_);
    return selection_.Count();
}

void ResultList::Select(int64_t index, bool on) {
    ListLock lock(mutex_);
    SyncRows();
    // Only selecting is refused. Unselecting works for any kind of row, so a row that became
    // deleted can still lose its mark.
    if (on && !CanSelectRow(index)) return;
    selection_.Set(index, on);
}

void ResultList::SelectRange(int64_t first, int64_t last, bool on) {
    ListLock lock(mutex_);
    SyncRows();
    // Ordered first, then clamped: 7 and -2 in a list of 5 records become 0..4. In an empty list
    // last is -1 and the loop does not run.
    if (first > last) std::swap(first, last);
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, RecordCount() - 1);
    for (int64_t i = first; i <= last; ++i)
        if (!on || CanSelectRow(i)) selection_.Set(i, on);
}

// The inner block releases this lock before the grid is told.
void ResultList::ClearSelection() {
    {
        ListLock lock(mutex_);
        SyncRows();
        selection_.Clear();
    }
    if (grid_) grid_->SelectionChanged();
}

void ResultList::SelectedLabel() {
    Ui().Main->SetSelectedLabel(CountText(SelectedCount()));
}

// Does nothing during a bulk selection, whose Frame writes the final count itself when it ends.
void ResultList::UpdateSelectedCount() {
    if (idle_) SelectedLabel();
}

// Flips files and archive entries only; a selected folder row stays selected. The lock is taken
// anew for each row, so the window can paint in between.
void ResultList::InvertSelection() {
    Frame f(*this, kMiniProgressRows);
    for (int64_t i = 1; i < f.Rows(); ++i) {
        if (!f.Step(i)) break;
        ListLock lock(mutex_);
        if (IsFileKind(KindOf(i - 1))) selection_.Flip(i - 1);
    }
}

// With inFolder, selects the files in the row's folder, otherwise the files outside it. Rows are
// only added; keepSelection decides whether the earlier selection survives. A row out of range
// returns before the Frame starts and changes nothing.
void ResultList::SelectFolderFiles(int64_t row, bool inFolder, bool keepSelection) {
    if (row < 1 || row > RecordCount()) return;
    Frame f(*this, kMiniProgressRows);
    if (!keepSelection) {
        ListLock lock(mutex_);
        selection_.Clear();
    }
    // Rows() is 2 for a single record, which leaves no file in another folder to find.
    if (!inFolder && f.Rows() <= 2) return;
    FoundRecord r;
    if (!GetRecord(row - 1, r)) return;
    std::string folder = skr::FolderText(r, Paths());
    if (folder.find_first_not_of(" \t") == std::string::npos) return;
    // Linux paths are case-sensitive: folders compare exactly, and only whole folders match.
    const std::string ref = WithTrailingSlash(folder);
    for (int64_t i = 1; i < f.Rows(); ++i) {
        if (!f.Step(i)) break;
        ListLock lock(mutex_);
        if (!IsFileKind(KindOf(i - 1))) continue;
        const uint8_t* p = Raw(i - 1);
        if (!p) break;
        // A record with a positive PathKey gets its folder through FolderText and the Paths()
        // table; the others are read straight from their slot, without copying the record. Reusing
        // r is fine, as ref is already built.
        std::string other =
            Field<int32_t>(p, offsetof(FoundRecord, PathKey)) > 0 && GetRecord(i - 1, r)
                ? skr::FolderText(r, Paths())
                : GetShortString(p + offsetof(FoundRecord, Folder), sizeof(FoundRecord::Folder));
        other = WithTrailingSlash(other);
        if ((other == ref) == inFolder) selection_.Set(i - 1, true);
    }
}

// Selects the files of each group except its newest, or its oldest when newest is false. It is a
// single pass that relies on a group's rows standing together. Times 10, 30, 20 with newest: row 0
// is kept at first, row 1 is newer, so row 0 is selected and row 1 kept, then row 2 is selected.
void ResultList::SelectGroupsExcept(bool newest) {
    Frame f(*this, kMiniProgressGroupRows);
    {
        ListLock lock(mutex_);
        selection_.Clear();
    }
    bool open = false;
    int32_t group = 0;
    int64_t kept = -1;
    double keptTime = 0;
    for (int64_t i = 1; i < f.Rows(); ++i) {
        if (!f.Step(i)) break;
        ListLock lock(mutex_);
        const uint8_t* p = Raw(i - 1);
        if (!p) break;
        uint8_t kind = p[offsetof(FoundRecord, Kind)];
        if (i - 1 < static_cast<int64_t>(kinds_.size())) kinds_[static_cast<size_t>(i - 1)] = kind;
        int32_t g = Field<int32_t>(p, offsetof(FoundRecord, Group));
        if (open && g == group) {
            // A deleted row inside the group is passed over without closing it.
            if (!IsFileKind(kind)) continue;
            double t = Field<double>(p, offsetof(FoundRecord, Modified));
            // The comparison is strict, so of files with equal times the first in the list is
            // kept.
            if (newest ? t > keptTime : t < keptTime) {
                // The former candidate is selected as the new one takes over, so even a stop in
                // mid-group leaves one of its files unselected.
                selection_.Set(kept, true);
                kept = i - 1;
                keptTime = t;
            } else {
                selection_.Set(i - 1, true);
            }
            continue;
        }
        // The row ends the open group (if any); a file row opens the next one.
        open = IsFileKind(kind);
        // A deleted row in first place opens nothing, so its group starts at the first file row
        // and that file becomes the candidate to keep.
        if (open) {
            group = g;
            kept = i - 1;
            keptTime = Field<double>(p, offsetof(FoundRecord, Modified));
        }
    }
}

bool ResultList::SortsAscending(int column) const {
    return IsResultColumn(column) ? sortAscending_[ColumnPosition(column)] : true;
}

void ResultList::SortByColumn(int column) {
    if (!IsResultColumn(column) || !records_) return;
    bool sortable = listKind_ == ListKind::Files || listKind_ == ListKind::LargestFiles ||
                    (listKind_ == ListKind::Text && !TextLineRows);
    if (!sortable) return;
    if (RecordCount() > Tuning().SortWarningSize &&
        !Ui().Messages->YesNo(MessageText(Msg::AskSortLongList)))
        return;

    IMainView* mv = Ui().Main;
    mv->SetStatus(0, "Sorting, please wait...");
    if (grid_) grid_->SetBusy(true);
    // Selection bits belong to positions, not files. Left in place, they would mark other files
    // once the rows have moved.
    ClearSelection();
    SelectedLabel();
    Ui().Events->ProcessPendingEvents();

    // File, Folder, Size, Modified, Attributes: ascending and descending order of each.
    static const int orders[kResultColumnCount][2] = {{kSortNameAsc, kSortNameDesc},
                                                      {kSortFolderAsc, kSortFolderDesc},
                                                      {kSortSizeAsc, kSortSizeDesc},
                                                      {kSortModifiedAsc, kSortModifiedDesc},
                                                      {kSortAttrAsc, kSortAttrDesc}};
    // A reference into the stored directions: the order is picked from the present value, then the
    // value flips for the next click. The first click on Size uses kSortSizeAsc, the second
    // kSortSizeDesc.
    bool& ascending = sortAscending_[ColumnPosition(column)];
    int order = orders[ColumnPosition(column)][ascending ? 0 : 1];
    ascending = !ascending;
    {
        // The rows move: the window shows none of them until the sort is over.
        ListLock lock(mutex_);
        sorting_ = true;
        // An exception from the sort ends here, so sorting_ is reset and the grid's busy state
        // released below.
        try {
            records_->Sort(order);
        } catch (const std::exception& e) {
            Ui().Messages->ErrorText(std::string("ThdlFileList.SortByColumn: ") + e.what());
        }
        // Cleared after a failed sort as well, since the cached kinds follow the old order.
        kinds_.clear();
        sorting_ = false;
    }
    if (grid_) {
        grid_->Repaint();
        grid_->SetBusy(false);
    }
    mv->SetStatus(0, "");
}

// Cuts one character from a folder, relying on FolderText to end in "/": "/home/x/" gives
// "/home/x", while "/" stays whole.
std::string ResultList::RecordPath(int64_t index) const {
    FoundRecord r;
    if (!GetRecord(index, r)) return {};
    std::string folder = skr::FolderText(r, Paths());
    if (r.Kind == kRecFolder)
        return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    return IsFileKind(r.Kind) ? folder + Paths().Name(r) : std::string();
}

// Row 0, the header, becomes index -1, which GetRecord refuses. Deleted and text-line rows match
// neither branch, so nothing opens.
void ResultList::OpenRow(int64_t row) {
    FoundRecord r;
    if (!GetRecord(row - 1, r)) return;
    std::string folder = skr::FolderText(r, Paths());
    if (r.Kind == kRecFolder)
        ShowInFileManager(folder);
    else if (IsFileKind(r.Kind))
        OpenWithShell(folder + Paths().Name(r), folder);
}

void ResultList::ShowRowInFileManager(int64_t row) {
    FoundRecord r;
    if (GetRecord(row - 1, r)) ShowInFileManager(skr::FolderText(r, Paths()));
}

void ResultList::ShowRowProperties(int64_t row) {
    FoundRecord r;
    if (!GetRecord(row - 1, r)) return;
    std::string folder = skr::FolderText(r, Paths());
    std::string name = Paths().Name(r);
    std::string path = folder + name;
    // Without a name the path is the folder alone; its last "/" is dropped, except for the root.
    if (name.empty() && path.size() > 1 && path.back() == '/') path.pop_back();
    ShowItemProperties(path);
}

void ResultList::RenameRow(int64_t row) {
    FoundRecord r;
    if (!GetRecord(row - 1, r)) return;
    // A record cut without its whole path is never acted on.
    if ((r.Kind != kRecFile && r.Kind != kRecFolder) || !Paths().Whole(r)) {
        Ui().Messages->ErrorMsg(Msg::CannotRename);
        return;
    }
    // The dialog works on a copy and changes the disk only. The list's record follows afterwards,
    // and only if the rename was made, so closing the dialog without one leaves the row as it was.
    RenameFile dlg(r, Paths());
    FileDialogs().RunRename(dlg);
    if (dlg.Succeeded()) ApplyRename(row - 1, dlg.NewName());
}

void ResultList::ApplyRename(int64_t index, const std::string& newName) {
    FoundRecord r;
    if (!GetRecord(index, r)) return;
    // A text that does not fit its slot is kept whole beside the list.
    if (r.Attributes & kAttrFolder)
        records_->Paths().SetTexts(r, WithTrailingSlash(newName), {});
    else
        records_->Paths().SetTexts(r, Paths().Folder(r), newName);
    // r is a copy; the list has the new texts only after this write.
    PutRecord(index, r);
    if (grid_) grid_->Repaint();
}

void ResultList::CopySelected(bool copy) {
    if (SelectedCount() == 0) {
        Ui().Messages->ErrorMsg(Msg::SelectAFile);
        return;
    }
    CopyFiles dlg(*this, copy);
    FileDialogs().RunCopy(dlg);
    if (grid_) grid_->Repaint();
}

void ResultList::DeleteSelected() {
    if (SelectedCount() == 0) {
        Ui().Messages->ErrorMsg(Msg::SelectAFile);
        return;
    }
    DeleteFiles dlg(*this);
    FileDialogs().RunDelete(dlg);
    // The dialog object decides whether the selection goes. The label needs its own call, as
    // ClearSelection tells only the grid.
    if (dlg.ClearSelectionOnClose()) {
        ClearSelection();
        SelectedLabel();
    }
    // Reads the totals after the dialog has closed, so they cover what that run reported, and adds
    // them to those of earlier runs.
    AddDeleted(dlg.TotalCount(), dlg.TotalSize());
    ShowDeletedTotals();
    if (grid_) grid_->Repaint();
}

void ResultList::ReplaceSelected(ShareMethod method) {
    if (listKind_ != ListKind::Duplicates) return;
    if (SelectedCount() == 0) {
        Ui().Messages->ErrorMsg(Msg::SelectAFile);
        return;
    }
    DuplicateReplacement run(*this, method);
    // The plan is made from the selection before the dialog opens.
    run.PlanSelected();
    FileDialogs().RunReplace(run);
    if (grid_) grid_->Repaint();
}

bool ResultList::SearchIdentity(int64_t index, FileIdentityRecord& out) const {
    // Identities are matched to records by position alone. If the two counts differ, an index may
    // point at another file's identity, so none is given.
    if (!identities_ || identities_->Count() != RecordCount() || index < 0) return false;
    const uint8_t* p = identities_->Get(index);
    if (!p) return false;
    std::memcpy(&out, p, sizeof out);
    return true;
}

void ResultList::UpdateIdentity(int64_t index, const FileIdentityRecord& id) {
    ListLock lock(mutex_);
    // old serves only as a test: an identity is replaced where one exists, never added.
    FileIdentityRecord old;
    if (SearchIdentity(index, old)) identities_->Put(&id, index);
}

void ResultList::MarkShared(int64_t index, ShareMethod method) {
    // A later mark on the same row replaces the earlier one; AttributesText shows it through
    // SharedOf.
    ListLock lock(mutex_);
    shared_[index] = method;
}

std::optional<ShareMethod> ResultList::SharedOf(int64_t index) const {
    ListLock lock(mutex_);
    auto it = shared_.find(index);
    if (it == shared_.end()) return std::nullopt;
    return it->second;
}

void ResultList::MoreSelections() {
    Selections dlg(*this);
    dlg.Prepare();
    FileDialogs().RunSelections(dlg);
}

// Only adds to the sums; the labels change when ShowDeletedTotals is called.
void ResultList::AddDeleted(int64_t count, int64_t size) {
    deletedCount_ += count;
    deletedSize_ += size;
}

void ResultList::ShowDeletedTotals() {
    Ui().Main->SetDeletedLabel(CountText(deletedCount_));
    Ui().Main->SetDeletedSizeLabel(skr::SizeText(deletedSize_));
}

} // namespace skr

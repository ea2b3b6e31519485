// The result list as the "Found Files" page shows it: the records of the last search with their
// cell texts, row colours, selectability and the row selection (one bit per record, kept here
// and not in the widget, so that selecting over millions of rows costs one pass).
#pragma once

#include "engine/SearchRecords.h"
#include "engine/TVLM.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skr {

class FoundList {
public:
    // `records` is not owned; `listKind` is the kind of the search that made the list.
    FoundList(TVLM* records, int listKind);

    int ListKind() const { return kind_; }
    TVLM* Records() const { return records_; }
    int64_t Count() const { return records_ ? records_->Count() : 0; }

    // Record i; false when there is none. `line` receives a text-line record's text.
    bool Record(int64_t i, TFoundRec& out, std::string* line = nullptr) const;
    // The text of column 0..4 (File, Folder, Size, Modified, Attrib.) of record i.
    std::string CellText(int64_t i, int column) const;
    // The background of record i as 0x00BBGGRR, or -1 for the grid's default.
    int64_t RowColour(int64_t i) const;
    // Files, folders and files inside archives can be selected; text lines and deleted rows not.
    bool CanSelect(int64_t i) const;

    bool IsSelected(int64_t i) const {
        return i >= 0 && static_cast<size_t>(i) < selected_.size() && selected_[i];
    }
    void SetSelected(int64_t i, bool on);
    // Selects every selectable record from `first` to `last` (either order).
    void SelectRange(int64_t first, int64_t last);
    void ClearSelection();
    void SelectAll();
    int64_t SelectedCount() const { return selectedCount_; }
    std::vector<int64_t> SelectedIndexes() const;

    // Whether sizes are shown in the short form.
    bool ShortSizes = true;
    uint32_t GroupColour1 = 0, GroupColour2 = 0;

private:
    // Reads record i into the one-record cache.
    bool Load(int64_t i) const;
    TVLM* records_;
    int kind_;
    std::vector<uint8_t> selected_;
    int64_t selectedCount_ = 0;
    mutable int64_t cached_ = -1;
    mutable TFoundRec rec_{};
    mutable std::string line_;
};

} // namespace skr

/*
 * Answers questions about single rows of a search result: cell text, colour, selectability. They
 * all go through Load, which copies one record out of the TVLM into a cache, so several questions
 * in a row about the same index copy it once. The selection is kept apart from the records, as one
 * byte per record sized at construction, with a running count that SetSelected and ClearSelection
 * keep in step.
 */
#include "ui/FoundList.h"

#include "engine/TextSlots.h"
#include "results/CellTexts.h"

#include <algorithm>
#include <cstring>

namespace skr {

FoundList::FoundList(TVLM* records, int listKind)
    : records_(records), kind_(listKind), selected_(records ? records->Count() : 0, 0) {}

bool FoundList::Load(int64_t i) const {
    if (i == cached_) return true;
    if (!records_ || i < 0 || i >= records_->Count()) return false;
    const uint8_t* p = records_->Get(i);
    if (!p) return false;
    std::memcpy(&rec_, p, sizeof rec_);
    line_.clear();
    if (records_->RecordSize() >= kTextFoundRecSize) {
        TTextFoundRec t;
        std::memcpy(&t, p, sizeof t);
        line_ = GetShortString(t.Line, sizeof t.Line);
    }
    // Set only after the copies are done, so a failed fetch leaves the previous record still
    // paired with its own index.
    cached_ = i;
    return true;
}

bool FoundList::Record(int64_t i, TFoundRec& out, std::string* line) const {
    if (!Load(i)) return false;
    out = rec_;
    if (line) *line = line_;
    return true;
}

std::string FoundList::CellText(int64_t i, int column) const {
    if (!Load(i)) return {};
    if (rec_.Kind == kRecTextLine) return column == 0 ? line_ : std::string();
    switch (column) {
    case 0:
        return NameText(rec_);
    case 1:
        return FolderText(rec_);
    case 2:
        return SizeCellText(rec_, ShortSizes);
    case 3:
        return ModifiedText(rec_.Modified);
    case 4:
        return AttributesText(rec_.Attributes);
    }
    return {};
}

int64_t FoundList::RowColour(int64_t i) const {
    if (!Load(i)) return -1;
    if (rec_.Kind == kRecDeleted) return 0x00C0C0C0;
    // Neighbouring groups alternate by parity: group 4 gets GroupColour1 and group 5 GroupColour2.
    // Deleted rows were answered above and stay grey in a list of this kind too.
    if (kind_ == 2) return (rec_.Group % 2 == 0) ? GroupColour1 : GroupColour2;
    return -1;
}

bool FoundList::CanSelect(int64_t i) const {
    if (!Load(i)) return false;
    return rec_.Kind == kRecFile || rec_.Kind == kRecFolder || rec_.Kind == kRecArchived;
}

void FoundList::SetSelected(int64_t i, bool on) {
    if (i < 0 || static_cast<size_t>(i) >= selected_.size()) return;
    if (on && !CanSelect(i)) return;
    // Without this return, selecting a selected row again would add to selectedCount_ twice.
    if (selected_[i] == on) return;
    selected_[i] = on;
    selectedCount_ += on ? 1 : -1;
}

void FoundList::SelectRange(int64_t first, int64_t last) {
    if (first > last) std::swap(first, last);
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < Count(); ++i)
        SetSelected(i, true);
}

void FoundList::ClearSelection() {
    std::fill(selected_.begin(), selected_.end(), 0);
    selectedCount_ = 0;
}

void FoundList::SelectAll() {
    // An empty list passes (0, -1), which SelectRange swaps to (-1, 0) and clamps to start at 0;
    // the loop ends at once because 0 is not below Count().
    SelectRange(0, Count() - 1);
}

std::vector<int64_t> FoundList::SelectedIndexes() const {
    std::vector<int64_t> out;
    out.reserve(static_cast<size_t>(selectedCount_));
    for (size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i]) out.push_back(static_cast<int64_t>(i));
    return out;
}

} // namespace skr

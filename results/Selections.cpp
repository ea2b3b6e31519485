/*
 * Runs a wildcard selection pass over the result list on the caller's thread, handling user
 * interface events as it goes. A click or Escape that arrives during those events finds running_
 * set and only raises the stop flag, which the loop looks at on each row. However the pass ends, a
 * guard object puts the view back and reports the count.
 */
#include "results/Selections.h"

#include "base/FileSystem.h"
#include "base/MatchMask.h"
#include "base/NumberTexts.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "results/ResultList.h"

namespace skr {

namespace {} // namespace

bool WildcardMatch(const std::string& pattern, const std::string& text) {
    return WildMatch(UpperCodepoints(pattern), UpperCodepoints(text));
}

Selections::Selections(ResultList& list) : list_(list), view_(&NoDialogView()) {}

void Selections::Prepare() {
    IResultGrid* grid = list_.Grid();
    int64_t row = grid ? grid->CurrentRow() : 0;
    // Without a usable current row both fields keep their former texts.
    if (row < 1 || row > list_.RecordCount()) return;
    std::string name = list_.NameText(row - 1);
    FileField = name == "*Folder*" ? std::string() : name;
    PathField = list_.FolderText(row - 1);
}

void Selections::SelectClick() {
    if (running_) {
        RequestStop();
        return;
    }
    Pass();
}

bool Selections::Escape() {
    if (running_) {
        RequestStop();
        return false;
    }
    return true;
}

void Selections::Pass() {
    FileField = TrimBlanks(FileField);
    PathField = TrimBlanks(PathField);
    if (FileField.empty() && PathField.empty()) {
        Ui().Messages->ErrorMsg(Msg::EnterFileOrFolderName);
        view_->FocusInput();
        return;
    }
    const bool useFile = !FileField.empty(), usePath = !PathField.empty();
    const std::u32string filePattern = UpperCodepoints(FileField);
    const std::u32string pathPattern = UpperCodepoints(PathField);

    view_->SetBusy(true);
    running_ = true;
    stopRequested_ = false;
    view_->SetStatus("Selecting entries...");
    // Declared after running_ is set, so its destructor undoes the busy state on every way out of
    // the loop, an exception included.
    struct End {
        Selections& s;
        ~End() {
            s.running_ = false;
            std::string n = CountText(s.list_.SelectedCount());
            s.view_->SetDoneCount(s.list_.SelectedCount());
            Ui().Main->SetSelectedLabel(n);
            s.view_->SetProgress(0);
            s.view_->SetStatus("");
            s.view_->SetBusy(false);
            if (s.list_.Grid()) {
                s.list_.Grid()->SelectionChanged();
                s.list_.Grid()->Repaint();
            }
        }
    } end{*this};

    if (!KeepSelection) list_.ClearSelection();
    // i is a 1-based grid row, so the bound is one past the last: 5 records give rows 1 to 5. The
    // larger divisor also keeps the progress below 100 until the end.
    const int64_t rows = list_.RecordCount() + 1;
    const int64_t step = rows < 10001 ? 500 : 1000;
    for (int64_t i = 1; i < rows; ++i) {
        if (i % 100 == 0) Ui().Events->ProcessPendingEvents();
        if (stopRequested_) break;
        if (i % step == 0) {
            view_->SetProgress(static_cast<int>(i * 100 / rows));
            view_->SetDoneCount(list_.SelectedCount());
            Ui().Events->ProcessPendingEvents();
        }
        uint8_t kind = list_.KindOf(i - 1);
        // Other kinds are passed over before the costlier steps of fetching the record and
        // building its texts.
        if (kind != kRecFile && kind != kRecArchived) continue;
        FoundRecord r;
        // A record that cannot be fetched ends the pass; the rows selected so far stay selected.
        if (!list_.GetRecord(i - 1, r)) break;
        bool match = true;
        // The folder is compared with its trailing slash, so "/data/a" does not match "/data/a/"
        // but "/data/a*" does.
        if (usePath)
            match =
                WildMatch(pathPattern, UpperCodepoints(WithTrailingSlash(list_.Paths().Folder(r))));
        if (match && useFile)
            match = WildMatch(filePattern, UpperCodepoints(list_.Paths().Name(r)));
        if (match) list_.Select(i - 1, true);
    }
}

} // namespace skr

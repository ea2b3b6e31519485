// The "Selections" dialog's core: selects result rows whose file name, folder or both match
// wildcard patterns ("*" any run, "?" one character, without regard to case), adding to the
// current selection or replacing it.
#pragma once

#include "results/FileDialogs.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace skr {

class ResultList;

// The whole text matches the whole pattern, both upper-cased.
bool WildcardMatch(const std::string& pattern, const std::string& text);

class Selections {
public:
    explicit Selections(ResultList& list);
    void SetView(IDialogView* view) { view_ = view ? view : &NoDialogView(); }

    // The fields take the File and Folder texts of the current row (the file field stays
    // empty for a folder row).
    void Prepare();

    std::string FileField; // "Filename:"
    std::string PathField; // "Directory:"
    bool KeepSelection = true;

    // The "&Select" button: starts a selection pass, or asks a running one to stop.
    void SelectClick();
    void RequestStop() { stopRequested_ = true; }
    // Escape: stops a running pass; true when the dialog is to close (no pass running).
    bool Escape();
    bool Running() const { return running_; }

private:
    void Pass();

    ResultList& list_;
    IDialogView* view_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace skr

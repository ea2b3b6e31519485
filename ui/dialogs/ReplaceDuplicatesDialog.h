// "Replace with Hard Links" and "Replace with Clones": the window around the replacement of
// duplicates (DuplicateReplacement): which file of each group is kept and which files are
// replaced, what that means for the files' owner, permissions and times, the space to gain;
// then "&Replace" with "Stop", the counters and the list of skipped files with their reasons.
#pragma once

#include "results/DuplicateReplacement.h"
#include "ui/dialogs/RunDialog.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace skr {

class ReplaceDuplicatesDialog : public RunDialog {
    Q_OBJECT
public:
    ReplaceDuplicatesDialog(QWidget* parent, DuplicateReplacement& run);
    ~ReplaceDuplicatesDialog() override;
    void SetBusy(bool busy) override;
    void ReplaceClick();
    // "Cancel" before the run, "Stop" during it, "Close" after it.
    void CancelClick();

private:
    // The run's view: the dialog frame's operations, and the counters and skips here.
    struct View : IReplaceView {
        ReplaceDuplicatesDialog& d;
        explicit View(ReplaceDuplicatesDialog& dialog) : d(dialog) {}
        void SetBusy(bool busy) override { d.SetBusy(busy); }
        void SetStatus(const std::string& text) override { d.SetStatus(text); }
        void SetProgress(int percent) override { d.SetProgress(percent); }
        void SetCounters(int64_t replaced, int64_t gained, int64_t skipped) override;
        void AddSkipped(const std::string& path, const std::string& reason) override;
    };
    void FillPlan();
    // What the run did, in the window's language (the core's summary is English).
    QString SummaryText() const;

    DuplicateReplacement& run_;
    View view_;
    QueuedReplaceView queuedView_; // what the run on the run thread talks to
    bool ran_ = false;
    QTreeWidget* plan_;
    QLabel *labelReplaced_, *labelGained_, *labelSkipped_;
    QListWidget* skipped_;
    QPushButton *btnReplace_, *btnCancel_;
};

} // namespace skr

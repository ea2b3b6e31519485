// The frame shared by the dialog windows around a core run (copy/move, delete, selections):
// a modal dialog whose status bar shows the entry being handled (panel 0) and a progress bar
// (panel 1), and which closes when the run says so. The run goes on the run thread, so the
// window answers meanwhile (its "Cancel" or "&STOP"); closing is refused while it goes.
#pragma once

#include "results/FileDialogs.h"
#include "ui/adapters/QueuedViews.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace skr {

class RunDialog : public QDialog, public IDialogView {
    Q_OBJECT
public:
    explicit RunDialog(QWidget* parent);
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;
    void CloseDialog() override;
    QString StatusText() const;
    int ProgressValue() const;
    // Escape and the window's close button: not while a run is going.
    void reject() override;

protected:
    // The dialog's own controls go here; the status bar sits below.
    QVBoxLayout* Body() const { return body_; }
    // The view to give the dialog's run: what the run shows reaches this window in order.
    IDialogView* RunView() { return &runView_; }
    // Runs `job` (the dialog's run) on the run thread; `cancel` is what the program asks of it
    // when it has to end. `ended` runs here once the run is over.
    void StartRun(std::function<void()> job, std::function<void()> cancel,
                  std::function<void()> ended = {});

public:
    bool RunGoing() const { return runGoing_; }

protected:
    // Whether the window may close now (the run is not busy).
    std::function<bool()> CanClose;
    void closeEvent(QCloseEvent* e) override;

private:
    QueuedDialogView runView_;
    bool runGoing_ = false;
    bool closeAsked_ = false; // the run finished its work while it was still going
    QVBoxLayout* body_;
    QLabel* status0_;
    QProgressBar* status1_;
};

} // namespace skr

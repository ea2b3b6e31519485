// The frame shared by the dialog windows around a core run (copy/move, delete, selections):
// a modal dialog whose status bar shows the entry being handled (panel 0) and a progress bar
// (panel 1), and which closes when the run says so. Closing is refused while the run is busy.
#pragma once

#include "results/FileDialogs.h"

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
    // Whether the window may close now (the run is not busy).
    std::function<bool()> CanClose;
    void closeEvent(QCloseEvent* e) override;

private:
    QVBoxLayout* body_;
    QLabel* status0_;
    QProgressBar* status1_;
};

} // namespace skr

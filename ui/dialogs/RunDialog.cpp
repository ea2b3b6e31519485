/*
 * Provides the common window for a core run: space for the dialog's controls above a status bar
 * with text and progress. StartRun sets runGoing_ and gives the job to the run thread; while the
 * flag is set, reject and closeEvent refuse to close. A CloseDialog call during that time is
 * remembered in closeAsked_ and carried out when the job has ended.
 */
#include "ui/dialogs/RunDialog.h"

#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace skr {

RunDialog::RunDialog(QWidget* parent) : QDialog(parent), runView_(this, this) {
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* inner = new QWidget(this);
    body_ = new QVBoxLayout(inner);
    body_->setContentsMargins(12, 10, 12, 8);
    outer->addWidget(inner, 1);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status0_ = new QLabel(status);
    status0_->setObjectName(QStringLiteral("status0"));
    status0_->setMinimumWidth(10);
    status->addWidget(status0_, 1);
    status1_ = new QProgressBar(status);
    status1_->setObjectName(QStringLiteral("status1"));
    status1_->setRange(0, 100);
    status1_->setTextVisible(false);
    status1_->setFixedWidth(120);
    status->addPermanentWidget(status1_);
    outer->addWidget(status);
}

void RunDialog::SetStatus(const std::string& text) {
    // 160 pixels are set aside for the progress bar and margins: a window 560 wide leaves 400 for
    // the text. The lower limit of 100 keeps a narrow window from giving a tiny or negative width.
    status0_->setText(
        fontMetrics().elidedText(UiText(text), Qt::ElideMiddle, std::max(100, width() - 160)));
}

void RunDialog::SetProgress(int percent) {
    status1_->setValue(std::clamp(percent, 0, 100));
}

void RunDialog::CloseDialog() {
    // The run has said so before it returned: the window closes once it is over.
    if (runGoing_) {
        closeAsked_ = true;
        return;
    }
    done(QDialog::Accepted);
}

void RunDialog::StartRun(std::function<void()> job, std::function<void()> cancel,
                         std::function<void()> ended) {
    runGoing_ = true;
    closeAsked_ = false;
    // runGoing_ has to be cleared first. Otherwise CloseDialog would just set closeAsked_ again
    // and the window would stay open.
    auto finish = [this, ended] {
        runGoing_ = false;
        if (ended) ended();
        if (closeAsked_) CloseDialog();
    };
    // `job` and `finish` are passed as copies because the branch below still calls them; `cancel`
    // is not needed there and can be moved.
    if (!RunThread::Instance().Start(job, this, finish, std::move(cancel))) {
        // Another run holds the thread (it cannot, while this modal window is up): run here.
        job();
        finish();
    }
}

QString RunDialog::StatusText() const {
    return status0_->text();
}

int RunDialog::ProgressValue() const {
    return status1_->value();
}

void RunDialog::closeEvent(QCloseEvent* e) {
    // An empty CanClose counts as permission, so a dialog that sets none is held open by runGoing_
    // alone.
    if (runGoing_ || (CanClose && !CanClose())) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void RunDialog::reject() {
    // Escape and the window's close button: not while a run is going.
    if (runGoing_ || (CanClose && !CanClose())) return;
    QDialog::reject();
}

} // namespace skr

/*
 * Shows the state of a running search and turns Stop, Escape and close requests into actions on
 * it. The constructor lays out the rows that suit the search kind, after which the Show and Set
 * methods update them and Refit() adapts the fixed height. Stopping goes from StopClick() through
 * the run thread to StopCurrentSearch(), which works on the current operation. The visibility of
 * the two buttons is the window's state: Stop shown means running, Main Window shown means the
 * result can be handed back. The window closes only after handedBack_ is set, and is then deleted.
 */
#include "ui/dialogs/ProgressWindow.h"

#include "base/NumberTexts.h"
#include "search/SearchOperation.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/RunThread.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <mutex>

namespace skr {

ProgressWindow::ProgressWindow(ListKind kind, bool showProgressOption, bool showFoundOption)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint),
      kind_(kind) {
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Seekraft"));
    // The window has no parent to own it, so an accepted close deletes it; pointers to it must not
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(12, 10, 12, 6);
    grid->setHorizontalSpacing(12);
    outer->addWidget(top);

    lInfo_ = new QLabel(top);
    lInfo_->setObjectName(QStringLiteral("lInfo"));
    QFont bold = lInfo_->font();
    bold.setBold(true);
    lInfo_->setFont(bold);
    lInfo_->hide();
    grid->addWidget(lInfo_, 0, 0, 1, 3);

    auto value = [&](const char* name) {
        auto* l = new QLabel(QStringLiteral("0"), top);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(120);
        return l;
    };
    int row = 1;
    capText_ = new QLabel(tr("Searching Text:"), top);
    lText_ = value("lText");
    // Holds a text rather than a counter, so the "0" set by the helper is removed.
    lText_->clear();
    capFoundText_ = new QLabel(tr("Found Text:"), top);
    lFoundText_ = value("lFoundText");
    capFoundFiles_ = new QLabel(tr("Found Files:"), top);
    lFoundFiles_ = value("lFoundFiles");
    auto* capDirs = new QLabel(tr("Searched Directories:"), top);
    lSearchedDir_ = value("lSearchedDir");
    // Without a text search the two text rows go and the counters move up into their places.
    if (kind == ListKind::Text) {
        grid->addWidget(capText_, row, 0);
        grid->addWidget(lText_, row++, 1);
        grid->addWidget(capFoundText_, row, 0);
        grid->addWidget(lFoundText_, row++, 1);
    } else {
        // These labels are children of `top` but in no layout, so they must be hidden or they
        // would be drawn over its corner. They still exist, so the Show methods can set them for
        // any search kind.
        capText_->hide(), lText_->hide(), capFoundText_->hide(), lFoundText_->hide();
    }
    // For a text search the rows 1 and 2 are taken and this is 3; otherwise it is 1. The buttons
    // thus start level with the first counter.
    int firstCounterRow = row;
    if (kind != ListKind::LargestFiles) {
        grid->addWidget(capFoundFiles_, row, 0);
        grid->addWidget(lFoundFiles_, row++, 1);
    } else {
        capFoundFiles_->hide(), lFoundFiles_->hide();
    }
    grid->addWidget(capDirs, row, 0);
    grid->addWidget(lSearchedDir_, row++, 1);

    btnStop_ = new QPushButton(tr("Stop"), top);
    btnStop_->setObjectName(QStringLiteral("btnStop"));
    btnCont_ = new QPushButton(tr("Main Window"), top);
    btnCont_->setObjectName(QStringLiteral("btnCont"));
    btnCont_->hide();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnStop_);
    buttons->addWidget(btnCont_);
    buttons->addStretch();
    grid->addLayout(buttons, firstCounterRow, 2, 3, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    connect(btnStop_, &QPushButton::clicked, this, &ProgressWindow::StopClick);
    connect(btnCont_, &QPushButton::clicked, this, &ProgressWindow::MainWindowClick);

    lShowProgress_ = new QLabel(tr("Option to show progress is disabled."), top);
    lShowProgress_->setObjectName(QStringLiteral("lShowProgress"));
    lShowProgress_->setVisible(!showProgressOption);
    grid->addWidget(lShowProgress_, row++, 0, 1, 3);
    ltCompare_ = new QLabel(top);
    ltCompare_->setObjectName(QStringLiteral("ltCompare"));
    ltCompare_->hide();
    grid->addWidget(ltCompare_, row++, 0, 1, 3);
    progressFile_ = new QProgressBar(top);
    progressFile_->setObjectName(QStringLiteral("progressFile"));
    progressFile_->setRange(0, 100);
    progressFile_->setTextVisible(false);
    progressFile_->hide();
    grid->addWidget(progressFile_, row++, 0, 1, 3);

    // Decided once here. When false, AddFoundRows() does nothing and filled_ stays 0.
    foundPanelShown_ = (kind == ListKind::Files || kind == ListKind::Text) && showFoundOption;
    foundPanel_ = new QWidget(this);
    auto* fp = new QVBoxLayout(foundPanel_);
    fp->setContentsMargins(8, 0, 8, 4);
    grid_ = new QTableWidget(0, kFoundColumns, foundPanel_);
    grid_->setObjectName(QStringLiteral("gridFound"));
    grid_->setHorizontalHeaderLabels({tr(" File"), tr(" Folder"), tr("Size")});
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setColumnWidth(kFoundFile, 170);
    grid_->setColumnWidth(kFoundFolder, 250);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setWordWrap(false);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ProgressWindow::SortGrid);
    fp->addWidget(grid_);
    foundPanel_->setFixedHeight(230);
    foundPanel_->setVisible(foundPanelShown_);
    outer->addWidget(foundPanel_);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);
    lState_ = new QLabel(status_);
    lState_->setObjectName(QStringLiteral("lState"));
    status_->addWidget(lState_, 1);
    progress_ = new QProgressBar(status_);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(150);
    lPercent_ = new QLabel(status_);
    lPercent_->setObjectName(QStringLiteral("lPercent"));
    lPercent_->setMinimumWidth(36);
    status_->addPermanentWidget(progress_);
    status_->addPermanentWidget(lPercent_);
    outer->addWidget(status_);

    // Fixed border: the window takes the size of its contents, less the panel when it is hidden.
    setFixedWidth(560);
    Refit();
}

void ProgressWindow::Refit() {
    // Applies pending layout changes now, so that the size hint already counts widgets just shown
    // or hidden. Call Refit() after each such change, as the user cannot resize the window.
    layout()->activate();
    setFixedHeight(layout()->sizeHint().height());
}

void ProgressWindow::ShowFound(uint64_t count) {
    lFoundFiles_->setText(Q(CountText(static_cast<int64_t>(count))));
    // Once set this stays set, even if a later count is 0.
    if (count > 0) somethingFound_ = true;
}
void ProgressWindow::ShowFoundText(uint64_t count) {
    lFoundText_->setText(Q(CountText(static_cast<int64_t>(count))));
}
void ProgressWindow::ShowSearchedDirs(uint64_t count) {
    lSearchedDir_->setText(Q(CountText(static_cast<int64_t>(count))));
}
void ProgressWindow::ShowProgress(int percent) {
    // Zero or less empties both the bar and the percentage; anything above 100 is capped, so 130
    // shows as "100%".
    if (percent > 0) {
        progress_->setValue(std::min(percent, 100));
        lPercent_->setText(QStringLiteral("%1%").arg(std::min(percent, 100)));
    } else {
        progress_->setValue(0);
        lPercent_->clear();
    }
}
void ProgressWindow::ShowState(const QString& text) {
    lState_->setText(text);
}
void ProgressWindow::ShowInfo(const QString& text) {
    lInfo_->setText(text);
    // isHidden() asks about the label itself, so this also works while the whole window is hidden.
    // The height is refitted only when the label first appears, not on each new text.
    if (lInfo_->isHidden()) {
        lInfo_->show();
        Refit();
    }
}
void ProgressWindow::ShowFileProgress(int position) {
    progressFile_->setValue(position);
}
void ProgressWindow::ShowCompareSize(const QString& text) {
    ltCompare_->setText(text);
}
void ProgressWindow::ShowSearchText(const QString& text) {
    lText_->setText(text);
}

void ProgressWindow::AddFoundRows(const std::vector<FoundRow>& rows) {
    if (!foundPanelShown_) return;
    for (const auto& r : rows) {
        // Rows beyond the limit are dropped: with 990 filled and 20 handed in, the first 10 are
        // added.
        if (filled_ >= kGridRows) break;
        int at = grid_->rowCount();
        grid_->insertRow(at);
        for (int c = 0; c < kFoundColumns; ++c) {
            auto* item = new QTableWidgetItem(r[c]);
            if (c == kFoundSize) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(at, c, item);
        }
        ++filled_;
    }
}

void ProgressWindow::SortGrid(int column) {
    // Only a full grid is sorted, and never by size.
    if (filled_ < kGridRows || column == kFoundSize) return;
    // The cells are compared as text, in ascending order on every click. No rows are appended to a
    // full grid, so the order stays intact.
    grid_->sortItems(column);
}

void ProgressWindow::SetStopVisible(bool on) {
    btnStop_->setVisible(on);
}
void ProgressWindow::SetMainWindowButtonVisible(bool on) {
    btnCont_->setVisible(on);
    if (on) btnCont_->setFocus();
}
void ProgressWindow::SetInfoVisible(bool on) {
    lInfo_->setVisible(on);
    Refit();
}
void ProgressWindow::SetCompareVisible(bool on) {
    ltCompare_->setVisible(on);
    Refit();
}
void ProgressWindow::SetFileProgressVisible(bool on) {
    progressFile_->setVisible(on);
    Refit();
}

bool ProgressWindow::Running() const {
    // True as well after Stop was clicked, because the button is then disabled but still shown,
    // until SetStopVisible(false). Hiding the window does not change the answer.
    return !btnStop_->isHidden();
}

void ProgressWindow::StopClick() {
    if (btnStop_->isHidden() || !btnStop_->isEnabled()) return;
    // Disabled before anything else, so a second click, Escape or close request cannot post
    // another stop.
    btnStop_->setEnabled(false);
    ShowInfo(tr("Please wait..."));
    ShowState(tr("Search stopped."));
    ShowProgress(0);
    // Without a current search only the display changes.
    SearchOperation* op = CurrentSearch();
    if (!op) return;
    // The run thread acts on it at its next step; the threads of a multi-threaded run are told
    // a moment later, after this click has been painted.
    if (op->MultiThreaded)
        QTimer::singleShot(100, this, [] { RunThread::Instance().Post(&StopCurrentSearch); });
    else
        RunThread::Instance().Post(&StopCurrentSearch);
}

void StopCurrentSearch() {
    // Looked up again rather than passed in, because the search may have ended between the click
    // and this call.
    SearchOperation* op = CurrentSearch();
    if (!op) return;
    if (!op->MultiThreaded && op->SingleThread) op->SingleThread->Stop();
    op->Stop();
}

void ProgressWindow::MainWindowClick() {
    // Guards calls made from code, which can arrive while the button is not shown.
    if (btnCont_->isHidden()) return;
    {
        // Not while a search thread hands over found files.
        std::lock_guard<std::mutex> lock(ProgressLock());
        // Called with the lock held, so the handler must not take ProgressLock() itself: a
        // std::mutex cannot be locked twice by one thread. The lock is released before the window
        // closes.
        if (OnMainWindow) OnMainWindow(kind_);
    }
    // Must be set before close(), or closeEvent() would refuse the request.
    handedBack_ = true;
    close();
}

// Closes like MainWindowClick(), but without calling OnMainWindow and whatever buttons are shown.
void ProgressWindow::Release() {
    handedBack_ = true;
    close();
}

void ProgressWindow::closeEvent(QCloseEvent* e) {
    if (handedBack_) {
        e->accept();
        return;
    }
    // A close request while the search runs acts as "Stop"; after it, as "Main Window".
    e->ignore();
    // While a stop is pending, Stop is shown but disabled; if Main Window is still hidden, the
    // request does nothing.
    if (!btnStop_->isHidden() && btnStop_->isEnabled())
        StopClick();
    else if (!btnCont_->isHidden())
        MainWindowClick();
}

void ProgressWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (!btnStop_->isHidden() && btnStop_->isEnabled())
            StopClick();
        else if (!btnCont_->isHidden())
            MainWindowClick();
        // Escape is consumed even when neither button could act on it; other keys go to the base
        // class.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ProgressWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // MinimizeToTray may be unset, so it is tested before it is called.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && MinimizeToTray &&
        MinimizeToTray()) {
        // Lives on as the tray icon.
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
}

} // namespace skr

// The progress window that takes the main window's place while a search runs: counters, the
// state in a status bar, the first 1,000 found files, "Stop" and, once the search is over,
// "Main Window". It is only ever touched on the user-interface thread; search threads reach
// it through ProgressView.
#pragma once

#include "records/ListKind.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QProgressBar;
class QTableWidget;
class QStatusBar;

namespace skr {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGridRows = 1000;
    // The columns of the found-files grid, and one of its rows.
    enum FoundColumn : int { kFoundFile = 0, kFoundFolder = 1, kFoundSize = 2, kFoundColumns = 3 };
    using FoundRow = std::array<QString, kFoundColumns>;

    // `kind` is the search kind; it decides which rows and the found-files panel are shown.
    ProgressWindow(ListKind kind, bool showProgressOption, bool showFoundOption);
    ListKind Kind() const { return kind_; }

    void ShowFound(uint64_t count);
    void ShowFoundText(uint64_t count);
    void ShowSearchedDirs(uint64_t count);
    void ShowProgress(int percent);
    void ShowState(const QString& text);
    void ShowInfo(const QString& text);
    void ShowFileProgress(int position);
    void ShowCompareSize(const QString& text);
    void ShowSearchText(const QString& text);
    // Appends found-file rows while fewer than 1,000 are filled.
    void AddFoundRows(const std::vector<FoundRow>& rows);
    void SetStopVisible(bool on);
    void SetMainWindowButtonVisible(bool on);
    void SetInfoVisible(bool on);
    void SetCompareVisible(bool on);
    void SetFileProgressVisible(bool on);

    // The search still runs: "Stop" is shown.
    bool Running() const;
    bool SomethingFound() const { return somethingFound_; }
    int64_t FilledRows() const { return filled_; }
    bool FoundPanelShown() const { return foundPanelShown_; }

    // "Stop": asks the current search to stop (only while the button is enabled).
    void StopClick();
    // "Main Window": hands back to the main window.
    void MainWindowClick();
    // Closes the window for good (the search has handed its result to the main window).
    void Release();

    // What "Main Window" does besides closing this window (the main window sets it).
    std::function<void(ListKind kind)> OnMainWindow;
    // Whether minimising hides the window into the tray.
    std::function<bool()> MinimizeToTray;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void SortGrid(int column);
    // The height of the contents shown now.
    void Refit();
    ListKind kind_;
    bool somethingFound_ = false;
    bool foundPanelShown_;
    int64_t filled_ = 0;
    bool handedBack_ = false;
    QLabel *lInfo_, *lFoundFiles_, *lSearchedDir_, *lText_, *lFoundText_, *lShowProgress_,
        *ltCompare_, *lState_, *lPercent_;
    QLabel *capFoundFiles_, *capText_, *capFoundText_;
    QPushButton *btnStop_, *btnCont_;
    QProgressBar *progress_, *progressFile_;
    QTableWidget* grid_;
    QWidget* foundPanel_;
    QStatusBar* status_;
};

// Stops the current search as "Stop" does: its single walk, then the operation. Runs on the run
// thread while the search runs there.
void StopCurrentSearch();

} // namespace skr

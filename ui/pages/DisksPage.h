// The "Disks Overview" page: the drive grid with its filters, sorting and free-space warning,
// auto-refresh, the drive actions, and the line that starts the largest-files search.
#pragma once

#include "disks/DriveList.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace skr {

class DisksPage : public QWidget {
    Q_OBJECT
public:
    explicit DisksPage(QWidget* parent = nullptr);

    // Showing the page: refresh, the timer by its box, the first drive into the folder box.
    void PageShown();
    // Rebuilds the drive list (from `sources`) and the grid.
    void RefreshDrives();
    // A click on a header cell: flips the direction and sorts by that column.
    void HeaderClicked(int column);
    // The drive of a grid row; null when none.
    const Drive* DriveAt(int row) const;
    // Whether the "Free" cell of a row is shown in red.
    bool FreeIsRed(int row) const;
    // "Find": the checks, then findLarge with the folder and the count.
    void FindClick();

    QTableWidget* gridDrives;
    QCheckBox *cbInternal, *cbRefresh, *cbIgnoreCD;
    QPushButton *btnRefresh, *btnHelp, *btnFindLarge, *btnBrowse;
    QSpinBox* spinLarge;
    QLineEdit* edLarge;
    QTimer* timerRefreshDiskOverview;
    DriveSources sources;
    // Starts the largest-files search.
    std::function<void(const std::string& folder, int count)> findLarge;
    std::function<void()> help;
    // The columns of the drive grid. The first two are hidden: the capacity and the free bytes
    // as numbers.
    enum Column : int {
        kColTotalBytes = 0,
        kColFreeBytes = 1,
        kColDrive = 2,
        kColType = 3,
        kColCapacity = 4,
        kColFree = 5,
        kColFileSystem = 6,
        kColLabel = 7,
        kColSerial = 8,
        kColumnCount = 9
    };

private:
    void Fill();
    void ContextMenu(const QPoint& p);
    void BoldChecks();
    std::vector<Drive> shown_;
    bool ascending_ = false;
    int sortColumn_ = -1;
};

// "System Information": the system's name and folders, with "Open" and "Empty".
class SysInfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit SysInfoPanel(QWidget* parent = nullptr);
    ~SysInfoPanel() override;
    // The rows of the panel: the system's name, then its folders.
    enum RowIndex : int {
        kRowSystem = 0,
        kRowKernelFolder = 1,
        kRowSystemFolder = 2,
        kRowCache = 3, // the two rows with "Empty" and the folder's size
        kRowTemp = 4,
        kRowCount = 5
    };
    // Fills the rows; the folder sizes are counted on a thread of their own.
    void FillSystemPanel();
    // "Empty" of the cache row (kRowCache) or the temp folder row (kRowTemp).
    void EmptyClick(int row);
    // A further row of plain information below the five.
    void AddInfoRow(const QString& caption, const QString& value);

    struct Row {
        QWidget* Value;
        QPushButton* Open;
        QPushButton* Empty;
        std::string Folder;
    };
    Row Rows[kRowCount];
    // The folders of the cache and temp rows; empty when the system names none.
    std::string CacheFolderPath, TempFolderPath;

private:
    void SetRow(int i, const std::string& folder, int64_t size, bool withSize);
    void StopCounter();
    class QThread* counter_ = nullptr;
    // Ends a count still running (closing the window must not wait for a large folder).
    std::shared_ptr<std::atomic<bool>> stopCount_;
};

} // namespace skr

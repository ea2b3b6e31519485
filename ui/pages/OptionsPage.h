// The Options page: "General" (the option check boxes), "Archives" (search inside archives and
// the matrix of archive types and functions) and "Exclusions" (excluded folders and the masks
// left out of text searches). Every click writes its field of the process-wide options record
// at once; the record is stored at shut-down.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace skr {

class FolderGrid;
class MaskGrid;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    explicit OptionsPage(QWidget* parent = nullptr);

    // Shows the process-wide record.
    void ShowRecord();
    // "Restore ALL previous settings": the record as last stored (the defaults when none).
    void RestoreAll();
    // Clicks a matrix cell (ArchiveFunction, ArchiveKind) as the user would.
    void ClickMatrix(int function, int type);
    // Whether a matrix row (type) or column (function) shows its caption struck out.
    bool TypeStruck(int type) const;
    bool FunctionStruck(int function) const;

    QTabWidget* tabs;
    QCheckBox* cbArchives;
    QTableWidget* gridOpt;
    FolderGrid* gridExcl;
    MaskGrid* exclFilesOpt;
    QPushButton *btnRestoreAll, *btnExclAdd, *btnExclRemove, *btnExclDefaults, *btnMaskRemove,
        *btnMaskDefaults;
    // The check boxes of "General", by their field.
    QCheckBox *cbProgress, *cbHidden, *cbSystem, *cbZero, *cbFolders, *cbTray, *cbThreads,
        *cbFoundInProgress;

    // Called when the tray option changes.
    std::function<void()> trayChanged;

private:
    void GeneralClicked();
    void MatrixChanged();
    void ShowMatrix();
    void BoldChecks();
    bool showing_ = false;
};

} // namespace skr

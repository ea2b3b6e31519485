// The folder picker "Directories": a drive box and a tree of folders with check boxes. The
// tree reads a folder only when it is expanded (and on a thread of its own), so that opening
// it on a large disk is instant.
#pragma once

#include <QDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QSortFilterProxyModel>

class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;

namespace skr {

// The folders of the file system with a check box in the name column.
class CheckedFolderModel : public QFileSystemModel {
    Q_OBJECT
public:
    explicit CheckedFolderModel(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& ix) const override;
    QVariant data(const QModelIndex& ix, int role) const override;
    bool setData(const QModelIndex& ix, const QVariant& value, int role) override;
    // The ticked folders, in the order they were ticked.
    QStringList Checked() const { return order_; }
    void SetChecked(const QString& path, bool on);

private:
    QSet<QString> checked_;
    QStringList order_;
};

// Shows one drive: of the folders beside the drive's root, only the root itself.
class OneDriveFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetRoot(const QString& root);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    QString root_;
};

class FolderPicker : public QDialog {
    Q_OBJECT
public:
    explicit FolderPicker(QWidget* owner);

    // The dialog modally, centred on its owner: the ticked folders on "OK", nothing on
    // "Cancel".
    static QStringList PickFolders(QWidget* owner);

    QComboBox* Drives() const { return drives_; }
    QTreeView* Tree() const { return tree_; }
    CheckedFolderModel* Model() const { return model_; }
    // Switches the tree to a drive of the box (only drives whose volume could be read).
    void ChooseDrive(int index);
    // The folder typed into the path box: shown in the tree and ticked. False (and a message)
    // when it is no folder.
    bool TickTyped();
    QLineEdit* PathBox() const { return path_; }
    QStringList Result() const;

protected:
    // Enter in the path box ticks the folder; it does not close the dialog.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QComboBox* drives_;
    QLineEdit* path_;
    QLabel* ticked_;
    QString pending_; // a typed folder to show once its parents are read
    void ShowTicked();
    void Reveal(const QString& path);
    QTreeView* tree_;
    CheckedFolderModel* model_;
    OneDriveFilter* filter_;
};

} // namespace skr

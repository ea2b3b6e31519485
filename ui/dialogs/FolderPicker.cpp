/*
 * Lets the user tick folders in a tree, one drive at a time, or type a folder to tick it.
 * CheckedFolderModel adds check boxes to the file system model and stores ticks by path;
 * OneDriveFilter narrows the tree to the chosen drive. ChooseDrive points both at a drive, and
 * TickTyped switches drive when needed, ticks the folder and has Reveal scroll to it. Folders load
 * in the background, so Reveal is repeated from directoryLoaded until the folder shows.
 */
#include "ui/dialogs/FolderPicker.h"

#include "disks/DriveList.h"
#include "frontend/CoreUi.h"
#include "ui/adapters/QtCoreUi.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace skr {

CheckedFolderModel::CheckedFolderModel(QObject* parent) : QFileSystemModel(parent) {
    // Folders only, hidden ones too; links are shown but are entries of their own.
    setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
    setReadOnly(true);
    // No icons from the desktop's icon provider: looking up file types would read files.
    setOption(QFileSystemModel::DontUseCustomDirectoryIcons, true);
    // Without watching, changes made on disk while the dialog is open are not followed.
    setOption(QFileSystemModel::DontWatchForChanges, true);
}

Qt::ItemFlags CheckedFolderModel::flags(const QModelIndex& ix) const {
    Qt::ItemFlags f = QFileSystemModel::flags(ix);
    if (ix.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

// The state is looked up by path, so ticks outlast a change of drive. A folder below a ticked one
// shows only its own state.
QVariant CheckedFolderModel::data(const QModelIndex& ix, int role) const {
    if (role == Qt::CheckStateRole && ix.column() == 0)
        return checked_.contains(filePath(ix)) ? Qt::Checked : Qt::Unchecked;
    return QFileSystemModel::data(ix, role);
}

bool CheckedFolderModel::setData(const QModelIndex& ix, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || ix.column() != 0)
        return QFileSystemModel::setData(ix, value, role);
    SetChecked(filePath(ix), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(ix, ix, {Qt::CheckStateRole});
    return true;
}

// checked_ answers the lookups and order_ keeps the sequence of ticking; both must change
// together. Ticking twice adds nothing. No signal is sent here, so callers emit dataChanged
// themselves.
void CheckedFolderModel::SetChecked(const QString& path, bool on) {
    if (on && !checked_.contains(path)) {
        checked_.insert(path);
        order_ << path;
    } else if (!on && checked_.remove(path)) {
        order_.removeAll(path);
    }
}

void OneDriveFilter::SetRoot(const QString& root) {
    // Cleaning removes a trailing slash, which the prefix comparison in filterAcceptsRow relies
    // on.
    root_ = QDir::cleanPath(root);
    invalidateFilter();
}

// With the root /mnt/usb, the rows /mnt, /mnt/usb and /mnt/usb/a pass, while /home and /mnt/other
// do not. /mnt has to pass because a rejected parent hides everything below it.
bool OneDriveFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    auto* m = static_cast<QFileSystemModel*>(sourceModel());
    QString path = m->filePath(m->index(row, 0, parent));
    // The added slash keeps /mnt/usb2 from counting as below /mnt/usb. The root "/" needs its own
    // case, since "//" would match no path.
    auto below = [](const QString& outer, const QString& p) {
        return outer == QLatin1String("/") ? p.size() > 1 : p.startsWith(outer + '/');
    };
    // The drive's root, what lies below it and the folders leading to it; not its siblings.
    return path == root_ || below(root_, path) || below(path, root_);
}

FolderPicker::FolderPicker(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("selDir"));
    setWindowTitle(tr("Directories"));
    setSizeGripEnabled(true);
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Drive:"), this));
    drives_ = new QComboBox(this);
    drives_->setObjectName(QStringLiteral("cbDrives"));
    row->addWidget(drives_, 1);
    box->addLayout(row);

    model_ = new CheckedFolderModel(this);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("tvDirs"));
    filter_ = new OneDriveFilter(this);
    filter_->setSourceModel(model_);
    filter_->setRecursiveFilteringEnabled(false);
    tree_->setModel(filter_);
    tree_->setUniformRowHeights(true);
    tree_->setHeaderHidden(true);
    for (int c = 1; c < model_->columnCount(); ++c) tree_->hideColumn(c);
    box->addWidget(tree_, 1);
    auto* typed = new QHBoxLayout;
    typed->addWidget(new QLabel(tr("Folder:"), this));
    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("edPath"));
    path_->setPlaceholderText(tr("Type a folder and press Enter to tick it"));
    typed->addWidget(path_, 1);
    auto* tick = new QPushButton(tr("Tick"), this);
    tick->setObjectName(QStringLiteral("btnTick"));
    // Push buttons in a dialog are auto-default; this keeps Tick from becoming the button that
    // Enter presses.
    tick->setAutoDefault(false);
    typed->addWidget(tick);
    box->addLayout(typed);
    ticked_ = new QLabel(this);
    ticked_->setObjectName(QStringLiteral("lTicked"));
    // Folder names may contain characters that look like markup; plain text shows them unchanged.
    ticked_->setTextFormat(Qt::PlainText);
    ticked_->setWordWrap(true);
    box->addWidget(ticked_);
    ShowTicked();
    connect(path_, &QLineEdit::returnPressed, this, &FolderPicker::TickTyped);
    connect(model_, &QAbstractItemModel::dataChanged, this, &FolderPicker::ShowTicked);
    // A typed folder is shown once the folders leading to it have been read.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString&) {
        if (!pending_.isEmpty()) Reveal(pending_);
    });
    connect(tick, &QPushButton::clicked, this, &FolderPicker::TickTyped);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);

    // The drives of the drive list; only those whose volume could be read can be chosen.
    const DriveList& list = GlobalDriveList();
    for (int i = 0; i < list.Count(); ++i) {
        const Drive& d = list[i];
        QString text = Q(d.Name);
        if (!d.VolumeLabel.empty()) text += QStringLiteral("  [%1]").arg(Q(d.VolumeLabel));
        // A drive that cannot be chosen stays in the list with an empty path, which ChooseDrive
        // and TickTyped both pass over.
        drives_->addItem(text, d.VolumeInfoOK && !d.Root.empty() ? Q(d.Root) : QString());
    }
    if (drives_->count() == 0) drives_->addItem(QStringLiteral("/"), QStringLiteral("/"));
    connect(drives_, &QComboBox::activated, this, &FolderPicker::ChooseDrive);
    int root = drives_->findData(QStringLiteral("/"));
    drives_->setCurrentIndex(root >= 0 ? root : 0);
    // Called directly because activated is emitted only for a choice by the user, not by
    // setCurrentIndex.
    ChooseDrive(drives_->currentIndex());

    resize(440, 480);
    if (owner) move(owner->window()->geometry().center() - rect().center());
}

void FolderPicker::ChooseDrive(int index) {
    QString root = drives_->itemData(index).toString();
    if (root.isEmpty()) return; // a volume that could not be read
    // Only the root is read now; each folder is read when it is expanded.
    QString path = QDir::cleanPath(root);
    model_->setRootPath(path);
    // Must come before mapFromSource: under the previous root the new drive's row could be
    // filtered out and would map to an invalid index.
    filter_->SetRoot(path);
    // The drive's root is the one top row, so that the whole drive can be ticked too.
    QModelIndex r = filter_->mapFromSource(model_->index(path));
    tree_->setRootIndex(r.parent());
    tree_->expand(r);
    tree_->setCurrentIndex(r);
}

// Returns true only when a folder was ticked. It never unticks: typing a folder that is already
// ticked just shows it again.
bool FolderPicker::TickTyped() {
    QString typed = path_->text().trimmed();
    if (typed.isEmpty()) return false;
    QFileInfo fi(typed);
    if (!fi.isDir()) {
        Ui().Messages->ErrorMsg(Msg::FolderNotAccessible);
        return false;
    }
    // Makes the path absolute and removes "..", doubled and trailing slashes, so that it matches
    // the paths the model uses as keys: /home/a/../b/ becomes /home/b.
    QString path = QDir::cleanPath(fi.absoluteFilePath());
    // The drive holding the folder, so that the tree shows it.
    int best = -1;
    qsizetype bestLen = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        QString root = QDir::cleanPath(drives_->itemData(i).toString());
        if (root.isEmpty()) continue;
        bool holds = root == QLatin1String("/") || path == root || path.startsWith(root + '/');
        // The longest matching root wins: for /mnt/usb/x both "/" (length 1) and /mnt/usb (length
        // 8) match, and the second is taken.
        if (holds && root.size() > bestLen) {
            best = i;
            bestLen = root.size();
        }
    }
    if (best >= 0 && best != drives_->currentIndex()) {
        drives_->setCurrentIndex(best);
        ChooseDrive(best);
    }
    model_->SetChecked(path, true);
    QModelIndex src = model_->index(path);
    // SetChecked is silent, so this signal redraws the check box and refreshes the line of ticked
    // folders.
    Q_EMIT model_->dataChanged(src, src, {Qt::CheckStateRole});
    // Set before the first attempt, so that directoryLoaded can try again if the folder cannot be
    // shown yet.
    pending_ = path;
    Reveal(path);
    path_->clear();
    return true;
}

// Does nothing while the folder has no row in the filtered tree. pending_ is cleared only once the
// view gives the row a valid rectangle; until then each loaded folder triggers another attempt.
void FolderPicker::Reveal(const QString& path) {
    QModelIndex ix = filter_->mapFromSource(model_->index(path));
    if (!ix.isValid()) return;
    tree_->scrollTo(ix);
    tree_->setCurrentIndex(ix);
    if (tree_->visualRect(ix).isValid()) pending_.clear();
}

void FolderPicker::ShowTicked() {
    QStringList t = model_->Checked();
    ticked_->setText(t.isEmpty() ? tr("Tick the folders to add.")
                                 : tr("Ticked: ") + t.join(QStringLiteral(", ")));
}

// QLineEdit passes Enter on to the dialog after returnPressed; without this the dialog would also
// press its default button and close while a folder is being typed.
void FolderPicker::keyPressEvent(QKeyEvent* e) {
    if (focusWidget() == path_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

QStringList FolderPicker::Result() const {
    return model_->Checked();
}

// An empty list means either that the dialog was cancelled or that nothing was ticked.
QStringList FolderPicker::PickFolders(QWidget* owner) {
    FolderPicker dlg(owner);
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.Result();
}

} // namespace skr

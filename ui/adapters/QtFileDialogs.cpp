/*
 * Runs the result list's file operations as modal Qt dialogs. Each Run method builds its dialog on
 * the stack around the run object it is given, and exec() returns only once that dialog has
 * closed, so the object must outlive just the call. No method here changes threads, so callers
 * must already be on the user-interface thread, as Qt widgets require.
 */
#include "ui/adapters/QtFileDialogs.h"

#include "ui/adapters/QtCoreUi.h"
#include "ui/dialogs/CopyDialog.h"
#include "ui/dialogs/DeleteDialog.h"
#include "ui/dialogs/PropertiesDialog.h"
#include "ui/dialogs/RenameDialog.h"
#include "ui/dialogs/ReplaceDuplicatesDialog.h"
#include "ui/dialogs/SelectionsDialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace skr {

namespace {
// Null while no window of the program is active; a dialog then opens without a parent.
QWidget* Owner() {
    return QApplication::activeWindow();
}

// Files and folders open through the desktop's own handler; a missing one is said, not hidden.
void OpenWithDesktop(const std::string& path) {
    // fromLocalFile keeps a '#' in a file name as part of the path instead of starting a fragment.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path))))
        QMessageBox::warning(
            Owner(), QApplication::applicationDisplayName(),
            QCoreApplication::translate("QtShell", "No program could open \"%1\".").arg(Q(path)));
}
} // namespace

void QtFileDialogs::RunCopy(CopyFiles& dialog) {
    CopyDialog w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunDelete(DeleteFiles& dialog) {
    DeleteDialog w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunRename(RenameFile& dialog) {
    RenameDialog w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunReplace(DuplicateReplacement& dialog) {
    ReplaceDuplicatesDialog w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunSelections(Selections& dialog) {
    SelectionsDialog w(Owner(), dialog);
    w.exec();
}

void QtShell::Open(const std::string& path, const std::string&) {
    OpenWithDesktop(path);
}

void QtShell::ShowInFileManager(const std::string& path) {
    OpenWithDesktop(path);
}

void QtShell::ShowProperties(const FileProperties& properties) {
    PropertiesDialog w(Owner(), properties);
    w.exec();
}

} // namespace skr

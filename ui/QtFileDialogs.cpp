/*
 * Shows the core's copy, delete, rename, selection and property dialogs as modal Qt windows and
 * hands paths to the desktop. Each window is built on the stack over the active window and blocks
 * in exec(), so it is gone when the call returns.
 */
#include "ui/QtFileDialogs.h"

#include "results/TfrmCopyFiles.h"
#include "results/TfrmDelFiles.h"
#include "results/TfrmProperties.h"
#include "results/TfrmRename.h"
#include "results/TfrmSelections.h"
#include "ui/QtCoreUi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace skr {

namespace {
QWidget* Owner() {
    return QApplication::activeWindow();
}
} // namespace

void QtFileDialogs::RunCopy(TCopyFiles& dialog) {
    TfrmCopyFiles w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunDelete(TDelFiles& dialog) {
    TfrmDelFiles w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunRename(TRename& dialog) {
    TfrmRename w(Owner(), dialog);
    w.exec();
}

void QtFileDialogs::RunSelections(TSelections& dialog) {
    TfrmSelections w(Owner(), dialog);
    w.exec();
}

// The second argument is ignored; the desktop chooses the program for the file URL.
void QtShell::Open(const std::string& path, const std::string&) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtShell::Explore(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtShell::ShowProperties(const FileProperties& properties) {
    TfrmProperties w(Owner(), properties);
    w.exec();
}

} // namespace skr

// seekraft: the window program over the search core.
#include "engine/TFunc.h"
#include "ui/ProgressView.h"
#include "ui/QtCoreUi.h"
#include "ui/QtFileDialogs.h"
#include "ui/TfrmMain.h"
#include "ui/TfrmSplash.h"

#include <QApplication>

#include <sys/resource.h>

namespace {
// A deep walk keeps one open folder per level: allow as many as the system lets us.
void RaiseOpenFileLimit() {
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}
} // namespace

int main(int argc, char** argv) {
    using namespace skr;
    RaiseOpenFileLimit();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Seekraft"));
    QApplication::setApplicationDisplayName(QStringLiteral("Seekraft"));
    // The desktop entry of the installed program, so that desktops put its windows under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.seekraft.Seekraft"));
    QApplication::setQuitOnLastWindowClosed(false);

    TfrmSplash splash;
    splash.ShowNow();

    QtMessages messages;
    QtEvents events;
    ProgressView progress;
    QtFileDialogs dialogs;
    QtShell shell;
    SetUi(&messages, &progress, nullptr, &events);
    SetFileDialogs(&dialogs);
    SetShell(&shell);
    int rc;
    {
        QStringList args = QApplication::arguments().mid(1);
        TfrmMain main(args, &progress);
        SetUi(&messages, &progress, &main, &events);
        main.ShowStartupNote();
        splash.hide();
        splash.close();
        main.show();
        // The loop ends when the main window has closed (its shut-down has run); the main
        // window is hidden while a search runs, so the last window closing does not end it.
        rc = app.exec();
        // The searches still held go (their spill files with them) while the window exists.
        FreeCurrentSearch();
        SetUi(&messages, &progress, nullptr, &events);
    }
    SetFileDialogs(nullptr);
    SetShell(nullptr);
    SetUi(nullptr, nullptr, nullptr, nullptr);
    return rc;
}

// seekraft: the window program over the search core.
#include "base/FileSystem.h"
#include "base/ProcessSetup.h"
#include "search/SearchOperation.h"
#include "settings/Options.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/adapters/RunThread.h"
#include "ui/app/MainWindow.h"
#include "ui/app/SplashScreen.h"
#include "ui/app/Translations.h"
#include "ui/app/WindowProcess.h"

#include <QApplication>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// A logout or `kill` ends the program through its normal shut-down, so that its settings are
// saved and a running search is stopped: the handler only writes a byte that the event loop reads.
int gSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
    const char b = 1;
    [[maybe_unused]] ssize_t n = write(gSignalPipe[0], &b, 1);
}

// After a quit signal the shut-down has this long; then the program ends all the same (a
// search that does not stop must not keep it alive at a logout).
constexpr auto kQuitGrace = std::chrono::milliseconds(2700);

void CloseOnQuitSignals(QWidget& mainWindow, skr::QtMessages& messages) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, &mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, &mainWindow, [&mainWindow, &messages] {
        char buf[16];
        [[maybe_unused]] ssize_t n = read(gSignalPipe[1], buf, sizeof buf);
        // Nobody may be there to click a box: what the shut-down has to say (a settings file
        // that cannot be written) goes to standard error.
        messages.WithoutBoxes();
        // A box open now (the start-up note, a question) is closed, as by its Cancel.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            QCoreApplication::processEvents();
            if (modal == QApplication::activeModalWidget()) break;
        }
        std::thread([] {
            std::this_thread::sleep_for(kQuitGrace);
            const char text[] = "seekraft: the shut-down did not end in time; ended it\n";
            [[maybe_unused]] ssize_t w = write(STDERR_FILENO, text, sizeof text - 1);
            _exit(0);
        }).detach();
        mainWindow.close();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}
} // namespace

int main(int argc, char** argv) {
    using namespace skr;
    PrepareProcess();
    QApplication app(argc, argv);
    PrepareWindowProcess();
    QApplication::setApplicationName(QStringLiteral("Seekraft"));
    QApplication::setApplicationDisplayName(QStringLiteral("Seekraft"));
    // The desktop entry of the installed program, so that desktops put its windows under it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.seekraft.Seekraft"));
    QApplication::setQuitOnLastWindowClosed(false);
    SetLanguage(QLocale());

    SplashScreen splash;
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
        MainWindow main(args, &progress);
        // A test aid: SKR_START_SEARCH starts the search of the page the command line fills
        // (for "/text" its value is the text searched for), as the tests of a search stuck in
        // the kernel need; no switch of the command line does this.
        if (qEnvironmentVariableIsSet("SKR_START_SEARCH"))
            main.SearchAfterCommandLine(qEnvironmentVariable("SKR_START_SEARCH"));
        SetUi(&messages, &progress, main.CoreView(), &events);
        // From here on events are handled (the start-up note runs a loop of its own), so a
        // quit signal is taken from here on.
        CloseOnQuitSignals(main, messages);
        main.ShowStartupNote();
        splash.hide();
        splash.close();
        main.show();
        // The loop ends when the main window has closed (its shut-down has run); the main
        // window is hidden while a search runs, so the last window closing does not end it.
        rc = app.exec();
        // A run that did not end when asked (a read that hangs) still uses the search and the
        // windows: the process ends without waiting for it; the next start removes its work
        // files. The settings were saved when the window closed. Their store is closed first:
        // a thread the kernel holds (on a hung mount) keeps the process, and with it the
        // store's lock, until its call returns, and the next start would be read-only.
        if (RunThread::Instance().Busy()) {
            SetStore(nullptr);
            _exit(rc);
        }
        // The searches still held go (their spill files with them) while the window exists.
        FreeCurrentSearch();
        EndWorkFolder();
        SetUi(&messages, &progress, nullptr, &events);
    }
    SetFileDialogs(nullptr);
    SetShell(nullptr);
    SetUi(nullptr, nullptr, nullptr, nullptr);
    return rc;
}

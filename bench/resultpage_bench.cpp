// Times a file search from the window program's "Search Files" page over FOLDER (mask "*",
// multi-threaded, empty files kept) and what follows on the "Found Files" page: how long the
// page takes to show the list, to scroll to its end and to page through it, and the largest
// resident memory of the process. Runs on Qt's offscreen platform.
//   resultpage_bench FOLDER
#include "search/SearchOperation.h"
#include "settings/SearchContext.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/app/MainWindow.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/SimpleSearchPage.h"
#include "ui/widgets/ResultGridView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace skr;

namespace {
long StatusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Runs the event loop until `done` holds or `ms` have passed.
template <class F> bool WaitFor(F done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: resultpage_bench FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtMessages messages;
    QtEvents events;
    ProgressView progress;
    QtFileDialogs dialogs;
    SetUi(&messages, &progress, nullptr, &events);
    SetFileDialogs(&dialogs);
    int rc = 0;
    {
        MainWindow main({QStringLiteral("/search"), QString::fromUtf8(argv[1])}, &progress);
        SetUi(&messages, &progress, &main, &events);
        main.show();
        WaitFor([] { return false; }, 100); // the first show evaluates the command line
        Options().MultiThreaded = 1;
        Options().IgnoreZeroLength = 0;
        Options().ShowDupNote = 0;
        long before = StatusKb("VmRSS:");
        QElapsedTimer t;
        t.start();
        main.SimplePageWidget()->SearchButton()->click();
        if (!WaitFor([&] { return main.TabShown(MainWindow::pgList) && !progress.Window(); },
                     3600 * 1000)) {
            std::fprintf(stderr, "the search did not end\n");
            return 1;
        }
        double searched = t.elapsed() / 1000.0;
        ResultGridView* grid = main.ListPage()->Grid();
        int rows = grid->Model()->rowCount();
        t.restart();
        WaitFor([] { return false; }, 0);
        grid->repaint();
        double shown = t.elapsed() / 1000.0;
        t.restart();
        grid->ScrollTo(rows - 1);
        grid->repaint();
        QString last = grid->Model()->index(rows - 1, 0).data().toString();
        double toEnd = t.elapsed() / 1000.0;
        t.restart();
        QScrollBar* bar = grid->verticalScrollBar();
        for (int i = 0; i < 100; ++i) {
            bar->setValue(bar->maximum() / 100 * i);
            grid->repaint();
        }
        double paged = t.elapsed() / 1000.0;
        std::printf("rows %d, search %.2f s, list shown %.3f s, to the end %.3f s (%s), "
                    "100 jumps %.3f s, resident before the search %ld KB, peak %ld KB, now %ld KB "
                    "(%ld KB of it anonymous, %ld KB mapped files)\n",
                    rows, searched, shown, toEnd, last.toUtf8().constData(), paged, before,
                    StatusKb("VmHWM:"), StatusKb("VmRSS:"), StatusKb("RssAnon:"),
                    StatusKb("RssFile:"));
        if (rows == 0) rc = 1;
        FreeCurrentSearch();
        SetUi(&messages, &progress, nullptr, &events);
    }
    SetFileDialogs(nullptr);
    SetUi(nullptr, nullptr, nullptr, nullptr);
    return rc;
}

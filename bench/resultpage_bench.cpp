// Times a file search from the window program's "Search Files" page over FOLDER (mask "*",
// multi-threaded, empty files kept) and what follows on the "Found Files" page: how long the
// page takes to show the list, to scroll to its end and to page through it, and the largest
// resident memory of the process. Runs on Qt's offscreen platform.
//   resultpage_bench FOLDER
// With a command-line program and a number of runs, the window's search (from "Search" to the
// whole list on "Found Files") is timed that many times in turn with `CLI find --threads
// --keep-empty --format tab FOLDER` (its output read through a pipe), and the medians and the
// ratio window / command line are printed.
//   resultpage_bench FOLDER CLI RUNS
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Seconds that `argv` takes from its start to its end, its standard output read through a
// pipe; negative when it cannot be run.
double TimeCommand(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    QElapsedTimer t;
    t.start();
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return -1;
    }
    char buf[1 << 16];
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return t.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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
        // One search from the page's "Search" button until "Found Files" shows the whole list
        // and the progress window is gone; seconds, or negative when it did not end.
        auto search = [&] {
            QElapsedTimer s;
            s.start();
            main.SimplePageWidget()->SearchButton()->click();
            if (!WaitFor([&] { return main.TabShown(MainWindow::pgList) && !progress.Window(); },
                         3600 * 1000))
                return -1.0;
            return s.nsecsElapsed() / 1e9;
        };
        if (argc >= 4) {
            const std::vector<std::string> cli = {argv[2],    "find", "--threads", "--keep-empty",
                                                  "--format", "tab",  argv[1]};
            std::vector<double> window, line;
            for (int i = 0, runs = std::max(1, std::atoi(argv[3])); i < runs; ++i) {
                line.push_back(TimeCommand(cli));
                main.ModeButton(ListKind::Files);
                WaitFor([] { return false; }, 50);
                window.push_back(search());
                if (window.back() < 0 || line.back() < 0) {
                    std::fprintf(stderr, "a search did not end\n");
                    return 1;
                }
                std::printf("run %d: window %.3f s, command line %.3f s\n", i + 1, window.back(),
                            line.back());
                FreeCurrentSearch();
            }
            std::printf("rows %d; medians: window %.3f s, command line %.3f s, window / command "
                        "line %.2f\n",
                        main.ListPage()->Grid()->Model()->rowCount(), Median(window), Median(line),
                        Median(window) / Median(line));
            FreeCurrentSearch();
            SetUi(&messages, &progress, nullptr, &events);
            SetFileDialogs(nullptr);
            SetUi(nullptr, nullptr, nullptr, nullptr);
            return 0;
        }
        QElapsedTimer t;
        t.start();
        if (search() < 0) {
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

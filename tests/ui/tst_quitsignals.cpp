// The window program started as a user starts it, its search stuck in the kernel on a mount of
// the stuck file system (tests/support/StuckMount.h): a quit signal (SIGTERM, SIGINT, SIGHUP)
// ends it within 3 s, through its own shut-down (not its last-resort watchdog), with the
// settings saved and no box waiting for a click. Where the kernel holds the stuck thread even
// against SIGKILL, nothing can end the process before the call returns: then everything but
// that thread ends within 3 s, the settings' lock given back, and the process is reaped once
// the server goes.
#include "base/FileSystem.h"
#include "records/SettingsRecords.h"
#include "settings/Options.h"
#include "settings/PageStates.h"
#include "settings/SettingsStore.h"
#include "tests/support/StuckMount.h"
#include "tests/support/TestSupport.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace skr {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The running window program: its id and the reader of its standard error.
struct Window {
    pid_t pid = -1;
    std::string err;
    std::thread reader;
};

// Starts the window program on the offscreen platform with `args`, its settings below
// `config`, its data, cache and temporary files below `home`, and SKR_START_SEARCH set to
// `search`.
void Start(Window& w, const QStringList& args, const std::string& config, test::TempDir& home,
           const QString& search) {
    int e[2];
    if (pipe(e) != 0) return;
    std::vector<std::string> argv = {SEEKRAFT_WINDOW};
    for (const QString& a : args) argv.push_back(a.toStdString());
    const std::string runtime = home.Folder("run");
    chmod(runtime.c_str(), 0700);
    std::vector<std::pair<const char*, std::string>> env = {
        {"HOME", home.Folder("home")},
        {"XDG_CONFIG_HOME", config},
        {"XDG_DATA_HOME", home.Folder("data")},
        {"XDG_CACHE_HOME", home.Folder("cache")},
        {"XDG_RUNTIME_DIR", runtime},
        {"TMPDIR", home.Folder("tmp")},
        {"QT_QPA_PLATFORM", "offscreen"},
        {"QT_QPA_OFFSCREEN_NO_GLX", "1"},
        {"SKR_START_SEARCH", search.toStdString()}};
    w.pid = fork();
    if (w.pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(e[1], 2);
        close(e[0]);
        close(e[1]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [name, value] : env) setenv(name, value.c_str(), 1);
        std::vector<char*> a;
        for (std::string& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        execv(SEEKRAFT_WINDOW, a.data());
        _exit(127);
    }
    close(e[1]);
    int fd = e[0];
    w.reader = std::thread([&w, fd] { w.err = test::ReadToEnd(fd); });
}

// A run of the window program: its page, the call that never answers, and the signal.
struct QuitRun {
    const char* name;
    const char* page;   // the command line's switch
    const char* search; // SKR_START_SEARCH: for "/text" the text searched for
    const char* stuck;  // "read" or "readdir"
    bool threads;       // "Multi-threaded search"
    bool held;          // the kernel holds the caller even against SIGKILL
    bool full;          // the settings' disk is full by the signal
    int sig;
};

// The file search sticks in the listing of z/deep (on the run thread itself, or in a worker);
// the duplicate search by content and the text search in a read of z/stuck.bin (the
// comparison's, a text search helper's). On a full disk the shut-down cannot write the
// settings: what it has to say goes to standard error.
const QuitRun kRuns[] = {
    {"files, threads, SIGTERM", "/search", "1", "readdir", true, false, false, SIGTERM},
    {"files, one thread, held, SIGTERM", "/search", "1", "readdir", false, true, false, SIGTERM},
    {"duplicates, SIGINT", "/duplicate", "1", "read", true, false, false, SIGINT},
    {"duplicates, held, SIGTERM", "/duplicate", "1", "read", true, true, false, SIGTERM},
    {"text, SIGHUP", "/text", "needle", "read", true, false, false, SIGHUP},
    {"text, held, SIGTERM", "/text", "needle", "read", true, true, false, SIGTERM},
    {"files, settings' disk full, SIGTERM", "/search", "1", "readdir", true, false, true, SIGTERM},
};

} // namespace

class QuitSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aQuitSignalEndsTheWindowProgram_data() {
        QTest::addColumn<int>("run");
        for (int i = 0; i < int(std::size(kRuns)); ++i) QTest::newRow(kRuns[i].name) << i;
    }

    void aQuitSignalEndsTheWindowProgram() {
        QFETCH(int, run);
        const QuitRun& r = kRuns[run];
        const QString page = QString::fromLatin1(r.page), search = QString::fromLatin1(r.search);
        const bool held = r.held, full = r.full;
        test::StuckMount m(r.stuck, !held);
        if (!m.Why().empty()) QSKIP(m.Why().c_str());
        test::TempDir home;
        std::optional<test::SmallFs> disk;
        if (full) disk.emplace("4m");
        if (disk && !disk->Mounted()) QSKIP("mounting a tmpfs is not allowed here");
        const std::string config = disk ? disk->Path() : home.Folder("config");
        const std::string store = config + "skr_data/" + kStoreFileName;
        std::filesystem::create_directories(config + "skr_data");
        {
            // The options of this run, and no note at start-up that would wait for its "OK".
            SettingsStore s(store);
            OptionsRecord o = LoadOptions(s, ProgramExclusionFolder(FolderOf(SEEKRAFT_WINDOW)));
            o.ShowDupNote = 0;
            o.MultiThreaded = r.threads ? 1 : 0;
            QVERIFY(s.Write(kOptionsRecord, o));
        }
        Window w;
        Start(w, {page, QString::fromStdString(m.Path())}, config, home, search);
        QVERIFY(w.pid > 0);
        struct Reap {
            Window& w;
            test::StuckMount& m;
            // Whatever failed, the program goes (the server's end frees a held thread) and
            // its standard error is read to the end.
            ~Reap() {
                if (w.pid > 0 && test::WaitAtMost(w.pid, 0ms) == -1) {
                    kill(w.pid, SIGKILL);
                    m.KillServer();
                    waitpid(w.pid, nullptr, 0);
                }
                m.KillServer();
                if (w.reader.joinable()) w.reader.join();
            }
        } reap{w, m};
        // The call that never answers came to the server, and its caller waits.
        bool isStuck = false;
        for (auto until = Clock::now() + 20s; !isStuck && Clock::now() < until;) {
            const std::string state = test::MainThreadState(w.pid);
            if (state.empty() || state == "Z") break; // it ended before
            isStuck = m.CallCame() && !test::WaitingForFuse(w.pid).empty();
            std::this_thread::sleep_for(10ms);
        }
        QVERIFY2(isStuck, "no thread of the window program got stuck in the mount");
        if (disk) disk->Fill();

        const auto sent = Clock::now();
        kill(w.pid, r.sig);
        int status = -1;
        bool mainEnded = false;
        for (auto until = sent + 3s; Clock::now() < until;) {
            status = test::WaitAtMost(w.pid, 0ms);
            if (status != -1) break;
            if (held && test::MainThreadState(w.pid) == "Z") {
                mainEnded = true;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        std::printf("%s: %s %lld ms after the signal\n", QTest::currentDataTag(),
                    status != -1 ? "ended"
                    : mainEnded  ? "all but the held thread ended"
                                 : "running",
                    static_cast<long long>(took.count()));
        QVERIFY2(status != -1 || mainEnded,
                 "the window program was still running 3 s after the signal");
        if (mainEnded) {
            // The process the kernel keeps holds no lock on the settings: a new start of the
            // window program would write them.
            SettingsStore next(store);
            QVERIFY2(next.GetAccess() == SettingsStore::Access::ReadWrite,
                     "the settings stay locked while the held thread waits");
        }
        if (held) {
            // Once the server goes, the held thread's call ends and the process with it.
            m.KillServer();
            if (status == -1) status = test::WaitAtMost(w.pid, 2s);
            QVERIFY2(status != -1, "still running after the server went");
        }
        w.pid = -1;
        w.reader.join();
        const QString err = QString::fromStdString(w.err);
        // Its own shut-down ended it: the watchdog that ends a shut-down which hangs (as one
        // waiting for a click on a box) did not have to.
        QVERIFY2(!err.contains(QLatin1String("did not end in time")), qPrintable(err));
        QVERIFY2(WIFEXITED(status), qPrintable(err));
        QCOMPARE(WEXITSTATUS(status), 0);
        if (full)
            QVERIFY2(err.contains(QLatin1String("seekraft: Error in saveOptions\n")),
                     qPrintable(err));

        // The settings: the window's placement, written only at shut-down, and the page the
        // command line filled (its folder, the text searched for).
        SettingsStore s(store, SettingsStore::Mode::Reader);
        WindowPlacementRecord placement{};
        QVERIFY2(full || (s.Read(kWindowPlacementRecord, placement) && placement.Width > 0),
                 "the shut-down did not save the window's placement");
        const ListKind kind = page == QLatin1String("/search") ? ListKind::Files
                              : page == QLatin1String("/text") ? ListKind::Text
                                                               : ListKind::Duplicates;
        auto rec = std::make_unique<SimpleCriteria>();
        QVERIFY(s.Read("EasyPar" + KindName(kind), *rec));
        SimplePageState saved = SimplePageFromRecord(*rec);
        bool hasFolder = false;
        for (const FolderRow& f : saved.Folders)
            hasFolder |= f.Folder == m.Path() + "/" && f.Search;
        QVERIFY2(hasFolder, "the folder of the command line is not on the saved page");
        if (kind == ListKind::Text) QCOMPARE(QString::fromUtf8(saved.Text.Text), search);
    }
};

} // namespace skr

QTEST_APPLESS_MAIN(skr::QuitSignalsTest)
#include "tst_quitsignals.moc"

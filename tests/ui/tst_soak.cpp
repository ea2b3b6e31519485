// Soak: many searches one after the other in one window-program process, as a long session
// would make them: afterwards the resident memory is within 10% of what it was after the first
// tenth of them (after 30 at the least: the first searches make the helpers' heaps and Qt's
// caches), the process holds as many descriptors as then, and the work folder is empty.
// SKR_SOAK_RUNS sets the searches of each kind (default 60; by hand: 1000, with
// QTEST_FUNCTION_TIMEOUT=3600000, as Qt Test ends a test function after 300 s).
#include "base/FileSystem.h"
#include "search/SearchOperation.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/app/MainWindow.h"
#include "ui/pages/SimpleSearchPage.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace skr;

namespace {
// Resident memory in KB, from /proc/self/status.
long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 12, '\n');
    }
    return -1;
}

// What the process's descriptors name (the one that reads them left out).
std::vector<std::string> OpenDescriptors() {
    std::vector<std::string> names;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == dirfd(d)) continue;
        char target[4096];
        ssize_t n = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
        std::string name = n > 0 ? std::string(target, static_cast<size_t>(n)) : "?";
        // A socket, pipe or event descriptor made again has another number: its kind counts.
        if (size_t at = name.find(":["); at != std::string::npos) name.resize(at + 1);
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

class TestSoak : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> home_;
    test::RecordingMessages messages_;
    std::unique_ptr<QtEvents> events_;
    std::unique_ptr<ProgressView> progress_;
    QtFileDialogs dialogs_;
    std::unique_ptr<MainWindow> main_;

    // One search from the window's command line ("/search", "/duplicate"), run to its end.
    bool SearchOnce(const QString& kind, const std::string& folder) {
        main_.reset();
        FreeCurrentSearch();
        main_ = std::make_unique<MainWindow>(QStringList{kind, QString::fromStdString(folder)},
                                             progress_.get());
        SetUi(&messages_, progress_.get(), main_->CoreView(), events_.get());
        main_->show();
        QTest::qWait(5);
        QTest::mouseClick(main_->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        bool ended = QTest::qWaitFor(
            [&] { return main_->TabShown(MainWindow::pgList) && !progress_->Window(); }, 20000);
        return ended && QTest::qWaitFor([] { return test::RunFinished(); }, 20000);
    }

private Q_SLOTS:
    void initTestCase() {
        home_ = std::make_unique<test::TempDir>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home_->Folder("config")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_->Folder("data")));
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(home_->Folder("cache")));
        // The work folder of its own (the window reads its settings and chooses it again).
        qputenv("TMPDIR", QByteArray::fromStdString(home_->Folder("tmp")));
        SetWorkFolder(DefaultWorkFolder());
        events_ = std::make_unique<QtEvents>();
        progress_ = std::make_unique<ProgressView>();
        SetFileDialogs(&dialogs_);
    }
    void cleanupTestCase() {
        main_.reset();
        FreeCurrentSearch();
        SetFileDialogs(nullptr);
        SetUi(nullptr, nullptr, nullptr, nullptr);
        progress_.reset();
        events_.reset();
        home_.reset();
    }

    void manySearchesLeaveNothingBehind() {
        int runs = 60;
        if (const char* e = std::getenv("SKR_SOAK_RUNS")) runs = std::atoi(e);
        // 300 files in 3 folders, a third of them with a twin.
        for (int i = 0; i < 300; ++i)
            home_->File("tree/sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                        "content " + std::to_string(i % 200) + "\n");
        const std::string tree = home_->Path() + "tree";
        QStringList kinds = {QStringLiteral("/search"), QStringLiteral("/duplicate")};
        if (const char* e = std::getenv("SKR_SOAK_KINDS")) kinds = QString::fromUtf8(e).split(',');
        long memoryAfterTenth = 0;
        std::vector<std::string> fdsAfterTenth;
        for (int run = 0; run < runs; ++run) {
            for (const QString& kind : kinds)
                QVERIFY2(SearchOnce(kind, tree), qPrintable(kind + " did not end"));
            if (run + 1 == std::max(runs / 10, std::min(30, runs))) {
                main_.reset();
                FreeCurrentSearch();
                memoryAfterTenth = ResidentKb();
                fdsAfterTenth = OpenDescriptors();
            }
        }
        main_.reset();
        FreeCurrentSearch();
        // Files of the last search may still go on a helper (a large file's last close).
        [[maybe_unused]] bool gone =
            QTest::qWaitFor([] { return test::Entries(WorkFolder()).empty(); }, 3000);
        // A helper thread of the last search (its event descriptor) may still be ending.
        [[maybe_unused]] bool settled =
            QTest::qWaitFor([&] { return OpenDescriptors() == fdsAfterTenth; }, 5000);
        long memory = ResidentKb();
        std::vector<std::string> fds = OpenDescriptors();
        std::printf("soak: %d searches of each of %lld kinds; resident %ld KB after the first "
                    "tenth, %ld KB at the end; descriptors %zu, %zu\n",
                    runs, static_cast<long long>(kinds.size()), memoryAfterTenth, memory,
                    fdsAfterTenth.size(), fds.size());
        for (const auto& f : fds)
            if (std::count(fds.begin(), fds.end(), f) >
                std::count(fdsAfterTenth.begin(), fdsAfterTenth.end(), f))
                std::printf("soak: descriptor opened since: %s\n", f.c_str());
        QVERIFY2(memory <= memoryAfterTenth * 11 / 10, "resident memory grew by more than 10%");
        QCOMPARE(fds, fdsAfterTenth);
        for (const auto& f : fds)
            if (f.find("/work/") != std::string::npos)
                std::printf("soak: held open: %s\n", f.c_str());
        for (const auto& e : test::Entries(WorkFolder()))
            std::printf("soak: left in the work folder: %s\n", e.c_str());
        QCOMPARE(test::Entries(WorkFolder()), std::vector<std::string>{});
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"

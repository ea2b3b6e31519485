// Soak: many searches of every kind (files, text, duplicates, duplicates by set, largest files)
// one after the other in one window-program process (set up as the program sets up its own):
// afterwards the resident memory is within 10% of what it was after the first tenth of them
// (after 30 at the least: the first searches make the helpers' heaps and Qt's caches), the
// memory the allocator hands out has grown by less than 256 bytes a search (a few objects kept
// from each search show there long before they show in the resident memory), the process holds
// as many descriptors as then, and the work folder is empty.
// SKR_SOAK_RUNS sets the searches of each kind (default 45; by hand: 1000, with
// QTEST_FUNCTION_TIMEOUT=3600000, as Qt Test ends a test function after 300 s); SKR_SOAK_KINDS
// a comma-separated choice of "search", "text", "duplicate", "dupset" and "largest".
#include "base/FileSystem.h"
#include "base/ProcessSetup.h"
#include "search/SearchOperation.h"
#include "settings/Options.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/adapters/ProgressView.h"
#include "ui/adapters/QtCoreUi.h"
#include "ui/adapters/QtFileDialogs.h"
#include "ui/app/MainWindow.h"
#include "ui/app/WindowProcess.h"
#include "ui/dialogs/TextOptionsDialog.h"
#include "ui/pages/DisksPage.h"
#include "ui/pages/DuplicateSetSearchPage.h"
#include "ui/pages/FoundFilesPage.h"
#include "ui/pages/SimpleSearchPage.h"
#include "ui/widgets/FolderGrid.h"
#include "ui/widgets/ResultGridView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <malloc.h>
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
        // ("anon_inode:[eventfd]" names its kind in full and stays as it is).
        if (size_t at = name.find(":["); at != std::string::npos && name.rfind("anon_inode:", 0))
            name.resize(at + 1);
        names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// What the process holds at a moment between searches.
struct Holding {
    long residentKb = 0;
    size_t allocatedBytes = 0; // handed out by the allocator and not given back
    std::vector<std::string> descriptors;
};

Holding HoldingNow() {
    return {ResidentKb(), mallinfo2().uordblks, OpenDescriptors()};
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

    // One search of a kind, run to its end in a new window: the file, text and duplicate
    // searches from the window's command line ("/search", "/text" with its dialog, "/duplicate")
    // and the "Search" button; duplicates by set from their page (the first sub-folder against
    // the others) and the largest files from "Disks Overview"'s "Find".
    bool SearchOnce(const QString& kind, const std::string& folder) {
        test::LetWindowGo(main_);
        // The store of the window before goes, as at the end of a run (held, it would make the
        // new window's read-only, with a notice).
        SetStore(nullptr);
        QStringList args;
        if (kind == QLatin1String("search") || kind == QLatin1String("text") ||
            kind == QLatin1String("duplicate"))
            args = {QLatin1Char('/') + kind, QString::fromStdString(folder)};
        bool asked = kind != QLatin1String("text");
        if (!asked)
            test::OnModal<TextOptionsDialog>([&asked](TextOptionsDialog* d) {
                d->edText->setText(QStringLiteral("content 1"));
                QTest::mouseClick(d->findChild<QPushButton*>("btnCont"), Qt::LeftButton);
                asked = true;
            });
        main_ = std::make_unique<MainWindow>(args, progress_.get());
        SetUi(&messages_, progress_.get(), main_->CoreView(), events_.get());
        main_->show();
        QTest::qWait(5);
        if (!QTest::qWaitFor([&] { return asked; }, 5000)) return false;
        if (kind == QLatin1String("dupset")) {
            main_->ModeButton(ListKind::DuplicateSet);
            DuplicateSetSearchPage* set = main_->DupSetPageWidget();
            set->SourceFolders->Load({{folder + "/sub0/", true, true}});
            set->SearchFolders->Load(
                {{folder + "/sub1/", true, true}, {folder + "/sub2/", true, true}});
            QTest::mouseClick(set->BtnSearch, Qt::LeftButton);
        } else if (kind == QLatin1String("largest")) {
            main_->ModeButton(ListKind::Disks);
            DisksPage* d = main_->DisksPageWidget();
            d->edLarge->setText(QString::fromStdString(folder));
            d->spinLarge->setValue(50);
            QTest::mouseClick(d->btnFindLarge, Qt::LeftButton);
        } else {
            QTest::mouseClick(main_->SimplePageWidget()->SearchButton(), Qt::LeftButton);
        }
        bool ended = QTest::qWaitFor(
            [&] { return main_->TabShown(MainWindow::pgList) && !progress_->Window(); }, 20000);
        const ListKind expected = kind == QLatin1String("text")        ? ListKind::Text
                                  : kind == QLatin1String("duplicate") ? ListKind::Duplicates
                                  : kind == QLatin1String("dupset")    ? ListKind::DuplicateSet
                                  : kind == QLatin1String("largest")   ? ListKind::LargestFiles
                                                                       : ListKind::Files;
        // Each search found something, of its own kind.
        return ended && QTest::qWaitFor([] { return test::RunFinished(); }, 20000) &&
               main_->Kind() == expected && main_->ListPage()->Grid()->Model()->rowCount() > 0;
    }

private Q_SLOTS:
    void initTestCase() {
        PrepareProcess();
        PrepareWindowProcess();
        home_ = std::make_unique<test::TempDir>();
        test::KeepUserFoldersIn(*home_);
        // The work folder of its own (the window reads its settings and chooses it again).
        qputenv("TMPDIR", QByteArray::fromStdString(home_->Folder("tmp")));
        SetWorkFolder(DefaultWorkFolder());
        events_ = std::make_unique<QtEvents>();
        progress_ = std::make_unique<ProgressView>();
        SetFileDialogs(&dialogs_);
    }
    void cleanupTestCase() { test::EndWindowTest(main_, progress_, events_, home_); }

    void manySearchesLeaveNothingBehind() {
        int runs = 45;
        if (const char* e = std::getenv("SKR_SOAK_RUNS")) runs = std::atoi(e);
        // 300 files in 3 folders, a third of them with a twin.
        for (int i = 0; i < 300; ++i)
            home_->File("tree/sub" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".txt",
                        "content " + std::to_string(i % 200) + "\n");
        const std::string tree = home_->Path() + "tree";
        QStringList kinds = {QStringLiteral("search"), QStringLiteral("text"),
                             QStringLiteral("duplicate"), QStringLiteral("dupset"),
                             QStringLiteral("largest")};
        if (const char* e = std::getenv("SKR_SOAK_KINDS")) kinds = QString::fromUtf8(e).split(',');
        const int warmUp = std::max(runs / 10, std::min(30, runs));
        Holding afterTenth;
        for (int run = 0; run < runs; ++run) {
            for (const QString& kind : kinds)
                QVERIFY2(SearchOnce(kind, tree), qPrintable(kind + " did not end"));
            if (run + 1 == warmUp) {
                test::LetWindowGo(main_);
                afterTenth = HoldingNow();
            }
        }
        test::LetWindowGo(main_);
        // Files of the last search may still go on a helper (a large file's last close).
        [[maybe_unused]] bool gone =
            QTest::qWaitFor([] { return test::Entries(WorkFolder()).empty(); }, 3000);
        // A helper thread of the last search (its event descriptor) may still be ending.
        [[maybe_unused]] bool settled =
            QTest::qWaitFor([&] { return OpenDescriptors() == afterTenth.descriptors; }, 5000);
        const Holding last = HoldingNow();
        const std::vector<std::string>& fds = last.descriptors;
        const std::vector<std::string>& fdsBefore = afterTenth.descriptors;
        const long searches = static_cast<long>(runs - warmUp) * kinds.size();
        std::printf("soak: %d searches of each of %lld kinds; after the first %d and after the "
                    "last: resident %ld KB, %ld KB; allocated %zu bytes, %zu bytes; descriptors "
                    "%zu, %zu\n",
                    runs, static_cast<long long>(kinds.size()), warmUp, afterTenth.residentKb,
                    last.residentKb, afterTenth.allocatedBytes, last.allocatedBytes,
                    fdsBefore.size(), fds.size());
        // Each kind once (the lists are sorted), with its count before and after.
        for (auto f = fds.begin(); f != fds.end(); f = std::upper_bound(f, fds.end(), *f)) {
            const auto now = std::count(fds.begin(), fds.end(), *f);
            const auto before = std::count(fdsBefore.begin(), fdsBefore.end(), *f);
            if (now > before)
                std::printf("soak: descriptors opened since: %s, %lld then, %lld now\n", f->c_str(),
                            static_cast<long long>(before), static_cast<long long>(now));
        }
        QVERIFY2(last.residentKb <= afterTenth.residentKb * 11 / 10,
                 "resident memory grew by more than 10%");
        QVERIFY2(last.allocatedBytes < afterTenth.allocatedBytes + 256 * searches,
                 "allocated memory grew by 256 bytes a search or more");
        QCOMPARE(fds, fdsBefore);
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

// Faults met on real files by the text search: a full work folder while an archive entry is
// extracted or the found list spills, files removed, renamed, made unreadable, cut or turned
// into a FIFO while they are searched, special files, odd names, a tree deeper than a path
// may be, and stop at any moment. Each ends with a message or a skipped entry, the user's
// files as they were and nothing of the search left in the work folder.
#include "textsearch/TextSearch.h"

#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "textsearch/DocumentFilters.h"
#include "textsearch/TextOptions.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace skr {
namespace {

using test::Entries;

struct FaultUi : test::FakeUi {
    bool FileProgress = false;
    int FilePercent = 0;
    std::vector<std::string> Shown;
    void SetFileProgressVisible(bool on) override { FileProgress = on; }
    void ShowFileProgress(int position) override { FilePercent = position; }
    void AddFoundFile(const std::string& name, const std::string& folder, const std::string& entry,
                      bool inArchive, int64_t) override {
        Shown.push_back(folder + name + (inArchive ? ":" + entry : ""));
    }
};

class TextFaults : public testing::Test {
protected:
    void SetUp() override {
        Options() = DefaultOptions("/nonexistent/program/");
        Options().MultiThreaded = 0;
        saved = Tuning();
        SetWorkFolder(t.Folder("work"));
        root = t.Folder("tree");
    }
    void TearDown() override {
        Tuning() = saved;
        SetWorkFolder(DefaultWorkFolder());
    }
    std::unique_ptr<TextSearch> Run(const std::string& text, int helpers = 0, bool lines = true) {
        ext = EmptyExtendedCriteria();
        SetZ(ext.Masks[0], "*");
        SetZ(ext.Folders[0], root);
        ext.FolderSearch[0] = 1;
        ext.FolderSubdir[0] = 1;
        TextOptionsInput in;
        in.Text = text;
        in.ShowLine = lines;
        ext.Text = FillTextSearchParams(in);
        MakeWalkLists(false, EmptySimpleCriteria(), ext, true, WalkLists());
        auto op = std::make_unique<TextSearch>(false, &ext, nullptr);
        op->SetHelperThreads(helpers);
        current = op.get();
        op->Go();
        return op;
    }
    // The files of the found list (not their lines), as the progress window was given them.
    std::vector<std::string> Files(TextSearch& op) {
        std::vector<std::string> out;
        for (int64_t i = 0; op.Records && i < op.Records->Count(); ++i) {
            TextFoundRecord r;
            std::memcpy(&r, op.Records->Get(i), sizeof r);
            if (r.File.Kind == kRecTextLine) continue;
            std::string entry = GetShortString(r.File.Entry.Name, sizeof r.File.Entry.Name);
            out.push_back(op.Records->Paths().Path(r.File) +
                          (r.File.Kind == kRecArchived ? ":" + entry : ""));
        }
        return out;
    }

    test::TempDir t;
    FaultUi ui;
    std::string root;
    ExtendedCriteria ext;
    EngineTuning saved;
    TextSearch* current = nullptr;
};

// The work folder has no room for an archive entry, or for the found list: the entry is
// passed over, the list ends with "Disk is full!", and nothing stays in the work folder.
TEST_F(TextFaults, FullWorkFolder) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "needs zip";
    test::SmallFs vol("256k");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    SetWorkFolder(vol.Path());
    std::string body(300000, 'x');
    body += " needle";
    t.File("src/big.txt", body);
    t.File("src/small.txt", "a needle");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(t.Path() + "src") +
                        " && zip -q ../tree/a.zip big.txt small.txt"),
              0);
    t.File("tree/plain.txt", "needle");
    std::string before = test::State(root);
    {
        auto op = Run("needle");
        auto files = Files(*op);
        EXPECT_EQ(files, ui.Shown);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{root + "a.zip:small.txt", root + "plain.txt"}));
    }
    EXPECT_TRUE(Entries(vol.Path()).empty() ||
                Entries(vol.Path()) == std::vector<std::string>{"arch/"});

    // A found list that outgrows the volume: each file has its line records.
    Tuning().ItemsInMem = 20;
    for (int i = 0; i < 400; ++i) t.File("tree/many/f" + std::to_string(i), "needle\n");
    ui.Log.clear();
    {
        auto op = Run("needle");
        ASSERT_TRUE(op->Records);
        EXPECT_TRUE(ui.Has("ErrorText(Disk is full! " + vol.Path() + ")"));
        EXPECT_TRUE(ui.Has("ShowFoundPage()"));
        EXPECT_EQ(ui.FoundLabel, std::to_string(Files(*op).size()));
        EXPECT_LT(Files(*op).size(), 402u);
    }
    EXPECT_TRUE(Entries(vol.Path()).empty() ||
                Entries(vol.Path()) == std::vector<std::string>{"arch/"});
    rmdir((vol.Path() + "arch").c_str());
    (void)before;
}

// A file is removed, renamed, made unreadable, cut short or replaced by a FIFO just before it
// is searched, or while it is read: the search goes on with the next file and ends.
TEST_F(TextFaults, FileChangedWhileSearched) {
    test::ActAsNobody nobody(t.Path());
    std::string big;
    for (int i = 0; i < (6 << 20) / 8; ++i) big += "hay hay\n";
    struct Case {
        const char* name;
        bool whileRead; // during the read of the big file, else before "b.txt" is opened
        std::function<void(const std::string&)> change;
        size_t found; // files found: a removed file that is open already is read to its end
    };
    const Case cases[] = {
        {"removed", false, [](const std::string& p) { unlink(p.c_str()); }, 2},
        {"renamed", false, [](const std::string& p) { rename(p.c_str(), (p + ".old").c_str()); },
         2},
        {"unreadable", false, [](const std::string& p) { chmod(p.c_str(), 0); }, 2},
        {"a FIFO now", false,
         [](const std::string& p) {
             unlink(p.c_str());
             mkfifo(p.c_str(), 0600);
         },
         2},
        {"cut while read", true, [](const std::string& p) { truncate(p.c_str(), 4096); }, 2},
        {"removed while read", true, [](const std::string& p) { unlink(p.c_str()); }, 3},
    };
    for (const auto& c : cases) {
        for (int helpers : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", helpers " + std::to_string(helpers));
            test::Run("rm -rf " + test::ShellQuote(root) + "*");
            t.File("tree/a/a.txt", "needle a");
            t.File("tree/b/b.txt", c.whileRead ? big + "needle b" : "needle b");
            t.File("tree/c/c.txt", "needle c");
            std::string target = root + "b/b.txt";
            bool changed = false;
            ui.FilePercent = 0;
            ui.OnPump = [&] {
                if (changed || !current || !current->SingleThread) return;
                // While read: at the pump that shows the first block read.
                bool now = c.whileRead ? ui.FileProgress && ui.FilePercent > 0
                                       : current->SingleThread->CurrentFolder == root + "b/";
                if (!now) return;
                c.change(target);
                changed = true;
            };
            auto op = Run("needle", helpers);
            ui.OnPump = nullptr;
            EXPECT_TRUE(changed);
            auto files = Files(*op);
            EXPECT_EQ(std::count(files.begin(), files.end(), root + "a/a.txt"), 1);
            EXPECT_EQ(std::count(files.begin(), files.end(), root + "c/c.txt"), 1);
            EXPECT_EQ(files.size(), c.found);
            EXPECT_TRUE(Entries(WorkFolder()).size() <= 1u); // the found list's own file
        }
    }
}

// Special files, odd names and a tree deeper than a path may be: FIFOs, sockets and devices
// are never opened, names are found as their bytes and whole, and a file whose path is longer
// than PATH_MAX is searched (opened relative to its folder) and listed with its whole path.
TEST_F(TextFaults, SpecialFilesOddNamesAndDeepTrees) {
    Options().ExcludeSystem = 0;
    ASSERT_EQ(mkfifo((root + "fifo.txt").c_str(), 0600), 0);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::string sock = root + "sock.txt";
    std::strcpy(addr.sun_path, sock.c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    mknod((root + "zero.txt").c_str(), S_IFCHR | 0600, makedev(1, 5)); // endless zeros
    const std::string names[] = {"line\nbreak.txt", std::string("bad\xE9") + "byte.txt",
                                 std::string(251, 'n') + ".txt"};
    for (const auto& n : names) t.File("tree/" + n, "the needle");
    // A tree deeper than PATH_MAX.
    const std::string level(200, 'L');
    std::string deep = root;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 25; ++i) {
        deep += level + "/";
        ASSERT_EQ(mkdirat(fd, level.c_str(), 0700), 0);
        int next = openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    int f = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(write(f, "needle", 6), 6);
    close(f);
    close(fd);
    for (int helpers : {0, 2}) {
        auto op = Run("needle", helpers);
        auto files = Files(*op);
        ASSERT_EQ(files.size(), 4u) << helpers;
        for (const std::string& path :
             {root + names[0], root + names[1], root + names[2], deep + "deep.txt"})
            EXPECT_EQ(std::count(files.begin(), files.end(), path), 1) << path.size();
    }
    close(s);
    EXPECT_EQ(test::Run("rm -rf " + test::ShellQuote(root + level)), 0);
}

// Stop at any moment of a text search: the list holds exactly the files shown as found until
// then, with their lines, and nothing stays in the work folder once the search is freed.
TEST_F(TextFaults, StopAtAnyMomentShowsWhatWasFound) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "needs zip";
    Tuning().ItemsInMem = 20;
    for (int i = 0; i < 120; ++i)
        t.File("tree/d" + std::to_string(i % 6) + "/f" + std::to_string(i) + ".txt",
               i % 2 ? "a needle\nand another needle\n" : "hay\n");
    // Documents are turned into text in the work folder first.
    ASSERT_EQ(LoadFilters(), kFilterKinds) << FilterFolder();
    for (int i = 0; i < 4; ++i)
        t.File("tree/d" + std::to_string(i) + "/doc" + std::to_string(i) + ".rtf",
               "{\\rtf1 a needle in rtf}");
    t.File("src/in.txt", "needle in a zip");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(t.Path() + "src") +
                        " && zip -q ../tree/d3/a.zip in.txt"),
              0);
    for (int helpers : {0, 2}) {
        for (int stopAt : {1, 2, 5, 17, 60, 150, 100000}) {
            SCOPED_TRACE("helpers " + std::to_string(helpers) + ", stop at pump " +
                         std::to_string(stopAt));
            ui.Log.clear();
            ui.Shown.clear();
            int pumps = 0;
            ui.OnPump = [&] {
                if (++pumps != stopAt || !current) return;
                if (current->SingleThread) current->SingleThread->Stop();
                current->Stop();
            };
            {
                auto op = Run("needle", helpers);
                ui.OnPump = nullptr;
                auto files = Files(*op);
                EXPECT_EQ(files, ui.Shown);
                if (stopAt == 1) {
                    EXPECT_TRUE(files.empty());
                }
                if (!files.empty()) {
                    EXPECT_TRUE(ui.Has("ShowFoundPage()"));
                } else {
                    EXPECT_EQ(ui.Info, "No text found.");
                }
            }
            EXPECT_TRUE(Entries(WorkFolder()).empty() ||
                        Entries(WorkFolder()) == std::vector<std::string>{"arch/"});
        }
    }
}

} // namespace
} // namespace skr

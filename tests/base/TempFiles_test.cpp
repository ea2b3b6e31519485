// What a crash leaves in the work folder is removed at the next start, and only that: the
// files of a running copy of the program, and files of other names, stay.
#include "archives/ArchiveReader.h"
#include "base/FileSystem.h"
#include "records/RecordList.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace skr {
namespace {

using test::Entries;

// Makes the temporary files a search, a sort and an extraction make, in a child process that
// then dies without removing them (as a crash would) or, with `live`, stays until killed.
pid_t MakeTempFilesInAChild(const std::string& zip, bool live, int ready) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    RecordList list(1, 100);
    std::vector<uint8_t> rec(100, 1);
    for (int i = 0; i < 5; ++i) list.Add(rec.data());
    list.Flush();
    int fd = -1;
    std::string named = NewTempFileName(&fd);
    ArchiveReader archive(zip);
    Extraction out;
    bool extracted = archive.ExtractEntry("inner/a.txt", out);
    char c = extracted && !named.empty() ? 'y' : 'n';
    if (write(ready, &c, 1) != 1) _exit(3);
    if (live) pause();
    _exit(0); // no destructor runs: everything stays behind
}

// Sets every entry below the folder a minute back.
void AgeAll(const std::string& folder) {
    for (const auto& e : Entries(folder)) test::SetMTime(folder + e, time(nullptr) - 60);
}

TEST(TempFiles, WhatACrashLeftGoesAtTheNextStartAndNothingElse) {
    test::TempDir t;
    if (!test::HaveTool("zip")) GTEST_SKIP() << "needs zip";
    t.File("src/inner/a.txt", "archived");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(t.Path() + "src") + " && zip -qr ../a.zip inner"),
              0);
    std::string work = t.Folder("work");
    SetWorkFolder(work);
    int pipes[2][2];
    ASSERT_EQ(pipe(pipes[0]), 0);
    ASSERT_EQ(pipe(pipes[1]), 0);
    pid_t dead = MakeTempFilesInAChild(t.Path() + "a.zip", false, pipes[0][1]);
    char c = 0;
    ASSERT_EQ(read(pipes[0][0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    waitpid(dead, nullptr, 0);
    auto left = Entries(work);
    // Files written in the last seconds are left alone (a run may be between two steps).
    EXPECT_EQ(RemoveLeftoverTempFiles(), 0);
    EXPECT_EQ(Entries(work), left);
    AgeAll(work);
    // the spill file, the named file, arch/ with the extraction folder and its file
    ASSERT_GE(left.size(), 5u);

    // A second copy runs now and holds its own files.
    pid_t live = MakeTempFilesInAChild(t.Path() + "a.zip", true, pipes[1][1]);
    struct Reaper { // also when a check fails on the way
        pid_t pid;
        ~Reaper() {
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
        }
    } reaper{live};
    ASSERT_EQ(read(pipes[1][0], &c, 1), 1);
    auto both = Entries(work);
    ASSERT_GT(both.size(), left.size());
    AgeAll(work);
    // Files of other names are not the program's.
    t.File("work/notes.txt", "mine");
    t.File("work/SKR.txt", "mine too");
    t.File("work/arch/keep/x", "not an extraction");

    EXPECT_GE(RemoveLeftoverTempFiles(), 3);
    std::vector<std::string> now = Entries(work);
    for (const auto& e : left) {
        int expected = e == "arch/" ? 1 : 0;
        EXPECT_EQ(std::count(now.begin(), now.end(), e), expected) << e;
    }
    for (const auto& e : both) {
        bool running = std::find(left.begin(), left.end(), e) == left.end();
        EXPECT_EQ(std::count(now.begin(), now.end(), e), running ? 1 : e == "arch/") << e;
    }
    for (const char* keep : {"notes.txt", "SKR.txt", "arch/keep/x"})
        EXPECT_EQ(std::count(now.begin(), now.end(), keep), 1) << keep;

    kill(live, SIGKILL);
    waitpid(live, nullptr, 0);
    reaper.pid = -1;
    AgeAll(work);
    EXPECT_GE(RemoveLeftoverTempFiles(), 3);
    EXPECT_EQ(Entries(work), (std::vector<std::string>{"SKR.txt", "arch/", "arch/keep/",
                                                       "arch/keep/x", "notes.txt"}));
    SetWorkFolder(DefaultWorkFolder());
}

// The command line cleans its work folder as it starts.
TEST(TempFiles, TheCommandLineCleansAsItStarts) {
    test::TempDir t;
    std::string work = t.Folder("SKRTmp-" + std::to_string(getuid()));
    chmod(work.c_str(), 0700);
    t.File("SKRTmp-" + std::to_string(getuid()) + "/SKRa1b2c3", std::string(804 * 3, 'r'));
    t.File("SKRTmp-" + std::to_string(getuid()) + "/arch/SKRz9y8x7/entry.txt", "x");
    t.File("tree/f.txt", "x");
    AgeAll(work);
    std::string out;
    int rc =
        test::Run("TMPDIR=" + test::ShellQuote(t.Path()) + " " SEEKRAFT_CLI " find --format json " +
                      test::ShellQuote(t.Path() + "tree"),
                  &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(Entries(work), std::vector<std::string>{}); // "arch/" goes when empty
}

} // namespace
} // namespace skr

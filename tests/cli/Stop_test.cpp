// Ctrl-C on the command line stops the search as "Stop" does: what was found until then is
// written out, the exit status is 130, and the work folder is left empty.
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using skr::clitest::Catches;
using skr::clitest::Child;
using skr::clitest::Start;
using skr::clitest::WaitAtMost;
using skr::test::Entries;
using skr::test::ReadToEnd;
using skr::test::TempDir;

// Whether the process holds a file open whose path ends in `tail`.
bool HoldsOpen(pid_t pid, const std::string& tail) {
    // Every thread's descriptors: the text search's helpers keep tables of their own.
    std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec))
        for (const auto& fd : std::filesystem::directory_iterator(task.path() / "fd", ec)) {
            std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
            if (target.size() >= tail.size() &&
                target.compare(target.size() - tail.size(), tail.size(), tail) == 0)
                return true;
        }
    return false;
}

// A file of 64 GiB of holes with the text at its very end, in the subfolder "z" of the tree,
// so that it is searched after the files of the tree itself; reading it to its end would take
// many seconds.
bool MakeHugeFile(TempDir& t) {
    std::string huge = t.Folder("tree/z") + "huge.bin";
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = pwrite(fd, "needle\n", 7, int64_t{64} << 30) == 7;
    close(fd);
    return ok;
}

// Waits (generously) until the child reads the huge file.
bool ReachesHugeFile(pid_t pid) {
    for (int i = 0; i < 3000; ++i) {
        if (HoldsOpen(pid, "/z/huge.bin")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The work folder of a run with TMPDIR=tmp, empty.
std::vector<std::string> EmptyWorkFolder() {
    return {"SKRTmp-" + std::to_string(getuid()) + "/"};
}

TEST(CliStop, CtrlCWritesWhatWasFound) {
    // On one thread every file before the huge one is searched when it is opened. Helpers may
    // still hold files before it when it is opened, and a stop ends their searches too: what
    // they had not finished is not in the list, and nothing is in it twice.
    for (const std::string threads : {"0", ""}) {
        SCOPED_TRACE("text threads: " + (threads.empty() ? "default" : threads));
        TempDir t;
        std::string tree = t.Folder("tree");
        for (int i = 0; i < 5; ++i) t.File("tree/hit" + std::to_string(i) + ".txt", "a needle");
        ASSERT_TRUE(MakeHugeFile(t));
        std::string tmp = t.Folder("tmp");

        Child c = Start({"text", "--text", "needle", "--format", "json", tree}, tmp, threads);
        ASSERT_GT(c.pid, 0);
        ASSERT_TRUE(ReachesHugeFile(c.pid)) << "the search never reached the huge file";
        kill(c.pid, SIGINT);
        std::string err;
        std::thread readErr([&] { err = ReadToEnd(c.err); });
        std::string out = ReadToEnd(c.out);
        readErr.join();
        int status = 0;
        waitpid(c.pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal instead of stopping";
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_NE(err.find("Search stopped."), std::string::npos) << err;
        size_t found = 0;
        for (int i = 0; i < 5; ++i) {
            std::string name = "\"hit" + std::to_string(i) + ".txt\"";
            size_t at = out.find(name);
            if (at == std::string::npos) continue;
            ++found;
            EXPECT_EQ(out.find(name, at + 1), std::string::npos) << out;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), '\n')), found) << out;
        if (threads == "0") {
            EXPECT_EQ(found, 5u) << out;
        }
        EXPECT_EQ(out.find("huge.bin"), std::string::npos) << "read to its end after the stop";
        EXPECT_EQ(Entries(tmp), EmptyWorkFolder());
    }
}

TEST(CliStop, AReaderThatGoesEndsTheSearchAndItsFiles) {
    TempDir t;
    std::string tree = t.Folder("tree");
    // Enough found lines to fill the pipe before the huge file.
    for (int i = 0; i < 600; ++i)
        t.File("tree/hit" + std::to_string(i) + ".txt", "a needle\nanother needle\n");
    ASSERT_TRUE(MakeHugeFile(t));
    std::string tmp = t.Folder("tmp");

    Child c = Start({"text", "--text", "needle", "--line", "--format", "json", tree}, tmp);
    ASSERT_GT(c.pid, 0);
    ASSERT_TRUE(ReachesHugeFile(c.pid)) << "the search never reached the huge file";
    close(c.out); // the reader goes, as head does once it has its lines
    std::string err = ReadToEnd(c.err);
    int status = 0;
    waitpid(c.pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status) << ": " << err;
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_EQ(err.find("Search stopped."), std::string::npos) << err;
    EXPECT_EQ(Entries(tmp), EmptyWorkFolder()) << "the search's files are left";
}

// A ZIP of thousands of small entries, each with a twin: comparing them takes many seconds.
std::string MakeManyEntryZip(TempDir& t) {
    std::string src = t.Folder("src");
    for (int i = 0; i < 4000; ++i)
        t.File("src/f" + std::to_string(i) + ".txt", "content " + std::to_string(i % 2000) + "\n");
    std::string zip = t.Folder("tree") + "many.zip";
    if (skr::test::Run("cd " + skr::test::ShellQuote(src) + " && zip -q -r " +
                       skr::test::ShellQuote(zip) + " .") != 0)
        return {};
    return zip;
}

// The archive comparison of a duplicate search looks at the stop: SIGINT or SIGTERM ends it
// within 3 s with the status of a stop and output made of whole lines; a second signal ends
// the program at once.
TEST(CliStop, ArchiveDuplicatesEndSoonAfterASignal) {
    if (!skr::test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir t;
    ASSERT_FALSE(MakeManyEntryZip(t).empty());
    std::string tmp = t.Folder("tmp");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig == SIGINT ? "SIGINT" : "SIGTERM");
        Child c =
            Start({"dups", "--archives", "--content", "--format", "json", t.Path() + "tree"}, tmp);
        ASSERT_GT(c.pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        auto sent = std::chrono::steady_clock::now();
        kill(c.pid, sig);
        std::string err;
        std::thread readErr([&] { err = ReadToEnd(c.err); });
        std::string out = ReadToEnd(c.out);
        readErr.join();
        int status = WaitAtMost(c.pid, std::chrono::milliseconds(3000));
        auto took = std::chrono::steady_clock::now() - sent;
        ASSERT_NE(status, -1) << "still running 3 s after the signal";
        EXPECT_LT(took, std::chrono::seconds(3));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130) << err;
        EXPECT_TRUE(out.empty() || out.back() == '\n') << out;
        EXPECT_EQ(Entries(tmp), EmptyWorkFolder());
    }
    // The second signal: sent once the first has been taken (its handler is gone), while the
    // run still ends its stop.
    Child c =
        Start({"dups", "--archives", "--content", "--format", "json", t.Path() + "tree"}, tmp);
    ASSERT_GT(c.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(c.pid, SIGINT);
    while (Catches(c.pid)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(c.pid, SIGINT);
    int status = WaitAtMost(c.pid, std::chrono::milliseconds(1000));
    close(c.out);
    close(c.err);
    ASSERT_NE(status, -1) << "a second signal did not end the program";
    // Unless the stop was over before the second signal came, the signal ended it.
    if (WIFEXITED(status))
        EXPECT_EQ(WEXITSTATUS(status), 130);
    else
        EXPECT_EQ(WTERMSIG(status), SIGINT);
}

// Kills the child at once, as a crash would, once it has files in the work folder.
void KillWhenItHasFiles(const Child& c, const std::string& work) {
    for (int i = 0; i < 500 && skr::test::Entries(work).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(c.pid, SIGKILL);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    close(c.err);
}

// What a killed run leaves is as old as the crash: aged, so the next start takes it for a
// leftover at once (it keeps files written in the last seconds, which may be a live run's).
void Age(const std::string& folder) {
    skr::test::Run("find " + skr::test::ShellQuote(folder) + " -exec touch -h -d '-1 min' {} +");
}

// The work folder stays clean: the next start removes what a killed run left (its spill and
// extracted files, the folders below "arch/"), an empty "arch/" does not stay, and when
// "SKRTmp-<uid>" is refused (a planted link) each run's private folder goes with it, and one
// that a killed run left goes at the next start.
TEST(CliWorkFolder, KilledAndRefusedRunsLeaveNothing) {
    if (!skr::test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir t;
    std::string zip = MakeManyEntryZip(t);
    ASSERT_FALSE(zip.empty());
    std::string tmp = t.Folder("tmp"), work = tmp + "SKRTmp-" + std::to_string(getuid()) + "/";
    std::vector<std::string> dups = {"dups",     "--archives", "--content",
                                     "--format", "json",       t.Path() + "tree"};
    std::vector<std::string> find = {"find", "-m", "*.none", t.Path() + "tree"};
    auto runToEnd = [&](const std::vector<std::string>& args) {
        Child c = Start(args, tmp);
        std::thread drainErr([&] { ReadToEnd(c.err); });
        ReadToEnd(c.out);
        drainErr.join();
        int status = 0;
        waitpid(c.pid, &status, 0);
    };

    KillWhenItHasFiles(Start(dups, tmp), work);
    ASSERT_FALSE(Entries(work).empty()) << "the killed run left nothing to clean";
    Age(tmp);
    runToEnd(find);
    EXPECT_EQ(Entries(tmp), EmptyWorkFolder());
    EXPECT_TRUE(Entries(work).empty());
    runToEnd({"text", "--archives", "--text", "content 7", "--format", "json", t.Path() + "tree"});
    EXPECT_TRUE(Entries(work).empty()) << "an empty arch/ stays";

    // A planted link in the place of the work folder is refused.
    std::string other = t.Folder("elsewhere");
    ASSERT_EQ(rmdir(work.substr(0, work.size() - 1).c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), work.substr(0, work.size() - 1).c_str()), 0);
    const std::vector<std::string> onlyTheLink = Entries(tmp);
    ASSERT_EQ(onlyTheLink.size(), 1u);
    std::string link = "SKRTmp-" + std::to_string(getuid());
    for (int i = 0; i < 3; ++i) runToEnd(find);
    EXPECT_EQ(Entries(tmp), onlyTheLink);
    Child c = Start(dups, tmp);
    std::string own;
    for (int i = 0; i < 500 && own.empty(); ++i) {
        for (const auto& e : Entries(tmp))
            if (e.rfind(link + "-", 0) == 0) own = e.substr(0, e.find('/') + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(own.empty()) << "no private folder was made";
    KillWhenItHasFiles(c, tmp + own);
    Age(tmp + own);
    runToEnd(find);
    EXPECT_EQ(Entries(tmp), onlyTheLink);
    EXPECT_TRUE(Entries(other).empty());
}

} // namespace

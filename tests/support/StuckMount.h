// The stuck FUSE file system of tests/fuse/StuckFs.cpp (skr-stuck-fs, whose path the test
// program gets as SKR_STUCK_FS) mounted for a test, and the threads of a process that wait for
// it: for the tests of a program whose worker is stuck in the kernel.
#pragma once

#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace skr::test {

// The stuck file system mounted in a folder of its own while this lives: the server is killed
// and the mount taken away lazily at the end, whatever the test did, so that no hung mount
// stays behind (killing the server also ends every call stuck in it, with ENOTCONN).
class StuckMount {
public:
    // `stuck`: "read" or "readdir"; `interruptible`: the stuck call ends when its caller is
    // interrupted (as on a file system whose waits are killable), else only when the server
    // goes (the kernel holds the caller even against SIGKILL).
    // `pairs`: pairs of equal files the server adds in /pairs (see StuckFs.cpp).
    StuckMount(const std::string& stuck, bool interruptible, int pairs = 0) {
#ifndef SKR_STUCK_FS
        why_ = "built without libfuse3";
        (void)stuck;
        (void)interruptible;
        (void)pairs;
#else
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            why_ = "/dev/fuse is missing or not usable";
            return;
        }
        if (!HaveTool("fusermount3")) {
            why_ = "fusermount3 is not installed";
            return;
        }
        mount_ = dir_.Folder("mnt");
        mount_.pop_back();
        log_ = dir_.Path() + "server.log";
        const std::string& log = log_;
        server_ = fork();
        if (server_ == 0) {
            freopen(log.c_str(), "w", stderr);
            std::vector<const char*> argv = {SKR_STUCK_FS};
            if (interruptible) argv.push_back("--interruptible");
            const std::string count = std::to_string(pairs);
            if (pairs > 0) argv.insert(argv.end(), {"--pairs", count.c_str()});
            argv.insert(argv.end(), {stuck.c_str(), mount_.c_str(), nullptr});
            execv(SKR_STUCK_FS, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        struct stat parent, mnt;
        using Clock = std::chrono::steady_clock;
        for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
            int status = 0;
            if (waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                std::ifstream in(log);
                why_ = "the mount was refused: " + std::string(std::istreambuf_iterator<char>(in),
                                                               std::istreambuf_iterator<char>());
                return;
            }
            if (stat(dir_.Path().c_str(), &parent) == 0 && stat(mount_.c_str(), &mnt) == 0 &&
                mnt.st_dev != parent.st_dev)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        why_ = "the mount did not appear within 5 s";
#endif
    }
    ~StuckMount() {
        KillServer();
    }
    StuckMount(const StuckMount&) = delete;
    StuckMount& operator=(const StuckMount&) = delete;

    // Why the mount is not there (empty when it is).
    const std::string& Why() const {
        return why_;
    }
    const std::string& Path() const {
        return mount_;
    }
    std::string Tmp() {
        return dir_.Folder("tmp");
    }
    // The server's read calls so far: one for each request it takes from the kernel.
    long long Requests() const {
        std::ifstream in("/proc/" + std::to_string(server_) + "/io");
        std::string key;
        long long value = -1;
        while (in >> key >> value)
            if (key == "syscr:") return value;
        return -1;
    }
    // Whether the call that never answers has come to the server.
    bool CallCame() const {
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line))
            if (line == "stuck") return true;
        return false;
    }

    void KillServer() {
        if (server_ > 0) {
            kill(server_, SIGKILL);
            waitpid(server_, nullptr, 0);
            server_ = -1;
        }
        if (!mount_.empty())
            Run("fusermount3 -u -z " + ShellQuote(mount_) + " 2>/dev/null || umount -l " +
                ShellQuote(mount_) + " 2>/dev/null");
    }

private:
    TempDir dir_;
    std::string mount_, why_, log_;
    pid_t server_ = -1;
};

// The threads of the process that wait for an answer of a FUSE server.
inline std::set<std::string> WaitingForFuse(pid_t pid) {
    std::set<std::string> tids;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "wchan");
        std::string wchan;
        std::getline(in, wchan);
        if (wchan == "request_wait_answer") tids.insert(task.path().filename());
    }
    return tids;
}

} // namespace skr::test

// The stuck FUSE file system of tests/fuse/StuckFs.cpp (skr-stuck-fs, whose path the test
// program gets as SKR_STUCK_FS) mounted for a test, and whether a process has a thread stuck in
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
    StuckMount(const std::string& stuck, bool interruptible) {
#ifndef SKR_STUCK_FS
        why_ = "built without libfuse3";
        (void)stuck;
        (void)interruptible;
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
        std::string log = dir_.Path() + "server.log";
        server_ = fork();
        if (server_ == 0) {
            freopen(log.c_str(), "w", stderr);
            std::vector<const char*> argv = {SKR_STUCK_FS};
            if (interruptible) argv.push_back("--interruptible");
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
    std::string mount_, why_;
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

// Whether a thread of the process is stuck in the server: waiting for it now and 300 ms later
// (any call waits for a moment).
inline bool StuckInFuse(pid_t pid) {
    std::set<std::string> before = WaitingForFuse(pid);
    if (before.empty()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const std::string& tid : WaitingForFuse(pid))
        if (before.count(tid)) return true;
    return false;
}

} // namespace skr::test

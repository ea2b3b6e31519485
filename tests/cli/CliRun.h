// Running the command-line program in the tests: with no stored settings of the user, or as a
// copy of its own with a tuning file beside it.
#pragma once

#include "tests/support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace skr::clitest {

// The start of a shell command running seekraft-cli without the user's data folder.
inline std::string CliCommand() {
    return "XDG_CONFIG_HOME=/nonexistent-skr-config " + std::string(SEEKRAFT_CLI) + " ";
}

// seekraft-cli with `args` (shell words), without the user's data folder.
inline int Cli(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
    return test::Run(CliCommand() + args, out, err);
}

// A value of one JSON output line: a string with its backslash escapes undone, else the text
// up to the next comma or brace; empty when the key is missing.
inline std::string JsonField(const std::string& line, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    size_t p = line.find(k);
    if (p == std::string::npos) return std::string();
    p += k.size();
    if (line[p] != '"') return line.substr(p, line.find_first_of(",}", p) - p);
    std::string v;
    for (size_t i = p + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\') ++i;
        v += line[i];
    }
    return v;
}

// A copy of the program in a folder of its own, with `ini` as its "skr.ini".
class ProgramCopy {
public:
    explicit ProgramCopy(const std::string& ini) {
        exe_ = dir_.Path() + "seekraft-cli";
        std::filesystem::copy_file(SEEKRAFT_CLI, exe_);
        dir_.File("skr.ini", ini);
    }
    int Run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        return test::Run("XDG_CONFIG_HOME=/nonexistent-skr-config " + test::ShellQuote(exe_) + " " +
                             args,
                         out, err);
    }

private:
    test::TempDir dir_;
    std::string exe_;
};

// The lines of a text without their line ends (LF or CR LF).
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Whether `text` holds `part`.
inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A running seekraft-cli with pipes to its standard output and error.
struct Child {
    pid_t pid = -1;
    int out = -1, err = -1;
};

// `textThreads` (unless empty) sets the text search's helper threads. With `terminal`, standard
// output is a terminal (a pseudo-terminal in raw mode, so that the bytes come as written) and
// `out` reads it.
inline Child Start(const std::vector<std::string>& args, const std::string& tmpdir,
                   const std::string& textThreads = {}, bool terminal = false) {
    int o[2], e[2];
    if (terminal) {
        o[0] = posix_openpt(O_RDWR | O_NOCTTY);
        if (o[0] < 0 || grantpt(o[0]) != 0 || unlockpt(o[0]) != 0) return {};
        o[1] = open(ptsname(o[0]), O_RDWR | O_NOCTTY);
        termios raw{};
        if (o[1] < 0 || tcgetattr(o[1], &raw) != 0) return {};
        cfmakeraw(&raw);
        tcsetattr(o[1], TCSANOW, &raw);
    } else if (pipe(o) != 0) {
        return {};
    }
    if (pipe(e) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(o[1], 1);
        dup2(e[1], 2);
        // Only 1 and 2 hold the pipes, so that their ends are the program's own.
        for (int fd : {o[0], e[0], o[1], e[1]}) close(fd);
        setenv("TMPDIR", tmpdir.c_str(), 1);
        if (!textThreads.empty()) setenv("SKR_TEXT_THREADS", textThreads.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(SEEKRAFT_CLI));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SEEKRAFT_CLI, argv.data());
        _exit(127);
    }
    close(o[1]);
    close(e[1]);
    return {pid, o[0], e[0]};
}

// Whether the process (still there) has a handler for the signal.
inline bool Catches(pid_t pid, int sig = SIGINT) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!f) return false;
    char line[256];
    unsigned long long mask = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "SigCgt: %llx", &mask) == 1) break;
    std::fclose(f);
    return (mask >> (sig - 1)) & 1;
}

using skr::test::WaitAtMost;

} // namespace skr::clitest

// Running the command-line program in the tests: with no stored settings of the user, or as a
// copy of its own with a tuning file beside it.
#pragma once

#include "tests/support/TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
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

} // namespace skr::clitest

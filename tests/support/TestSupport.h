// Helpers shared by the tests: a fresh temporary tree removed at the end, files with given
// contents and times, and running the command-line program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skr::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The folder, with trailing "/".
    const std::string& Path() const { return path_; }
    // Makes a file (and its missing folders) below the folder; returns its full path.
    std::string File(const std::string& rel, const std::string& content = "");
    std::string Folder(const std::string& rel);

private:
    std::string path_;
};

// Sets the modification time of a path (UTC seconds).
void SetMTime(const std::string& path, int64_t unixSeconds);
// Runs a shell command; returns its exit status and fills its standard output.
int Run(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);
// Single-quotes a text for the shell.
std::string ShellQuote(const std::string& s);
// Whether a program is on PATH.
bool HaveTool(const std::string& name);

} // namespace skr::test

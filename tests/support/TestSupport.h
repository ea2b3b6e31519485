// Helpers shared by the tests: a fresh temporary tree removed at the end, files with given
// contents and times, and running the command-line program.
#pragma once

#include "records/SearchRecords.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace skr {
class RecordList;
}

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

// Makes `base` (with trailing "/") and folders below it until the path is at least `minLength`
// bytes long, each name of up to 242 bytes starting with `letter`; the path with trailing "/".
// Paths beyond PATH_MAX are made relative to each folder.
std::string DeepFolder(const std::string& base, size_t minLength, char letter = 'd');
// Writes and reads a file at a path of any length; ReadAt gives "(missing)" for none.
void WriteAt(const std::string& path, const std::string& content);
std::string ReadAt(const std::string& path);
// Reads a descriptor to its end and closes it.
std::string ReadToEnd(int fd);

// Waits for a child process to end, looking at least once, at most `limit`; its wait status,
// or -1 while it runs.
int WaitAtMost(pid_t pid, std::chrono::milliseconds limit);
// The state letter of a process's main thread (Z once it has ended while another thread still
// runs); empty when the process is gone.
std::string MainThreadState(pid_t pid);
// Whether a thread of the process is running or ready to run (state R).
bool AnyThreadRunnable(pid_t pid);

// Sets the modification time of a path (UTC seconds).
void SetMTime(const std::string& path, int64_t unixSeconds);
// Runs a shell command; returns its exit status and fills its standard output.
int Run(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);
// Record i of a list as a found-file record (a copy: its packed fields are not aligned), and
// a found-file record's path (its folder and name).
FoundRecord RecordAt(RecordList& list, int64_t i);
std::string RecordPath(const FoundRecord& r);
// Single-quotes a text for the shell.
std::string ShellQuote(const std::string& s);
// Whether a program is on PATH.
bool HaveTool(const std::string& name);

// While it lives, the process acts as the user "nobody" where it runs as root (root reads any
// file), so that permissions hold for it; the tree is handed to that user first.
class ActAsNobody {
public:
    explicit ActAsNobody(const std::string& tree);
    ~ActAsNobody();
    ActAsNobody(const ActAsNobody&) = delete;
    ActAsNobody& operator=(const ActAsNobody&) = delete;
    bool Active() const { return active_; }

private:
    bool active_ = false;
};

// A small tmpfs mounted on a fresh folder for the test's lifetime, to fill a disk for real.
// Mounted() is false where mounting is not allowed; such tests skip.
class SmallFs {
public:
    explicit SmallFs(const std::string& size = "256k");
    ~SmallFs();
    SmallFs(const SmallFs&) = delete;
    SmallFs& operator=(const SmallFs&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; } // with trailing "/"
    // Fills the volume with a file of its own until at most `leave` bytes are free.
    void Fill(int64_t leave = 0);
    // Removes the filler again.
    void Unfill();

private:
    TempDir dir_;
    std::string path_;
    bool mounted_ = false;
};

// Every entry below a folder (relative paths, folders with a trailing "/"), sorted; the
// contents, sizes, modes and times of its files in `State` to compare before and after.
std::vector<std::string> Entries(const std::string& folder);
std::string State(const std::string& folder);

} // namespace skr::test

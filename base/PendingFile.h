// A new file written out of sight and given its name only once it is whole. Where the file
// system can make an unnamed file in the target's folder, nothing at all is left behind when
// the program dies while writing; elsewhere the file is written under a hidden temporary name
// beside the target (".skr-" and six characters), removed on every failure.
#pragma once

#include <string>
#include <sys/types.h>

namespace skr {

// Links the open file `fd` under a fresh hidden name (".skr-" and six characters) in `folder`,
// through its /proc link; the new path, or empty with errno set.
std::string LinkUnderTempName(int fd, const std::string& folder);
// The same in the folder open as `folderFd`; the new name within it.
std::string LinkUnderTempNameAt(int fd, int folderFd);

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Opens a new file for writing in `folder` with `mode` (before the umask); false with
    // errno set.
    bool Open(const std::string& folder, mode_t mode);
    int Fd() const { return fd_; }
    // Closes the file and names it `target` (in the folder it was opened in): replacing a file
    // of that name when `replace`, else failing with EEXIST when one exists. On failure the
    // new file is gone and errno tells why.
    bool Commit(const std::string& target, bool replace);
    // Closes and removes the new file.
    void Discard();

private:
    bool CloseFile();
    int fd_ = -1;
    std::string folder_;
    std::string temp_; // its temporary name; empty for an unnamed file
};

} // namespace skr

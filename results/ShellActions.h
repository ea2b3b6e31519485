// Handing files and folders to the desktop: open with the associated program, show a folder in
// the file manager, and the program's own properties of a file, folder or volume. The core
// gathers what the properties show; the front end in use shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skr {

// What the properties dialog shows of one entry.
struct FileProperties {
    std::string Path;
    std::string Type;        // "File", "Folder", "Symbolic link", "FIFO", "Socket", "Device"
    std::string LinkTarget;  // for a symbolic link
    int64_t Size = 0;        // bytes (of the entry itself; a folder's own size)
    std::string Owner;       // user and group names (or numbers)
    std::string Permissions; // "rwxr-x---" and the octal form, "rwxr-x--- (0750)"
    double Modified = 0, Accessed = 0, Changed = 0; // local date-times
    uint64_t Links = 0;
    // The volume holding the entry.
    std::string MountPoint, FileSystem;
    int64_t VolumeSize = -1, VolumeFree = -1;
};

// Reads the properties of a path (a link is described, never followed); false with errno set.
bool ReadFileProperties(const std::string& path, FileProperties& out);
// The properties as lines of "label: value" text, for front ends without a dialog.
std::vector<std::string> PropertyLines(const FileProperties& p);

class IShell {
public:
    virtual ~IShell() = default;
    // The desktop's "open" of a file, with a working folder; failures are not reported.
    virtual void Open(const std::string& path, const std::string& workingFolder);
    // Shows a folder in the desktop's file manager; failures are not reported.
    virtual void ShowInFileManager(const std::string& path);
    // Shows the properties; the core's own shows them as an information text.
    virtual void ShowProperties(const FileProperties& properties);
};

// The shell in use; never null. Without a front end's own, "open" and "show in the file manager" go
// to the desktop's default handler (xdg-open, started without a shell and not waited for).
IShell& Shell();
void SetShell(IShell* shell);

void OpenWithShell(const std::string& path, const std::string& workingFolder);
void ShowInFileManager(const std::string& path);
// Properties of a drive or folder of the disk overview: "Error: " and the system's error number
// when the path cannot be read.
void ShowProperties(const std::string& path);
// Properties of a result row; false (and nothing shown) when the path cannot be read.
bool ShowItemProperties(const std::string& path);

} // namespace skr

// Emptying folders: deleting the files below a folder (optionally only those not modified after
// a cut-off) and removing the subfolders it empties; the size of a folder tree; and the silent
// deletion of a whole tree.
//
// None of them follows a symbolic link (a link is deleted or counted as the link itself) or
// enters another file system. Emptying never removes the starting folder or the program's work
// folder, never deletes a file this process holds open (the spill files of its record lists),
// and leaves sockets, FIFOs and device nodes alone: they belong to running programs.
#pragma once

#include <atomic>

#include <cstdint>
#include <string>

namespace skr {

class FolderEmptier {
public:
    // `dateLimit` is a date-time; with `useDateLimit` only files whose modification time is not
    // later than it are deleted.
    FolderEmptier(const std::string& folder, double dateLimit, bool useDateLimit);

    // Empties the starting folder; false when it cannot be opened (or is "/" or relative).
    bool DeleteAll();

    int64_t DeletedCount = 0;
    int64_t DeletedSize = 0; // bytes, the sizes of the folder listing
    std::string RootFolder;  // with trailing "/"
    bool UseDateLimit;
    double DateLimit;
    std::string LastParent; // the folder whose subfolder is being entered

private:
    struct Walk;
    bool CleanFolder(Walk& w, int dirFd, const std::string& folder);
};

struct EmptyResult {
    int64_t Count = 0;
    int64_t Size = 0;
};

// Runs a FolderEmptier over the folder and gives what it deleted.
EmptyResult EmptyFolder(const std::string& folder, bool useDateLimit, double dateLimit);

// The bytes of the files in the folder; with `recursive` of all its subfolders too (of the same
// file system). Folders themselves count 0; 0 for a folder that cannot be read. A set `stop`
// ends the count early (what was counted so far is returned).
int64_t FolderSize(const std::string& folder, bool recursive,
                   const std::atomic<bool>* stop = nullptr);

// Deletes the folder with everything in it, without questions or messages; true when it is
// gone. A symbolic link is removed as the link. Refuses "/", relative paths, and the work folder
// or a folder that holds it.
bool DeleteFolderTree(const std::string& folder);

} // namespace skr

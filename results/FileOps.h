// The file operations behind copy, move, delete and rename of the result list. Every one of
// them leaves a file either where it was or complete at its new place: a copy is written under
// a short-lived name in the target folder and put in place only when all of it arrived, a
// rename or move never replaces a file that was not meant to be replaced, and nothing is read
// from a FIFO, a device or a socket.
#pragma once

#include "records/SearchRecords.h"

#include <cstdint>
#include <functional>
#include <string>

namespace skr {

// Result codes of CopyFileData and MoveOrCopyFile.
enum CopyResult : int32_t {
    kCopyDone = 0,
    kCopyNoSource = -1,     // the source cannot be opened (or is no regular file or link)
    kCopyNoTarget = -2,     // the target cannot be created or put in place
    kCopyNoMemory = -3,     // no memory for the copy buffer
    kCopyDiskFull = -4,     // writing the target stopped short: no space left
    kCopyReadError = -5,    // reading the source failed, or it ended before its size
    kCopyWriteError = -6,   // writing the target failed for another reason
    kCopyCancelled = -7,    // the copy was cancelled; nothing was written
    kCopySourceStays = -20, // (move) the file was copied, but the source cannot be removed
};

// Called between blocks of long work: processes pending events and answers whether the work
// is to stop.
using WorkPump = std::function<bool()>;

// Copies `source` to `target` with its modification time and permission bits. A symbolic link
// is copied as a link. With `replace` an existing target is replaced (only once the copy is
// complete), otherwise an existing target makes it fail with kCopyNoTarget. With `durable`
// the data is on disk before the copy is put in place. `mode`, when not -1, are the permission
// bits to give the copy instead of the source's (limited by the umask, as for a new file).
int32_t CopyFileData(const std::string& source, const std::string& target, bool replace,
                     const WorkPump& pump = {}, bool durable = false, int32_t mode = -1);

// Moves a file: a rename within its volume, else a durable copy followed by removing the
// source. `replace` as for CopyFileData.
int32_t MoveOrCopyFile(const std::string& source, const std::string& target, bool replace,
                       const WorkPump& pump = {});

// Whether both paths name one file: same device and inode, the target taken both as it is and
// through a symbolic link. False when either does not exist.
bool SameFile(const std::string& source, const std::string& target);

// Whether the entry at `path` still has the size and modification time of its record (so it is
// the file that the search found, not one that changed since).
bool MatchesRecord(const std::string& path, const FoundRecord& rec);

// Whether an entry exists at the path (not following a symbolic link).
bool EntryExists(const std::string& path);

// Makes a folder and its missing parents; true when it exists as a folder afterwards.
bool MakeFolders(const std::string& folder);

// "<size text> - dd/mm/yyyy hh:mm" of the entry, or "* internal Error in MyGetFileInfoStr.... *".
std::string FileInfoText(const std::string& path);

// The folder part of a path (up to and including its last "/"). Linux paths have no drive
// part, so the folder is kept whole below a target ("/data/x/f.txt" gives "/data/x/").
std::string PathWithoutDrive(const std::string& path);

// Overwrites the whole content of a regular file `passes` times, every byte up to its length,
// each pass flushed to the disk; the length stays. False on any input/output error. `pump` is
// called before every block; when it answers stop after the overwriting has begun, the passes
// end there (true): the data is then partly overwritten, and the caller removes the file.
bool OverwriteFileData(const std::string& path, int passes, const WorkPump& pump = {});

// Overwrites a file 35 times and removes it under a fresh short-lived name in its folder.
// A file with further hard links is left as it is (false, errno EMLINK): its data still
// belongs to the other names. Anything that is not a regular file is only unlinked. True when
// the file was overwritten and is gone.
bool SecureDeleteFile(const std::string& path, const WorkPump& pump = {});
constexpr int kSecurePasses = 35;
constexpr int64_t kSecureBlock = 409600;

// Whether a folder (not a link to one) holds no entry besides "." and "..".
bool IsFolderEmpty(const std::string& folder);

} // namespace skr

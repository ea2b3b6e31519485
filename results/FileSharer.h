// Making one duplicate share the data of the file that is kept: a hard link (the target's name
// then names the kept file's inode) or a copy-on-write clone (the target stays a file of its
// own whose blocks are the kept file's until one of them is changed, FICLONE).
//
// Nothing is replaced on trust: just before, both files are opened and checked against what
// the search saw (size, time, device and inode), compared byte for byte, and checked again
// afterwards. The new file is made in the target's folder under a name of its own and renamed
// over the target, so the target's name always holds either the old file or the shared one.
// Where the file system shares blocks in place (FIDEDUPERANGE), a clone is made so instead:
// the kernel compares the ranges and the target stays its own file throughout. A clone keeps
// the target's permissions, owner, times and extended attributes; a hard link has the kept
// file's.
#pragma once

#include "base/UniqueFd.h"
#include "results/FileOps.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace skr {

enum class ShareMethod { HardLink, Clone };

// How replacing one file went. Everything but Replaced leaves the target as it was.
enum class ShareResult {
    Replaced,
    AlreadyShared,   // the target is already a name of the kept file
    InArchive,       // an entry inside an archive cannot share data
    NotWhole,        // the path did not fit its field, so it is not known whole
    Missing,         // the target or the kept file is gone
    Changed,         // size, time, device, inode or content differ from what the search found
    Unreadable,      // the target or the kept file may not be read
    OtherFileSystem, // kept file and target lie on different file systems
    ReadOnlyTarget,  // the target is read-only
    ReadOnlyFolder,  // the target's folder (or its file system) cannot be written
    CloneRefused,    // the file system cannot clone (FICLONE failed)
    TooManyLinks,    // the kept file has as many hard links as its file system allows
    OwnerNotKept,    // the clone could not be given the target's owner
    Failed,          // another input/output error
    Stopped,         // the run was stopped while the files were compared
};
constexpr int kShareResultCount = static_cast<int>(ShareResult::Stopped) + 1;

// The reason shown for a result ("changed since the search", ...).
const char* ShareResultText(ShareResult r);
// Whether a skip is a failure the user must hear of (not an archive entry, not a file that
// already shares the data, not a stop).
bool IsShareError(ShareResult r);

// A file as the search found it: its path, size and time, and its device and inode when known.
struct SharedFile {
    std::string Path;
    int64_t Size = 0;
    double Modified = 0; // date-time as the records keep it
    bool HaveIdentity = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
};

// The identity of a regular file at `path` (not following a link) into `file`; false when it
// is none.
bool TakeIdentity(SharedFile& file);

struct ShareOutcome {
    ShareResult Result = ShareResult::Failed;
    // Bytes the target's own data took that are free once it shares the kept file's (0 for a
    // target that has other names left, or whose blocks were already shared).
    int64_t Gained = 0;
    // The target's device and inode afterwards (the kept file's for a hard link, the clone's).
    dev_t Dev = 0;
    ino_t Ino = 0;
};

// Replaces files one after the other. What the files of one run have in common is kept
// between them: the kept file stays open while its copies are replaced (its name is checked
// to hold it, unchanged, before each), the compare buffers, the folders found writable.
class FileSharer {
public:
    FileSharer();
    ~FileSharer();
    FileSharer(const FileSharer&) = delete;
    FileSharer& operator=(const FileSharer&) = delete;

    // Makes `target` share the data of `kept`. With `dryRun` every check is made and nothing
    // is changed (Replaced then means: would be replaced). `pump` is asked between blocks of
    // the comparison whether to stop.
    ShareOutcome Share(const SharedFile& kept, const SharedFile& target, ShareMethod method,
                       bool dryRun = false, const WorkPump& pump = {});

private:
    ShareResult OpenKept(const SharedFile& kept);
    // The folder open for looking up names in it (O_PATH), -1 with errno set.
    int FolderFd(const std::string& folder);
    // Whether files may be made and renamed in the folder (open as `fd`).
    bool FolderWritable(const std::string& folder, int fd);
    ShareResult CompareContent(int target, int64_t size, const WorkPump& pump);
    // Shares the target's blocks with the kept file's in place (FIDEDUPERANGE), the kernel
    // comparing each range; CloneRefused when the file system does not offer it for the file.
    ShareResult ShareInPlace(int target, const struct stat& ts, int64_t size, const WorkPump& pump);
    // Gives the clone the target's extended attributes (its access control lists among
    // them); false when one cannot be set.
    static bool CopyExtendedAttributes(int from, int to);
    void CloseKept();

    UniqueFd kept_;
    struct stat keptStat_ {};
    std::string keptPath_;
    std::unique_ptr<char[]> a_, b_;
    // The kept file's bytes are in a_ (a file of at most one block, read once for all of its
    // copies while it stays unchanged).
    bool keptRead_ = false;
    std::unordered_map<std::string, bool> writable_;
    std::unordered_map<std::string, UniqueFd> folders_;
    // Devices whose file system does not share blocks in place.
    std::unordered_set<dev_t> noDedupe_;
};

} // namespace skr

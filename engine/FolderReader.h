// Reading one folder for the walk: its entries with their listing types and, for the entries
// whose status the walk needs, their lstat data. A FolderPrefetcher reads the folders that a
// walk will enter next on helper threads, so that the walk itself (which must keep its order)
// mostly finds its folders already read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace skr {

struct FolderListing {
    struct Item {
        size_t nameOff;
        uint16_t nameLen;
        uint8_t type; // d_type of the listing
        ino_t ino;    // inode number of the listing
        bool folder;  // known to be a folder
        bool statted; // `st` holds the entry's lstat data
        struct stat st;
    };
    bool opened = false; // the folder could be opened (and is no pseudo file system)
    std::string names;   // the entry names, each followed by a zero byte
    std::vector<Item> items;
    const char* Name(const Item& i) const { return names.data() + i.nameOff; }
};

// Whether the walk needs the status of an entry, from its name and listing type.
using NeedsStatusFn = std::function<bool(const char* name, size_t len, uint8_t type)>;

// Lists an open folder and reads the status of the entries that need it (every entry whose
// listing type is unknown). The descriptor stays open.
void ReadListing(int fd, FolderListing& out, const NeedsStatusFn& needsStatus);

// Opens a folder by its full path, accepting it only when it is the folder a listing showed
// (inode `ino`): so that no link swapped in on the way can lead the walk elsewhere. -1 on
// failure.
int OpenListedFolder(const std::string& path, ino_t ino);

// Whether a folder descriptor lies on one of the given devices (pseudo file systems).
bool OnDevice(int fd, const std::set<dev_t>& devices);

class FolderPrefetcher {
public:
    // `isExcluded` tells which folders the walk never enters. Folders are named by their full
    // paths, with trailing "/".
    FolderPrefetcher(NeedsStatusFn needsStatus, std::function<bool(const std::string&)> isExcluded,
                     const std::set<dev_t>& pseudoDevices, int threads);
    ~FolderPrefetcher();

    // The subfolders (full paths with the inode numbers their parent listed, in walk order)
    // that the walk will enter next.
    using Folder = std::pair<std::string, ino_t>;
    void Submit(const std::vector<Folder>& folders);
    // The listing of a folder read ahead, waiting while it is being read; null when it was not
    // read ahead (the walk then reads it itself).
    std::unique_ptr<FolderListing> Take(const std::string& folder);

    static int DefaultThreads();

private:
    enum class State { Queued, Reading, Done };
    struct Slot {
        State state = State::Queued;
        ino_t ino = 0;
        std::unique_ptr<FolderListing> listing;
    };
    void Work();
    void PushLocked(const std::vector<Folder>& folders);

    NeedsStatusFn needsStatus_;
    std::function<bool(const std::string&)> isExcluded_;
    const std::set<dev_t>& pseudo_;
    std::mutex m_;
    std::condition_variable work_, done_;
    std::vector<std::string> stack_; // next folder to read on top
    std::unordered_map<std::string, Slot> slots_;
    size_t heldEntries_ = 0;
    std::string waitingFor_; // the folder the walk waits for, if any
    size_t idle_ = 0;        // helpers waiting for work
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace skr

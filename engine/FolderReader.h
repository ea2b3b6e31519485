// Reading one folder for the walk: its entries with their listing types and, for the entries
// whose status the walk needs, the lstat data it uses. A FolderPrefetcher reads the folders
// that a walk will enter on helper threads, so that the walk itself (which must keep its
// order) mostly finds its folders already read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace skr {

struct FolderListing {
    // One entry; the status fields hold lstat data when `statted` is set.
    struct Item {
        uint32_t nameOff;
        uint16_t nameLen;
        uint8_t type; // d_type of the listing
        bool folder;  // known to be a folder
        bool statted;
        uint8_t probe; // kNotProbed, or what a helper found out about the file (kProbe...)
        uint32_t mode;
        ino_t ino; // inode number of the listing
        int64_t size;
        int64_t mtimeSec;
        int64_t mtimeNsec;
    };
    bool opened = false; // the folder could be opened (and is no pseudo file system)
    std::string names;   // the entry names, each followed by a zero byte
    std::vector<Item> items;
    const char* Name(const Item& i) const { return names.data() + i.nameOff; }
    std::string_view NameView(const Item& i) const { return {names.data() + i.nameOff, i.nameLen}; }
};

// Whether the walk needs the status of an entry, from its name and listing type.
using NeedsStatusFn = std::function<bool(std::string_view name, uint8_t type)>;

// What a helper found out about a file the walk will look into (an archive): kProbeOpens when
// it opens as an archive, kProbeDoesNot when not; kNotProbed when the walk does not look
// into it or nobody tried. The walk skips opening a file that a helper found no archive.
enum : uint8_t { kNotProbed = 0, kProbeOpens = 1, kProbeDoesNot = 2 };
using ProbeFn =
    std::function<uint8_t(const std::string& folder, std::string_view name, uint32_t mode)>;

// Lists an open folder and reads the status of the entries that need it (every entry whose
// listing type is unknown). The descriptor stays open. `progress`, when given, is counted up
// as the reading goes on.
void ReadListing(int fd, FolderListing& out, const NeedsStatusFn& needsStatus,
                 std::atomic<uint32_t>* progress = nullptr);

// Opens a folder by its full path, accepting it only when it is the folder a listing showed
// (inode `ino`): so that no link swapped in on the way can lead the walk elsewhere. -1 on
// failure.
int OpenListedFolder(const std::string& path, ino_t ino);

// Whether a folder descriptor lies on one of the given devices (pseudo file systems).
bool OnDevice(int fd, const std::set<dev_t>& devices);

// Reads the folders of one walk ahead on helper threads. The walk hands over each folder's
// subfolders as nodes, in its order, and later takes each node's listing: read by a helper
// (waiting while a helper reads it), or, when no helper has started on it, read by the walk
// itself. Helpers take the queued node that comes first in the walk's order, so that they
// work just ahead of the walk; the entries read and not yet taken are bounded.
class FolderPrefetcher {
public:
    enum NodeState : int { kQueued, kReading, kPublishing, kDone, kClaimed, kStolen };
    struct Node {
        std::atomic<int> state{kQueued};
        std::atomic<uint32_t> progress{0};      // counted up while a helper reads it
        uint32_t item = 0;                      // position of the folder in its parent's listing
        ino_t ino = 0;                          // inode number the parent listed
        std::string path;                       // full path with trailing "/"
        std::string order;                      // position in the walk's order (see BuildChildren)
        std::unique_ptr<FolderListing> listing; // null when the helper could not open it
        std::vector<std::shared_ptr<Node>> children; // set with the listing
        bool root = false; // a walk folder: opened by its path as given (see TmySearch)
    };
    using NodePtr = std::shared_ptr<Node>;

    // `isExcluded` tells which folders the walk never enters. Folders are named by their full
    // paths, with trailing "/".
    FolderPrefetcher(NeedsStatusFn needsStatus, std::function<bool(const std::string&)> isExcluded,
                     const std::set<dev_t>& pseudoDevices, int threads, ProbeFn probe = nullptr);
    ~FolderPrefetcher();

    // Hands the folders that walks will start from to the helpers, in walk order (their
    // paths with trailing "/"); the walks find them with Root.
    void AddRoots(const std::vector<std::string>& paths);
    // The node of walk folder k of AddRoots, or null.
    NodePtr Root(size_t k) const { return k < roots_.size() ? roots_[k] : nullptr; }
    // Makes the child nodes of a folder the walk has read itself and hands them to the
    // helpers.
    void MakeChildren(Node& node, const FolderListing& listing);
    // The listing of a node read by a helper; null when the walk is to read it itself (no
    // helper started on it, the helper could not open it, or it takes too long). After a
    // null the walk reads the folder and calls MakeChildren.
    std::unique_ptr<FolderListing> Take(Node& node);
    // The walk is done with a listing that a helper read.
    void Release(const FolderListing& listing);

    static int DefaultThreads();

private:
    void Work();
    void Push(std::vector<NodePtr>& nodes, size_t keepForSelf);
    std::vector<NodePtr> BuildChildren(const Node& parent, const FolderListing& listing);

    NeedsStatusFn needsStatus_;
    std::function<bool(const std::string&)> isExcluded_;
    ProbeFn probe_;
    const std::set<dev_t>& pseudo_;
    std::mutex m_;
    std::condition_variable work_;
    std::vector<NodePtr> roots_;
    std::vector<NodePtr> queue_;   // a heap: the folder that comes first in the walk in front
    std::atomic<int64_t> held_{0}; // entries read ahead and not yet released by the walk
    std::atomic<int> capWaiters_{0};
    size_t idle_ = 0; // helpers waiting for work
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace skr

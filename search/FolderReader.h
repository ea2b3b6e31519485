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
    // One entry; the status fields hold lstat data when `statted` is set. A plain file whose
    // status is read later, by whoever opens it, has `later` set instead.
    struct Item {
        uint32_t nameOff;
        uint16_t nameLen;
        uint8_t type; // d_type of the listing
        bool folder;  // known to be a folder
        bool statted;
        bool later;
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

// What the walk needs of an entry, from its name and listing type: nothing (it cannot be
// found), its status now, or (a plain file by its listing type) its status later.
enum class EntryNeed : uint8_t { kNothing, kStatus, kLater };
using NeedsStatusFn = std::function<EntryNeed(std::string_view name, uint8_t type)>;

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

// A folder descriptor kept open for the subfolders that helpers will open relative to it
// (one name lookup instead of one per path component); closed when the last of them is done.
class SharedDirFd {
public:
    SharedDirFd(int fd, std::atomic<int>& count) : fd_(fd), count_(count) { ++count_; }
    ~SharedDirFd();
    SharedDirFd(const SharedDirFd&) = delete;
    SharedDirFd& operator=(const SharedDirFd&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
    std::atomic<int>& count_;
};

// Reads the folders of one or more walks ahead on a pool of helper threads. Each walk hands
// over its subfolders as nodes, in its order, and later takes each node's listing: read by a
// helper (waiting while a helper reads it), or, when no helper has started on it, read by the
// walk itself. Within a walk, helpers take the queued node that comes first in its order, so
// that they work just ahead of it. Among the walks, a walk that has started is served before
// the ones still waiting to start (these in the order they will start), and among those the
// walk with the fewest entries read ahead comes first; so a walk that starts later finds
// much of its tree already read. The entries read and not yet taken are bounded, for all
// walks together.
class FolderPrefetcher {
public:
    struct Walk;
    enum NodeState : int { kQueued, kReading, kPublishing, kDone, kClaimed, kStolen };
    struct Node {
        std::atomic<int> state{kQueued};
        std::atomic<uint32_t> progress{0};      // counted up while a helper reads it
        uint32_t item = 0;                      // position of the folder in its parent's listing
        ino_t ino = 0;                          // inode number the parent listed
        Walk* walk = nullptr;                   // the walk it belongs to
        std::string path;                       // full path with trailing "/"
        std::string order;                      // position in the walk's order (see BuildChildren)
        std::shared_ptr<SharedDirFd> parentFd;  // the parent folder, when still open
        std::unique_ptr<FolderListing> listing; // null when the helper could not open it
        std::vector<std::shared_ptr<Node>> children; // set with the listing
        bool root = false; // a walk folder: opened by its path as given (see FolderWalker)
    };
    using NodePtr = std::shared_ptr<Node>;

    // What a helper needs to read one walk's folders. `isExcluded` tells which folders the
    // walk never enters. Folders are named by their full paths, with trailing "/".
    struct WalkFns {
        NeedsStatusFn needsStatus;
        std::function<bool(const std::string&)> isExcluded;
        ProbeFn probe;
    };

    FolderPrefetcher(const std::set<dev_t>& pseudoDevices, int threads);
    ~FolderPrefetcher();
    FolderPrefetcher(const FolderPrefetcher&) = delete;
    FolderPrefetcher& operator=(const FolderPrefetcher&) = delete;

    // Adds a walk and hands the folders it will start from (with their subfolders; paths
    // with trailing "/") to the helpers, in its order; the walk finds them with Root. Walks
    // start in the order they were added. Returns the walk's number.
    size_t AddWalk(WalkFns fns, const std::vector<std::string>& roots);
    // The walk has begun to take its folders.
    void StartWalk(size_t walk);
    // The walk is over (or will not run): nothing more of it is read, and what was read for
    // it no longer counts against the bound. Returns when no helper uses the walk's
    // functions any more.
    void EndWalk(size_t walk);
    // The node of walk folder k of AddWalk, or null.
    NodePtr Root(size_t walk, size_t k) const;
    // A node for a folder that the walk reads itself (a walk folder not given to AddWalk).
    NodePtr OwnRoot(size_t walk, const std::string& path);
    // Makes the child nodes of a folder the walk has read itself and hands them to the
    // helpers.
    void MakeChildren(Node& node, const FolderListing& listing);
    // The listing of a node read by a helper (it stays with the node); null when the walk is
    // to read it itself (no helper started on it, the helper could not open it, or it takes
    // too long). After a null the walk reads the folder and calls MakeChildren.
    const FolderListing* Take(Node& node);
    // The walk is done with a node and all below it. Its listing goes back to the helpers to
    // be filled again, and the node is freed by a helper: memory is reused or freed by the
    // threads that allocate it, so that the walk does not wait for their allocator's locks.
    void Retire(NodePtr node);

    // Every walk is over and no other will be added: the helpers end now, in parallel with
    // whatever the caller does next; the destructor then only waits for them.
    void StopHelpers();

    static int DefaultThreads();

private:
    void Work();
    // Called with the lock held: the node that a helper should read next, or null.
    NodePtr PopNext();
    // Called with the lock held: queues the nodes and returns how many helpers to wake.
    size_t Push(Walk& walk, std::vector<NodePtr>& nodes, size_t from);
    void Wake(size_t n);
    // A helper is done reading the walk's folders.
    void Leave(Walk& walk);
    // Hands a node's listing to the walk, waking it when it waits for it.
    void Publish(Node& node);
    std::vector<NodePtr> BuildChildren(const Node& parent, const FolderListing& listing);
    // Counts entries read ahead for a walk (nothing, once the walk is over).
    void Hold(Walk& walk, int64_t n);
    bool Capped() const;
    // An empty listing: one the walks are done with, or a new one.
    using Stash = std::vector<std::unique_ptr<FolderListing>>;
    std::unique_ptr<FolderListing> NewListing(Stash& stash);
    // Hands what the walk is done with to the helpers.
    void HandBack(Walk& walk);

    // The lock of the queues, held for a few queue operations only: a thread that finds it
    // taken tries again for a moment before it sleeps, which saves most sleeps and wake-ups.
    class BriefLock {
    public:
        void lock();
        void unlock() { m_.unlock(); }

    private:
        std::mutex m_;
    };

    const std::set<dev_t>& pseudo_;
    mutable BriefLock m_;
    // Under m_: counted up whenever there may be new work (or room) for idle helpers, who
    // wait on workCv_ for it to change.
    uint32_t gen_ = 0;
    std::condition_variable_any workCv_;
    std::condition_variable_any endCv_; // EndWalk waits for the helpers still reading
    // A walk that takes a folder in the middle of its hand-over waits on handCv_ (counted in
    // takers_) until the helper has published it.
    std::mutex handMutex_;
    std::condition_variable handCv_;
    std::atomic<int> takers_{0};
    std::vector<std::unique_ptr<Walk>> walks_; // in the order they start
    std::atomic<int64_t> held_{0};             // entries read ahead and not yet released, all walks
    std::atomic<int> idle_{0};                 // helpers waiting for work
    std::mutex spareMutex_;
    std::vector<std::unique_ptr<FolderListing>> spare_; // listings to fill again
    std::vector<NodePtr> retired_;                      // nodes for a helper to free
    std::atomic<int> openFds_{0}; // folder descriptors kept open for subfolders
    int maxOpenFds_ = 0;
    std::atomic<bool> quit_{false};
    int threads_;
    std::thread starter_;             // the first helper, which starts the others
    std::vector<std::thread> others_; // written by the starter only
};

} // namespace skr

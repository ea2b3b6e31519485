#include "search/FolderReader.h"

#include "base/HandOverSeam.h"
#include "base/ReadHook.h"
#include "base/UsableCores.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace skr {

namespace {
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

// Entries read ahead and not yet taken by the walks, all together: enough to keep the
// helpers busy and the walks fed, small enough (about 70 bytes each) to stay near 10 MB.
constexpr int64_t kMaxHeldEntries = 1 << 17;
// Folder descriptors kept open at most for subfolders to be opened relative to them.
constexpr rlim_t kMaxSharedFds = 256;
// Listings kept to be filled again, and the largest one kept (its entries and name bytes):
// together with the helpers' few at hand, at most a few MB.
constexpr size_t kMaxSpareListings = 64;
constexpr size_t kMaxSpareItems = 1024;
constexpr size_t kMaxSpareNameBytes = 32 * 1024;
// Nodes the walks are done with, kept at most for a helper to free.
constexpr size_t kMaxRetired = 4096;
// Nodes a walk hands back at once, and listings a helper takes at once.
constexpr size_t kRetireBatch = 64;
constexpr size_t kStashListings = 8;

std::atomic<int> gLivePrefetchers{0};

// A short pause in a spin loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    for (int i = 0; i < 32; ++i) __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}
} // namespace

void ReadListing(int fd, FolderListing& out, const NeedsStatusFn& needsStatus,
                 std::atomic<uint32_t>* progress) {
    BeforeRead();
    out.opened = true;
    alignas(8) char buf[65536];
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long pos = 0; pos < n;) {
            auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
            pos += d->d_reclen;
            const char* nm = d->d_name;
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
            size_t len = std::strlen(nm);
            FolderListing::Item it{};
            it.nameOff = static_cast<uint32_t>(out.names.size());
            it.nameLen = static_cast<uint16_t>(len);
            it.type = d->d_type;
            it.ino = static_cast<ino_t>(d->d_ino);
            it.folder = d->d_type == DT_DIR;
            it.statted = false;
            it.later = false;
            out.items.push_back(it);
            out.names.append(nm, len + 1); // with its zero byte
        }
        if (progress) progress->fetch_add(1, std::memory_order_relaxed);
    }
    uint32_t statted = 0;
    for (auto& it : out.items) {
        if (it.type != DT_UNKNOWN) {
            EntryNeed need = needsStatus(out.NameView(it), it.type);
            if (need == EntryNeed::kNothing) continue;
            if (need == EntryNeed::kLater && it.type == DT_REG) {
                it.later = true;
                continue;
            }
        }
        if (progress && ++statted % 32 == 0) progress->fetch_add(1, std::memory_order_relaxed);
        struct stat st;
        if (fstatat(fd, out.Name(it), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            it.statted = true;
            it.folder = S_ISDIR(st.st_mode);
            it.mode = st.st_mode;
            it.size = st.st_size;
            it.mtimeSec = st.st_mtim.tv_sec;
            it.mtimeNsec = st.st_mtim.tv_nsec;
        } else if (it.type == DT_UNKNOWN) {
            it.folder = false; // vanished since it was listed
        }
    }
}

int OpenListedFolder(const std::string& path, ino_t ino) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_ino != ino) {
        close(fd);
        return -1;
    }
    return fd;
}

bool OnDevice(int fd, const std::set<dev_t>& devices) {
    if (devices.empty()) return false;
    struct stat st;
    return fstat(fd, &st) == 0 && devices.count(st.st_dev) != 0;
}

void FolderPrefetcher::BriefLock::lock() {
    for (int i = 0; i < 100; ++i) {
        if (m_.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    m_.lock();
}

SharedDirFd::~SharedDirFd() {
    close(fd_);
    --count_;
}

struct FolderPrefetcher::Walk {
    WalkFns fns;
    // Touched by the walk's own thread only: what it is done with, handed back in batches.
    std::vector<NodePtr> retiring;
    std::vector<std::unique_ptr<FolderListing>> returning;
    std::vector<NodePtr> roots;
    std::vector<NodePtr> queue;   // a heap under the lock: the first folder in the walk in front
    std::atomic<int64_t> held{0}; // entries read ahead for this walk and not yet released
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::atomic<int> reading{0}; // helpers reading its folders now
};

namespace {
// Orders a queue so that its front is the folder that comes first in the walk's order.
struct LaterInWalk {
    bool operator()(const FolderPrefetcher::NodePtr& a, const FolderPrefetcher::NodePtr& b) const {
        return a->order > b->order;
    }
};

// A walk still waiting to start is served as if it held this many more entries per walk
// starting before it: the walks that run get the helpers first, but not all of them.
constexpr int64_t kWaitingBias = 1 << 14;

// The order text of position k: big-endian, so that comparing texts compares positions.
void AppendPosition(std::string& order, uint32_t k) {
    for (int shift = 24; shift >= 0; shift -= 8)
        order.push_back(static_cast<char>((k >> shift) & 0xff));
}

// The last component of a folder path with trailing "/".
std::string LastName(const std::string& path) {
    size_t end = path.size() - 1;
    size_t slash = path.rfind('/', end - 1);
    return path.substr(slash + 1, end - slash - 1);
}
} // namespace

int FolderPrefetcher::DefaultThreads() {
    int hw = static_cast<int>(UsableCores());
    if (hw <= 2) return 0;
    // The processors are shared among the pools running at once, but generously: the walks
    // rarely read at the same pace, and a pool's helpers end with it.
    int live = gLivePrefetchers.load();
    int n = std::min(hw - 1, 2 * (hw - 1) / (live + 1));
    return n < 1 ? 1 : n;
}

FolderPrefetcher::FolderPrefetcher(const std::set<dev_t>& pseudoDevices, int threads)
    : pseudo_(pseudoDevices), threads_(threads < 0 ? 0 : threads) {
    // Descriptors kept open for subfolders stay well below the process's limit: the walks,
    // archives and record lists need theirs.
    struct rlimit rl {};
    rlim_t soft = getrlimit(RLIMIT_NOFILE, &rl) == 0 ? rl.rlim_cur : 1024;
    maxOpenFds_ = static_cast<int>(std::min<rlim_t>(kMaxSharedFds, soft / 8));
    ++gLivePrefetchers;
    // The first helper starts the others, so that the walks need not wait for them.
    if (threads > 0)
        starter_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "skr-read-ahead");
            for (int i = 1; i < threads_ && !quit_.load(); ++i)
                others_.emplace_back([this] {
                    pthread_setname_np(pthread_self(), "skr-read-ahead");
                    Work();
                });
            Work();
        });
}

void FolderPrefetcher::StopHelpers() {
    quit_ = true;
    Wake(threads_);
}

FolderPrefetcher::~FolderPrefetcher() {
    StopHelpers();
    // The starter has made all the others it makes once it has ended.
    if (starter_.joinable()) starter_.join();
    for (auto& t : others_) t.join();
    --gLivePrefetchers;
}

std::vector<FolderPrefetcher::NodePtr>
FolderPrefetcher::BuildChildren(const Node& parent, const FolderListing& listing) {
    const std::string& path = parent.path;
    std::vector<NodePtr> children;
    for (uint32_t i = 0; i < listing.items.size(); ++i) {
        const auto& item = listing.items[i];
        if (!item.folder) continue;
        std::string p;
        p.reserve(path.size() + item.nameLen + 1);
        p.append(path).append(listing.Name(item), item.nameLen).push_back('/');
        if (parent.walk->fns.isExcluded(p)) continue;
        auto child = std::make_shared<Node>();
        child->item = i;
        child->ino = item.ino;
        child->walk = parent.walk;
        child->path = std::move(p);
        // Position in the walk's order: the parent's, then the child's number, so that a
        // parent comes before its children and these before the parent's next sibling.
        child->order.reserve(parent.order.size() + 4);
        child->order.append(parent.order);
        AppendPosition(child->order, static_cast<uint32_t>(children.size()));
        children.push_back(std::move(child));
    }
    return children;
}

bool FolderPrefetcher::Capped() const {
    return held_.load() >= kMaxHeldEntries;
}

void FolderPrefetcher::Hold(Walk& walk, int64_t n) {
    walk.held.fetch_add(n);
    held_.fetch_add(n);
    // EndWalk takes the walk's count out of the total once; what comes after is taken back
    // here.
    if (walk.ended.load()) held_.fetch_sub(walk.held.exchange(0));
}

FolderPrefetcher::NodePtr FolderPrefetcher::PopNext() {
    if (Capped()) return nullptr;
    for (;;) {
        Walk* best = nullptr;
        int64_t bestScore = 0, waiting = 0;
        for (auto& w : walks_) {
            if (w->ended.load(std::memory_order_relaxed)) continue;
            int64_t score = w->held.load(std::memory_order_relaxed);
            if (!w->started.load(std::memory_order_relaxed)) score += kWaitingBias * ++waiting;
            if (w->queue.empty()) continue;
            if (!best || score < bestScore) best = w.get(), bestScore = score;
        }
        if (!best) return nullptr;
        std::pop_heap(best->queue.begin(), best->queue.end(), LaterInWalk{});
        NodePtr node = std::move(best->queue.back());
        best->queue.pop_back();
        // A node the walk has read itself meanwhile is passed over.
        if (node->state.load(std::memory_order_relaxed) == kQueued) return node;
    }
}

size_t FolderPrefetcher::Push(Walk& walk, std::vector<NodePtr>& nodes, size_t from) {
    if (walk.ended.load(std::memory_order_relaxed) || from >= nodes.size()) return 0;
    for (size_t i = from; i < nodes.size(); ++i) {
        walk.queue.push_back(nodes[i]);
        std::push_heap(walk.queue.begin(), walk.queue.end(), LaterInWalk{});
    }
    // Wake only as many helpers as there is new work for: waking all costs more than it brings.
    return std::min(nodes.size() - from, static_cast<size_t>(idle_.load()));
}

void FolderPrefetcher::Wake(size_t n) {
    if (n == 0) return;
    AtHandOver(HandOverPoint::kWake);
    {
        std::lock_guard<BriefLock> lock(m_);
        ++gen_;
    }
    // Outside the lock, so that a woken helper does not at once wait for it.
    if (n >= static_cast<size_t>(threads_))
        workCv_.notify_all();
    else
        for (size_t i = 0; i < n; ++i) workCv_.notify_one();
}

size_t FolderPrefetcher::AddWalk(WalkFns fns, const std::vector<std::string>& roots) {
    auto walk = std::make_unique<Walk>();
    walk->fns = std::move(fns);
    for (uint32_t k = 0; k < roots.size(); ++k) {
        auto n = std::make_shared<Node>();
        n->root = true;
        n->walk = walk.get();
        n->path = roots[k];
        AppendPosition(n->order, k);
        walk->roots.push_back(n);
    }
    size_t wake = 0, index;
    {
        std::lock_guard<BriefLock> lock(m_);
        index = walks_.size();
        Walk& w = *walk;
        walks_.push_back(std::move(walk));
        if (threads_ > 0) wake = Push(w, w.roots, 0);
    }
    Wake(wake);
    return index;
}

void FolderPrefetcher::StartWalk(size_t walk) {
    std::lock_guard<BriefLock> lock(m_);
    if (walk < walks_.size()) walks_[walk]->started = true;
}

void FolderPrefetcher::EndWalk(size_t walk) {
    std::vector<NodePtr> roots, queue; // freed outside the lock
    Walk* w;
    {
        std::lock_guard<BriefLock> lock(m_);
        if (walk >= walks_.size() || walks_[walk]->ended) return;
        w = walks_[walk].get();
    }
    HandBack(*w); // called by the walk's thread, or once it has ended
    {
        std::unique_lock<BriefLock> lock(m_);
        w->ended = true;
        roots.swap(w->roots);
        queue.swap(w->queue);
        // A helper reading one of its folders uses the walk's functions: wait for it.
        endCv_.wait(lock, [w] { return w->reading.load() == 0; });
    }
    held_.fetch_sub(w->held.exchange(0));
    // The entries held for it are free now: helpers that waited for room go on.
    Wake(threads_);
}

FolderPrefetcher::NodePtr FolderPrefetcher::Root(size_t walk, size_t k) const {
    std::lock_guard<BriefLock> lock(m_);
    if (walk >= walks_.size() || k >= walks_[walk]->roots.size()) return nullptr;
    return walks_[walk]->roots[k];
}

FolderPrefetcher::NodePtr FolderPrefetcher::OwnRoot(size_t walk, const std::string& path) {
    auto n = std::make_shared<Node>();
    n->path = path;
    n->state = kClaimed; // the walk reads it itself
    std::lock_guard<BriefLock> lock(m_);
    if (walk < walks_.size()) n->walk = walks_[walk].get();
    return n;
}

void FolderPrefetcher::MakeChildren(Node& node, const FolderListing& listing) {
    node.children = BuildChildren(node, listing);
    if (threads_ == 0 || node.children.empty()) return;
    size_t wake;
    {
        std::lock_guard<BriefLock> lock(m_);
        wake = Push(*node.walk, node.children, 0);
    }
    Wake(wake);
}

const FolderListing* FolderPrefetcher::Take(Node& node) {
    AtHandOver(HandOverPoint::kWalkTake);
    int s = node.state.load(std::memory_order_acquire);
    if (s == kQueued && node.state.compare_exchange_strong(s, kClaimed)) {
        node.parentFd.reset(); // the walk opens it from its own parent
        return nullptr;
    }
    if (s == kClaimed || s == kStolen) return nullptr;
    if (s == kReading) {
        // A helper is reading it: wait while it makes progress, but read it here too rather
        // than wait on a helper that the system has put aside (its result is then dropped).
        constexpr auto kPatience = std::chrono::microseconds(300);
        auto until = std::chrono::steady_clock::now() + kPatience;
        uint32_t seen = node.progress.load(std::memory_order_relaxed);
        while ((s = node.state.load(std::memory_order_acquire)) == kReading) {
            CpuRelax();
            auto now = std::chrono::steady_clock::now();
            if (now < until) continue;
            uint32_t p = node.progress.load(std::memory_order_relaxed);
            if (p != seen) {
                seen = p;
                until = now + kPatience;
            } else if (node.state.compare_exchange_strong(s, kStolen)) {
                return nullptr;
            }
        }
    }
    if (node.state.load() != kDone) {
        // Being handed over right now. The helper publishes with a store and then looks
        // whether a walk waits; the walk counts itself before it looks at the state. Both
        // orders are sequentially consistent, so at least one of them sees the other, and the
        // wait itself is under the mutex that the helper takes before it wakes.
        AtHandOver(HandOverPoint::kWalkWait);
        std::unique_lock<std::mutex> lock(handMutex_);
        ++takers_;
        handCv_.wait(lock, [&node] { return node.state.load() == kDone; });
        --takers_;
    }
    return node.listing.get();
}

void FolderPrefetcher::Publish(Node& node) {
    node.state.store(kDone);
    if (takers_.load() == 0) return;
    { std::lock_guard<std::mutex> lock(handMutex_); }
    handCv_.notify_all();
}

std::unique_ptr<FolderListing> FolderPrefetcher::NewListing(Stash& stash) {
    if (stash.empty()) {
        std::vector<NodePtr> retired; // freed here, outside the lock
        {
            std::lock_guard<std::mutex> lock(spareMutex_);
            size_t n = std::min(spare_.size(), kStashListings);
            for (size_t i = 0; i < n; ++i) {
                stash.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
            retired.swap(retired_);
        }
    }
    if (stash.empty()) return std::make_unique<FolderListing>();
    std::unique_ptr<FolderListing> l = std::move(stash.back());
    stash.pop_back();
    l->opened = false;
    l->names.clear();
    l->items.clear();
    return l;
}

void FolderPrefetcher::Retire(NodePtr node) {
    Walk& w = *node->walk;
    std::unique_ptr<FolderListing> l = std::move(node->listing);
    if (l) {
        int64_t n = static_cast<int64_t>(l->items.size());
        w.held.fetch_sub(n, std::memory_order_relaxed);
        // Sequentially consistent, as the helpers' count of idle ones and their look at the
        // bound (see Work): a helper that saw no room is seen here.
        int64_t before = held_.fetch_sub(n);
        if (idle_.load() > 0 && before >= kMaxHeldEntries / 2 && before - n < kMaxHeldEntries / 2)
            Wake(threads_);
        // A large listing is freed at once: kept with the retired nodes, a tree of large
        // folders would hold many of them.
        if (l->items.capacity() <= kMaxSpareItems && l->names.capacity() <= kMaxSpareNameBytes)
            w.returning.push_back(std::move(l));
        else
            l.reset();
    }
    w.retiring.push_back(std::move(node));
    if (w.retiring.size() >= kRetireBatch) HandBack(w);
}

void FolderPrefetcher::HandBack(Walk& w) {
    std::vector<NodePtr> retired; // freed here when no helper has come for them
    {
        std::lock_guard<std::mutex> lock(spareMutex_);
        while (!w.returning.empty() && spare_.size() < kMaxSpareListings) {
            spare_.push_back(std::move(w.returning.back()));
            w.returning.pop_back();
        }
        for (auto& n : w.retiring) retired_.push_back(std::move(n));
        // Helpers take the retired nodes when they need listings; while they rest the walk
        // frees them itself, so that they do not pile up.
        if (retired_.size() >= kMaxRetired) retired.swap(retired_);
    }
    w.retiring.clear();
    w.returning.clear(); // more than the helpers need
}

void FolderPrefetcher::Leave(Walk& walk) {
    if (walk.reading.fetch_sub(1) == 1 && walk.ended.load()) {
        { std::lock_guard<BriefLock> lock(m_); }
        endCv_.notify_all();
    }
}

void FolderPrefetcher::Work() {
    NodePtr next;            // a subfolder of the folder just read, read next without the queue
    Walk* reading = nullptr; // the walk whose folders this helper reads now (see EndWalk)
    Stash stash;             // listings to fill, taken from the spare ones a few at a time
    for (;;) {
        // A folder of a walk that is over is not read; nothing is once the pool ends.
        if (next && (next->walk->ended.load() || quit_.load())) next.reset();
        if (!next) {
            if (reading) Leave(*reading);
            reading = nullptr;
            std::unique_lock<BriefLock> lock(m_);
            // Counted as idle before the look for work: whoever makes room (Retire) looks at
            // the count after it, so either it sees this helper or this helper sees the room.
            ++idle_;
            while (!quit_ && !(next = PopNext())) {
                uint32_t gen = gen_;
                lock.unlock();
                AtHandOver(HandOverPoint::kHelperIdle);
                lock.lock();
                workCv_.wait(lock, [&] { return quit_ || gen_ != gen; });
            }
            --idle_;
            if (!next) return; // the pool ends
            reading = next->walk;
            ++reading->reading;
        }
        NodePtr node = std::move(next);
        int s = kQueued;
        if (!node->state.compare_exchange_strong(s, kReading)) continue; // the walk took it
        Walk& walk = *node->walk;
        std::shared_ptr<SharedDirFd> parentFd = std::move(node->parentFd);

        std::unique_ptr<FolderListing> listing;
        std::vector<NodePtr> subs;
        // A walk folder is opened as the walk opens it, following a link; a folder met on the
        // way relative to its open parent without following links, as the walk does, or else
        // by its path when it is the folder its parent listed.
        int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
        int fd = node->root ? open(node->path.c_str(), flags)
                 : parentFd
                     ? openat(parentFd->Fd(), LastName(node->path).c_str(), flags | O_NOFOLLOW)
                     : OpenListedFolder(node->path, node->ino);
        parentFd.reset();
        // A folder that could not be opened here is read by the walk itself, which knows why.
        if (fd >= 0) {
            listing = NewListing(stash);
            if (!OnDevice(fd, pseudo_)) {
                ReadListing(fd, *listing, walk.fns.needsStatus, &node->progress);
                if (walk.fns.probe)
                    for (auto& item : listing->items)
                        if (item.statted && !item.folder) {
                            item.probe =
                                walk.fns.probe(node->path, listing->NameView(item), item.mode);
                            node->progress.fetch_add(1, std::memory_order_relaxed);
                        }
                subs = BuildChildren(*node, *listing);
            }
        }
        s = kReading;
        if (!node->state.compare_exchange_strong(s, kPublishing)) {
            // The walk read it itself meanwhile: this reading is not needed.
            if (fd >= 0) close(fd);
            continue;
        }
        // The subfolders open relative to this folder while descriptors are to spare.
        if (fd >= 0 && !subs.empty() && openFds_.load(std::memory_order_relaxed) < maxOpenFds_) {
            auto shared = std::make_shared<SharedDirFd>(fd, openFds_);
            for (auto& c : subs) c->parentFd = shared;
        } else if (fd >= 0) {
            close(fd);
        }
        if (listing) Hold(walk, static_cast<int64_t>(listing->items.size()));
        node->listing = std::move(listing);
        node->children = subs; // the walk owns them once it is done
        AtHandOver(HandOverPoint::kHelperPublish);
        Publish(*node);
        AtHandOver(HandOverPoint::kHelperPublished);
        node.reset();
        if (subs.empty()) continue;
        // Go on with the first subfolder here while this walk runs and there is room; the
        // others go to the queue for any helper.
        bool capped = Capped();
        bool here = walk.started.load(std::memory_order_relaxed) &&
                    !walk.ended.load(std::memory_order_relaxed) && !capped;
        size_t wake = 0;
        if (here) next = subs[0];
        if (subs.size() > (here ? 1u : 0u)) {
            std::lock_guard<BriefLock> lock(m_);
            wake = Push(walk, subs, here ? 1 : 0);
        }
        if (capped)
            wake = 0; // nobody may read now
        else if (!here && wake > 0)
            --wake; // this helper takes one itself
        Wake(wake);
    }
}

} // namespace skr

#include "engine/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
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

// Entries read ahead and not yet taken by the walk: enough to keep the helpers busy, small
// enough (about 70 bytes each) to stay a few tens of MB.
constexpr int64_t kMaxHeldEntries = 1 << 18;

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
            out.items.push_back(it);
            out.names.append(nm, len + 1); // with its zero byte
        }
        if (progress) progress->fetch_add(1, std::memory_order_relaxed);
    }
    uint32_t statted = 0;
    for (auto& it : out.items) {
        if (it.type != DT_UNKNOWN && !needsStatus(out.NameView(it), it.type)) continue;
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

int FolderPrefetcher::DefaultThreads() {
    int hw = static_cast<int>(std::thread::hardware_concurrency());
    if (hw <= 2) return 0;
    // The processors are shared among the walks running at once, but generously: the walks
    // rarely read at the same pace, and a walk's helpers end with it.
    int live = gLivePrefetchers.load();
    int n = std::min(hw - 1, 2 * (hw - 1) / (live + 1));
    return n < 1 ? 1 : n;
}

FolderPrefetcher::FolderPrefetcher(NeedsStatusFn needsStatus,
                                   std::function<bool(const std::string&)> isExcluded,
                                   const std::set<dev_t>& pseudoDevices, int threads, ProbeFn probe)
    : needsStatus_(std::move(needsStatus)), isExcluded_(std::move(isExcluded)),
      probe_(std::move(probe)), pseudo_(pseudoDevices) {
    ++gLivePrefetchers;
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "skr-read-ahead");
            Work();
        });
}

FolderPrefetcher::~FolderPrefetcher() {
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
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
        if (isExcluded_(p)) continue;
        auto child = std::make_shared<Node>();
        child->item = i;
        child->ino = item.ino;
        child->path = std::move(p);
        // Position in the walk's order: the parent's, then the child's number, big-endian, so
        // that comparing the texts compares the positions (a parent before its children).
        uint32_t k = static_cast<uint32_t>(children.size());
        child->order.reserve(parent.order.size() + 4);
        child->order.append(parent.order);
        for (int shift = 24; shift >= 0; shift -= 8)
            child->order.push_back(static_cast<char>((k >> shift) & 0xff));
        children.push_back(std::move(child));
    }
    return children;
}

namespace {
// Orders the queue so that its front is the folder that comes first in the walk's order.
struct LaterInWalk {
    bool operator()(const FolderPrefetcher::NodePtr& a, const FolderPrefetcher::NodePtr& b) const {
        return a->order > b->order;
    }
};
} // namespace

// Called with the lock held. `keepForSelf` of the nodes are left for the calling helper, which
// goes on without being woken.
void FolderPrefetcher::Push(std::vector<NodePtr>& nodes, size_t keepForSelf) {
    for (auto& n : nodes) {
        queue_.push_back(n);
        std::push_heap(queue_.begin(), queue_.end(), LaterInWalk{});
    }
    size_t wake = nodes.size() > keepForSelf ? nodes.size() - keepForSelf : 0;
    wake = std::min(wake, idle_);
    // Wake only as many helpers as there is new work for: waking all costs more than it brings.
    for (size_t i = 0; i < wake; ++i) work_.notify_one();
}

void FolderPrefetcher::MakeChildren(Node& node, const FolderListing& listing) {
    node.children = BuildChildren(node, listing);
    if (threads_.empty() || node.children.empty()) return;
    std::lock_guard<std::mutex> lock(m_);
    Push(node.children, 0);
}

void FolderPrefetcher::AddRoots(const std::vector<std::string>& paths) {
    std::vector<NodePtr> nodes;
    for (uint32_t k = 0; k < paths.size(); ++k) {
        auto n = std::make_shared<Node>();
        n->root = true;
        n->path = paths[k];
        for (int shift = 24; shift >= 0; shift -= 8)
            n->order.push_back(static_cast<char>((k >> shift) & 0xff));
        nodes.push_back(n);
    }
    roots_ = nodes;
    if (threads_.empty() || nodes.empty()) return;
    std::lock_guard<std::mutex> lock(m_);
    Push(nodes, 0);
}

std::unique_ptr<FolderListing> FolderPrefetcher::Take(Node& node) {
    int s = node.state.load(std::memory_order_acquire);
    if (s == kQueued && node.state.compare_exchange_strong(s, kClaimed)) return nullptr;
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
    while ((s = node.state.load(std::memory_order_acquire)) != kDone)
        node.state.wait(s, std::memory_order_acquire); // being handed over right now
    return std::move(node.listing);
}

void FolderPrefetcher::Release(const FolderListing& listing) {
    int64_t n = static_cast<int64_t>(listing.items.size());
    int64_t before = held_.fetch_sub(n, std::memory_order_relaxed);
    if (capWaiters_.load(std::memory_order_relaxed) > 0 && before >= kMaxHeldEntries / 2 &&
        before - n < kMaxHeldEntries / 2) {
        std::lock_guard<std::mutex> lock(m_);
        work_.notify_all();
    }
}

void FolderPrefetcher::Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        while (!quit_ &&
               (queue_.empty() || held_.load(std::memory_order_relaxed) >= kMaxHeldEntries)) {
            bool capped = !queue_.empty();
            ++idle_;
            if (capped) ++capWaiters_;
            work_.wait(lock);
            if (capped) --capWaiters_;
            --idle_;
        }
        if (quit_) return;
        std::pop_heap(queue_.begin(), queue_.end(), LaterInWalk{});
        NodePtr node = std::move(queue_.back());
        queue_.pop_back();
        int s = kQueued;
        if (!node->state.compare_exchange_strong(s, kReading)) continue; // the walk took it
        lock.unlock();

        std::unique_ptr<FolderListing> listing;
        std::vector<NodePtr> subs;
        // A walk folder is opened as the walk opens it, following a link; a folder met on the
        // way only when it is the one its parent listed.
        int fd = node->root
                     ? open(node->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK)
                     : OpenListedFolder(node->path, node->ino);
        // A folder that could not be opened here is read by the walk itself, which knows why.
        if (fd >= 0) {
            listing = std::make_unique<FolderListing>();
            if (!OnDevice(fd, pseudo_)) {
                ReadListing(fd, *listing, needsStatus_, &node->progress);
                if (probe_)
                    for (auto& item : listing->items)
                        if (item.statted && !item.folder) {
                            item.probe = probe_(node->path, listing->NameView(item), item.mode);
                            node->progress.fetch_add(1, std::memory_order_relaxed);
                        }
                subs = BuildChildren(*node, *listing);
            }
            close(fd);
        }
        s = kReading;
        if (!node->state.compare_exchange_strong(s, kPublishing)) {
            // The walk read it itself meanwhile: this reading is not needed.
            lock.lock();
            continue;
        }
        node->listing = std::move(listing);
        node->children = std::move(subs);
        std::vector<NodePtr> queued = node->children; // the walk owns them once it is done
        if (node->listing)
            held_.fetch_add(static_cast<int64_t>(node->listing->items.size()),
                            std::memory_order_relaxed);
        node->state.store(kDone, std::memory_order_release);
        node->state.notify_all();
        lock.lock();
        if (!queued.empty()) Push(queued, 1);
    }
}

} // namespace skr

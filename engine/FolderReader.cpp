#include "engine/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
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

// Bounds on what is read ahead and not yet taken by the walk.
constexpr size_t kMaxSlots = 16384;
constexpr size_t kMaxHeldEntries = 1 << 20;

std::atomic<int> gLivePrefetchers{0};
} // namespace

void ReadListing(int fd, FolderListing& out, const NeedsStatusFn& needsStatus) {
    out.opened = true;
    alignas(8) char buf[32768];
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long pos = 0; pos < n;) {
            auto* d = reinterpret_cast<LinuxDirent64*>(buf + pos);
            pos += d->d_reclen;
            const char* nm = d->d_name;
            if (nm[0] == '.' && (nm[1] == 0 || (nm[1] == '.' && nm[2] == 0))) continue;
            size_t len = std::strlen(nm);
            FolderListing::Item it;
            it.nameOff = out.names.size();
            it.nameLen = static_cast<uint16_t>(len);
            it.type = d->d_type;
            it.ino = static_cast<ino_t>(d->d_ino);
            it.folder = d->d_type == DT_DIR;
            it.statted = false;
            out.items.push_back(it);
            out.names.append(nm, len);
            out.names.push_back('\0');
        }
    }
    for (auto& it : out.items) {
        if (it.type != DT_UNKNOWN && !needsStatus(out.Name(it), it.nameLen, it.type)) continue;
        if (fstatat(fd, out.Name(it), &it.st, AT_SYMLINK_NOFOLLOW) == 0) {
            it.statted = true;
            it.folder = S_ISDIR(it.st.st_mode);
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
    // Folders are small jobs: beyond a few helpers, waking them costs more than they bring.
    int live = gLivePrefetchers.load() + 1;
    int n = (hw - 1) / live;
    if (n > 4) n = 4;
    return n < 1 ? 1 : n;
}

FolderPrefetcher::FolderPrefetcher(NeedsStatusFn needsStatus,
                                   std::function<bool(const std::string&)> isExcluded,
                                   const std::set<dev_t>& pseudoDevices, int threads)
    : needsStatus_(std::move(needsStatus)), isExcluded_(std::move(isExcluded)),
      pseudo_(pseudoDevices) {
    ++gLivePrefetchers;
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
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

void FolderPrefetcher::PushLocked(const std::vector<Folder>& folders) {
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        if (slots_.size() >= kMaxSlots) return;
        if (slots_.count(it->first)) continue;
        Slot slot;
        slot.ino = it->second;
        slots_.emplace(it->first, std::move(slot));
        stack_.push_back(it->first);
    }
}

void FolderPrefetcher::Submit(const std::vector<Folder>& folders) {
    if (threads_.empty() || folders.empty()) return;
    size_t wake;
    {
        std::lock_guard<std::mutex> lock(m_);
        PushLocked(folders);
        wake = std::min(idle_, folders.size());
    }
    // Wake only as many helpers as there is new work for: waking all costs more than it brings.
    for (size_t i = 0; i < wake; ++i) work_.notify_one();
}

std::unique_ptr<FolderListing> FolderPrefetcher::Take(const std::string& folder) {
    std::unique_lock<std::mutex> lock(m_);
    auto it = slots_.find(folder);
    if (it == slots_.end()) return nullptr;
    if (it->second.state == State::Queued) {
        slots_.erase(it); // the walk reads it itself; a helper popping it skips it
        return nullptr;
    }
    waitingFor_ = folder;
    done_.wait(lock, [&] {
        it = slots_.find(folder);
        return it == slots_.end() || it->second.state == State::Done;
    });
    waitingFor_.clear();
    if (it == slots_.end()) return nullptr;
    std::unique_ptr<FolderListing> l = std::move(it->second.listing);
    slots_.erase(it);
    if (l) heldEntries_ -= l->items.size();
    return l;
}

void FolderPrefetcher::Work() {
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [&] { return quit_ || !stack_.empty(); });
        --idle_;
        if (quit_) return;
        std::string folder = std::move(stack_.back());
        stack_.pop_back();
        auto it = slots_.find(folder);
        if (it == slots_.end() || it->second.state != State::Queued) continue;
        it->second.state = State::Reading;
        ino_t ino = it->second.ino;
        bool full = heldEntries_ >= kMaxHeldEntries;
        lock.unlock();

        auto listing = std::make_unique<FolderListing>();
        std::vector<Folder> subs;
        int fd = OpenListedFolder(folder, ino);
        if (fd >= 0) {
            if (!OnDevice(fd, pseudo_)) {
                ReadListing(fd, *listing, needsStatus_);
                if (!full)
                    for (const auto& item : listing->items)
                        if (item.folder) {
                            std::string p = folder;
                            p.append(listing->Name(item), item.nameLen);
                            p.push_back('/');
                            if (!isExcluded_(p)) subs.emplace_back(std::move(p), item.ino);
                        }
            }
            close(fd);
        }
        // A folder that could not be read here is read by the walk itself, which knows why.
        lock.lock();
        it = slots_.find(folder);
        if (it != slots_.end()) {
            if (fd >= 0) {
                heldEntries_ += listing->items.size();
                it->second.listing = std::move(listing);
            }
            it->second.state = State::Done;
            if (!subs.empty()) PushLocked(subs);
        }
        if (folder == waitingFor_) done_.notify_one();
        size_t wake = std::min(idle_, subs.size());
        for (size_t i = 0; i < wake; ++i) work_.notify_one();
    }
}

} // namespace skr

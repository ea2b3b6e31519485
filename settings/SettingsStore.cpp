#include "settings/SettingsStore.h"

#include "base/FullIo.h"
#include "base/PendingFile.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace skr {

namespace {
// Open-file-description locks: they belong to this store's descriptor, so two stores of one
// process exclude each other like two processes do. The instance lock is one byte far behind
// any data; the data lock covers everything before it.
constexpr off_t kInstanceLockByte = SettingsStore::kInstanceLockByte;

bool Lock(int fd, short type, off_t start, off_t len, bool wait) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Holds the data lock for a scope.
class DataLock {
public:
    DataLock(int fd, bool exclusive) : fd_(fd) {
        Lock(fd_, exclusive ? F_WRLCK : F_RDLCK, 0, kInstanceLockByte, true);
    }
    ~DataLock() { Lock(fd_, F_UNLCK, 0, kInstanceLockByte, false); }
    DataLock(const DataLock&) = delete;
    DataLock& operator=(const DataLock&) = delete;

private:
    int fd_;
};

std::string_view CutName(std::string_view name) {
    return name.substr(0, Utf8CutLength(name, kStoreNameLength));
}

// A header whose offsets point outside the data area would make writes land anywhere.
bool Plausible(const StoreHeader& h) {
    if (h.NextFree < kStoreDataStart) return false;
    for (int i = 0; i < kStoreSlots; ++i) {
        if (!h.Used[i]) continue;
        if (h.Names[i].Length > kStoreNameLength) return false;
        if (h.Offsets[i] < kStoreDataStart || h.Offsets[i] > h.NextFree) return false;
    }
    return true;
}

// The journal of a write in place: this head, then the bytes. Little-endian, as the store.
struct JournalHead {
    char Magic[8]; // "SKRJRNL1"
    uint64_t Offset;
    uint64_t Size;
    uint64_t Sum; // FNV-1a of the bytes
};
static_assert(sizeof(JournalHead) == 32);
constexpr char kJournalMagic[8] = {'S', 'K', 'R', 'J', 'R', 'N', 'L', '1'};
constexpr uint64_t kMaxJournalBytes = 64u << 20;

uint64_t Fnv1a(const uint8_t* p, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// The journal's write, when the file holds a whole one.
bool ReadJournal(const std::string& name, JournalHead& head, std::vector<uint8_t>& bytes) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool ok = ReadFullAt(fd, &head, sizeof head, 0) &&
              std::memcmp(head.Magic, kJournalMagic, sizeof kJournalMagic) == 0 &&
              head.Size <= kMaxJournalBytes && head.Offset <= static_cast<uint64_t>(INT32_MAX);
    if (ok) {
        bytes.resize(static_cast<size_t>(head.Size));
        ok = ReadFullAt(fd, bytes.data(), bytes.size(), sizeof head) &&
             Fnv1a(bytes.data(), bytes.size()) == head.Sum;
    }
    close(fd);
    return ok;
}

// The "Version" record: "5.0" as UTF-16 with a terminating zero, the rest zero.
struct VersionRec {
    uint8_t Bytes[22];
};
} // namespace

void SettingsStore::Report() {
    Ui().Messages->ErrorText("Cannot open: " + fileName_);
    reported_ = true;
}

SettingsStore::SettingsStore(const std::string& fileName, Mode mode) : fileName_(fileName) {
    bool writer = mode == Mode::Writer;
    if (writer) {
        fd_ = open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // Present but not writable here: its settings can still be read.
            fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
            writer = false;
            if (fd_ < 0) {
                Report();
                return;
            }
            access_ = Access::ReadOnly;
        } else if (fd_ < 0) {
            Report();
            return;
        } else if (!Lock(fd_, F_WRLCK, kInstanceLockByte, 1, false)) {
            writer = false;
            access_ = Access::InUseByOther;
        } else {
            access_ = Access::ReadWrite;
        }
    } else {
        fd_ = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            // No store yet means the defaults; any other failure leaves the store unusable.
            if (errno == ENOENT) {
                header_.NextFree = kStoreDataStart;
                access_ = Access::ReadOnly;
            }
            return;
        }
        access_ = Access::ReadOnly;
    }

    DataLock lock(fd_, writer);
    if (writer) ApplyJournal(); // a write that a crash cut off
    struct stat st;
    if (fstat(fd_, &st) != 0) {
        access_ = Access::Invalid;
    } else if (st.st_size > 0) {
        if (!ReadHeader()) access_ = Access::Invalid; // nothing is repaired
    } else {
        std::memset(&header_, 0, sizeof header_);
        header_.NextFree = kStoreDataStart;
        if (writer) {
            VersionRec v{};
            const char* text = "5.0";
            for (int i = 0; text[i]; ++i) v.Bytes[2 * i] = static_cast<uint8_t>(text[i]);
            if (!WriteHeader()) {
                Report();
                access_ = Access::Invalid;
            } else {
                // Writes take the data lock themselves; this one is already held.
                int slot = 0;
                header_.Used[slot] = 1;
                header_.Names[slot].Length = 7;
                std::memcpy(header_.Names[slot].Text, kVersionRecord, 7);
                header_.Offsets[slot] = header_.NextFree;
                header_.NextFree += sizeof v;
                if (!WriteAt(&v, sizeof v, header_.Offsets[slot]) || !WriteHeader()) {
                    Report();
                    access_ = Access::Invalid;
                }
            }
        }
    }
    if (access_ == Access::Invalid) {
        close(fd_);
        fd_ = -1;
    }
}

SettingsStore::~SettingsStore() {
    if (fd_ < 0) return;
    if (access_ == Access::ReadWrite) {
        DataLock lock(fd_, true);
        WriteHeader();
    }
    close(fd_); // also ends the instance lock
}

bool SettingsStore::ReadHeader() {
    StoreHeader h;
    if (!ReadAt(&h, sizeof h, 0) || !Plausible(h)) return false;
    header_ = h;
    return true;
}

bool SettingsStore::WriteHeader() {
    return WriteAt(&header_, sizeof header_, 0);
}

bool SettingsStore::WriteAt(const void* data, size_t size, int64_t offset) {
    std::string folder = fileName_.substr(0, fileName_.rfind('/') + 1);
    if (folder.empty()) folder = "./";
    JournalHead head{};
    std::memcpy(head.Magic, kJournalMagic, sizeof kJournalMagic);
    head.Offset = static_cast<uint64_t>(offset);
    head.Size = size;
    head.Sum = Fnv1a(static_cast<const uint8_t*>(data), size);
    PendingFile journal;
    if (!journal.Open(folder, 0600) || !WriteFull(journal.Fd(), &head, sizeof head) ||
        !WriteFull(journal.Fd(), data, size) || !journal.Commit(JournalName(), true))
        return false; // the store is untouched
    bool ok = WriteFullAt(fd_, data, size, offset);
    // Once in place the journal goes; after a failed write it stays, to be applied again.
    if (ok) unlink(JournalName().c_str());
    return ok;
}

bool SettingsStore::ReadAt(void* data, size_t size, int64_t offset) const {
    if (!ReadFullAt(fd_, data, size, offset)) return false;
    // A write that its writer did not finish: its bytes are the store's now.
    JournalHead head;
    std::vector<uint8_t> bytes;
    if (!ReadJournal(JournalName(), head, bytes)) return true;
    const int64_t from = std::max<int64_t>(offset, static_cast<int64_t>(head.Offset));
    const int64_t to = std::min<int64_t>(offset + static_cast<int64_t>(size),
                                         static_cast<int64_t>(head.Offset + head.Size));
    if (from < to)
        std::memcpy(static_cast<uint8_t*>(data) + (from - offset),
                    bytes.data() + (from - static_cast<int64_t>(head.Offset)),
                    static_cast<size_t>(to - from));
    return true;
}

void SettingsStore::ApplyJournal() {
    JournalHead head;
    std::vector<uint8_t> bytes;
    if (ReadJournal(JournalName(), head, bytes) &&
        !WriteFullAt(fd_, bytes.data(), bytes.size(), static_cast<int64_t>(head.Offset)))
        return;                    // kept for a later writer
    unlink(JournalName().c_str()); // applied, or not whole (its write never began)
}

int SettingsStore::FindSlot(std::string_view name) const {
    for (int i = 0; i < kStoreSlots; ++i) {
        if (!header_.Used[i]) continue;
        const auto& n = header_.Names[i];
        size_t len = std::min<size_t>(n.Length, kStoreNameLength);
        if (std::string_view(n.Text, len) == name) return i;
    }
    return -1;
}

int64_t SettingsStore::Room(int slot) const {
    int64_t at = header_.Offsets[slot], next = header_.NextFree;
    for (int i = 0; i < kStoreSlots; ++i)
        if (header_.Used[i] && header_.Offsets[i] > at && header_.Offsets[i] < next)
            next = header_.Offsets[i];
    return next - at;
}

bool SettingsStore::WriteRec(std::string_view name, const void* data, size_t size) {
    if (!Valid()) return false;
    name = CutName(name);
    if (!Writable()) {
        // Kept for this run only, so the pages still hand their records to the searches.
        auto* p = static_cast<const uint8_t*>(data);
        memory_[std::string(name)] = std::vector<uint8_t>(p, p + size);
        return true;
    }
    if (size > static_cast<size_t>(INT32_MAX)) return false;
    DataLock lock(fd_, true);
    // The first free slot, unless the name is in a used slot before it.
    int slot = -1;
    for (int i = 0; i < kStoreSlots; ++i) {
        if (!header_.Used[i]) {
            slot = i;
            break;
        }
        const auto& n = header_.Names[i];
        if (std::string_view(n.Text, std::min<size_t>(n.Length, kStoreNameLength)) == name) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return false;
    bool fresh = !header_.Used[slot];
    // A damaged header may give two records one place: this one moves to the end, so that
    // neither overwrites the other.
    bool shared = false;
    for (int i = 0; i < kStoreSlots && !fresh; ++i)
        shared =
            shared || (i != slot && header_.Used[i] && header_.Offsets[i] == header_.Offsets[slot]);
    if (shared) {
        if (static_cast<int64_t>(header_.NextFree) + static_cast<int64_t>(size) > INT32_MAX)
            return false;
        header_.Offsets[slot] = header_.NextFree;
        header_.NextFree += static_cast<int32_t>(size);
        fresh = true;
    } else if (fresh) {
        if (static_cast<int64_t>(header_.NextFree) + static_cast<int64_t>(size) > INT32_MAX)
            return false;
        header_.Used[slot] = 1;
        header_.Names[slot].Length = static_cast<uint8_t>(name.size());
        std::memset(header_.Names[slot].Text, 0, kStoreNameLength);
        std::memcpy(header_.Names[slot].Text, name.data(), name.size());
        header_.Offsets[slot] = header_.NextFree;
        header_.NextFree += static_cast<int32_t>(size);
    } else if (static_cast<int64_t>(size) > Room(slot)) {
        // Only the last record may grow; any other would overwrite its neighbour.
        if (static_cast<int64_t>(header_.Offsets[slot]) + Room(slot) != header_.NextFree ||
            static_cast<int64_t>(header_.Offsets[slot]) + static_cast<int64_t>(size) > INT32_MAX)
            return false;
        header_.NextFree = header_.Offsets[slot] + static_cast<int32_t>(size);
        fresh = true;
    }
    if (!WriteAt(data, size, header_.Offsets[slot])) return false;
    // A new slot is made known at once (after its data), so that readers see it and a crash
    // does not lose it; the header is written again when the store closes.
    if (fresh) WriteHeader();
    return true;
}

bool SettingsStore::ReadRec(std::string_view name, void* data, size_t size) {
    if (!Valid()) return false;
    name = CutName(name);
    if (!Writable()) {
        auto it = memory_.find(name);
        if (it != memory_.end()) {
            if (it->second.size() < size) return false;
            std::memcpy(data, it->second.data(), size);
            return true;
        }
        if (fd_ < 0) return false; // an empty store in memory
        DataLock lock(fd_, false);
        StoreHeader before = header_;
        if (!ReadHeader()) header_ = before; // keep the last good view
        int slot = FindSlot(name);
        if (slot < 0 || static_cast<int64_t>(size) > Room(slot)) return false;
        return ReadAt(data, size, header_.Offsets[slot]);
    }
    int slot = FindSlot(name);
    if (slot < 0 || static_cast<int64_t>(size) > Room(slot)) return false;
    return ReadAt(data, size, header_.Offsets[slot]);
}

} // namespace skr

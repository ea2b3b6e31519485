/*
 * Loads files of one size as fixed-size records so that pairs can be compared byte for byte
 * without opening the files again. The constructor prepares a temporary file, two record buffers
 * and one memory block, and loading is refused unless all of that succeeded. Load extracts archive
 * entries first when the setting asks for it, then tries the threaded LoadPlainFiles and otherwise
 * calls AddFile for each record, which goes through ReadInto and Store. Records below the memory
 * capacity lie in the block, later ones in the temporary file. Contents, Identities and Hashes
 * share one index, so they must grow together.
 */
#include "duplicates/ComparisonStore.h"

#include "base/FileSystem.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"
#include "duplicates/CompareBuffers.h"
#include "settings/MainSettings.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace skr {

namespace {
// Equal bytes give equal hashes, but different records may share one, so a match still needs the
// byte comparison.
uint64_t HashRecord(const uint8_t* p, int64_t n) {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)));
}
} // namespace

// Each early return leaves Ready false, and the destructor copes with whatever was made up to that
// point.
ComparisonStore::ComparisonStore(int64_t recordSize, int64_t capacity, StoreMemory* memory)
    : Memory(memory), RecordSizeValue(recordSize) {
    if (recordSize <= 0 || capacity < 0) return;
    FileNameValue = NewTempFileName(&Fd);
    FileOpen = !FileNameValue.empty() && Fd >= 0;
    if (!FileOpen) return;
    A.reset(new (std::nothrow) uint8_t[static_cast<size_t>(recordSize)]);
    if (!A) return;
    B.reset(new (std::nothrow) uint8_t[static_cast<size_t>(recordSize)]);
    if (!B) {
        A.reset();
        return;
    }
    // Dividing first keeps capacity * recordSize from overflowing. A capacity of 0 is allowed: no
    // block is made and every record goes to the temporary file.
    if (capacity > 0 && recordSize > INT64_MAX / capacity) return;
    BlockBytes = capacity * recordSize;
    PerBlock = MemCapacityValue = capacity;
    if (BlockBytes > 0) {
        std::unique_ptr<uint8_t[]> block;
        if (Memory) {
            // The block may be larger than asked for, so its real size is kept in Block0Size for
            // handing it back.
            block = Memory->Take(BlockBytes, Block0Size);
        } else {
            block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(BlockBytes)]);
            Block0Size = BlockBytes;
        }
        if (!block) return;
        Blocks.push_back(std::move(block));
    }
    BlockCount = 1;
    Ready = true;
}

ComparisonStore::~ComparisonStore() {
    Archives.clear(); // removes what was extracted for them
    A.reset();
    B.reset();
    if (Fd >= 0) close(Fd);
    if (!FileNameValue.empty()) ForceDeleteFile(FileNameValue);
    // The block is returned here, so the StoreMemory object must outlive this store.
    if (Memory && !Blocks.empty()) Memory->GiveBack(std::move(Blocks[0]), Block0Size);
    Blocks.clear();
}

int64_t ComparisonStore::SpillEstimate(int64_t recordSize, int64_t count, int percent) {
    return SpillEstimate(recordSize, count, percent, AvailablePhysicalMemory());
}

int64_t ComparisonStore::SpillEstimate(int64_t S, int64_t cnt, int percent, int64_t available) {
    if (S <= 0 || cnt <= 0) return 0;
    int64_t usable = (available / 100) * percent;
    if (S > INT64_MAX / cnt || usable >= cnt * S) return 0;
    // Only whole records count as held in memory. With S = 300, cnt = 10 and 1000 usable bytes, 3
    // records fit and the other 7 need 2100 bytes.
    return (cnt - usable / S) * S;
}

bool ComparisonStore::Load(RecordList& list, int64_t first, int64_t last,
                           const std::function<bool()>& stopped) {
    auto isStopped = [&] { return stopped && stopped(); };
    // Vectors, strings and maps below can throw when memory runs out; the caller then gets false
    // like for any other failure.
    try {
        if (!Ready) return false;
        Paths = &list.Paths();
        Archives.clear();
        ArchiveIndex.clear();
        ArchivePaths.clear();
        ArchiveOpt = Settings().useArchiveOpt;
        if (ArchiveOpt) {
            // The first pass groups archived records by archive path, so that each archive is
            // extracted once however many of its entries are in the run.
            for (int64_t k = first; k <= last; ++k) {
                const uint8_t* p = list.Get(k);
                if (!p) return false;
                FoundRecord r;
                std::memcpy(&r, p, sizeof r);
                if (r.Kind != kRecArchived) continue;
                std::string key = PathOf(r);
                auto it = ArchiveIndex.find(key);
                int slot;
                if (it == ArchiveIndex.end()) {
                    slot = static_cast<int>(Archives.size());
                    Archives.push_back(std::make_unique<ArchiveComparisonStore>(Paths->Name(r)));
                    ArchivePaths.push_back(key);
                    ArchiveIndex.emplace(key, slot);
                } else {
                    slot = it->second;
                }
                int64_t e = Archives[static_cast<size_t>(slot)]->AddEntry(
                    GetShortString(r.Entry.Name, sizeof r.Entry.Name));
                if (e < 0) return false;
                // The slots lead AddFile back to the extracted file: ArchiveSlot picks the
                // archive, EntrySlot the name within it.
                r.EntrySlot = e;
                r.ArchiveSlot = slot;
                // A list record may be longer than FoundRecord, so the whole record is copied and
                // only its front replaced, which keeps the bytes behind it.
                std::vector<uint8_t> full(p, p + list.RecordSize());
                std::memcpy(full.data(), &r, sizeof r);
                if (!list.Put(full.data(), k)) return false;
            }
            // Archives of one name get the numbers 0, 1, 2, ... in the order met.
            for (size_t i = 0; i < Archives.size(); ++i) {
                int c = 0;
                // The test for 0 keeps numbers already given. For a.zip, b.zip, A.zip, a.zip the
                // results are 0, 0, 1, 2, and the later turn of A.zip leaves the last one at 2.
                for (size_t j = i + 1; j < Archives.size(); ++j)
                    if (Archives[j]->Sequence == 0 &&
                        SameTextNoCase(Archives[j]->ArchiveName, Archives[i]->ArchiveName))
                        Archives[j]->Sequence = ++c;
            }
            if (!ExtractArchives(isStopped)) return false;
        }
        // Read again from the list, since the pass above may have written new slots into the
        // records.
        std::vector<FoundRecord> recs;
        recs.reserve(static_cast<size_t>(last - first + 1));
        for (int64_t k = first; k <= last; ++k) {
            const uint8_t* p = list.Get(k);
            if (!p) return false;
            recs.emplace_back();
            std::memcpy(&recs.back(), p, sizeof(FoundRecord));
        }
        // False here means either that the fast way does not apply or that a file failed; the
        // count is unchanged in both cases, so AddFile can store the run from its first file.
        if (LoadPlainFiles(recs)) return true;
        for (const auto& r : recs)
            if (isStopped() || !AddFile(r)) return false;
        return true;
    } catch (...) {
        return false;
    }
}

bool ComparisonStore::LoadPlainFiles(const std::vector<FoundRecord>& recs) {
    // Plain files that all fit into the block are read straight into their places, on several
    // threads; anything else goes through AddFile one by one.
    const int64_t n = static_cast<int64_t>(recs.size());
    // Record k is written at place k of the block, which is right only while the store is empty
    // and the whole run fits in memory.
    if (CountValue != 0 || n > MemCapacityValue || n < 2) return false;
    for (const auto& r : recs)
        if (r.Kind != kRecFile) return false;
    std::vector<FileIdentity> ids(recs.size());
    std::vector<uint64_t> hashes(recs.size());
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // fetch_add hands each index to one thread, so the threads write to separate parts of the
        // block, ids and hashes without a lock. The vectors already have their full size and do
        // not move. A failure stops the others after their current file.
        for (int64_t k; !failed && (k = next.fetch_add(1)) < n;) {
            const FoundRecord& r = recs[static_cast<size_t>(k)];
            std::string path = PathOf(r);
            // Zeroed because ids reads it below even when the open fails.
            struct stat st {};
            int fd = OpenRegularFile(path, st);
            bool ok = fd >= 0 && st.st_size == RecordSizeValue &&
                      ReadFull(fd, Blocks[0].get() + k * RecordSizeValue,
                               static_cast<size_t>(RecordSizeValue));
            if (fd >= 0) close(fd);
            if (!ok) failed = true;
            // Hashed here, while the bytes are in this processor's cache.
            if (ok)
                hashes[static_cast<size_t>(k)] =
                    HashRecord(Blocks[0].get() + k * RecordSizeValue, RecordSizeValue);
            ids[static_cast<size_t>(k)].Dev = st.st_dev;
            ids[static_cast<size_t>(k)].Ino = st.st_ino;
        }
    };
    // A helper for every 16 files or so; few files are read by this thread alone.
    const unsigned helpers = ReaderThreads(n, 16);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < helpers; ++t)
        threads.emplace_back([&work] {
            UseOwnDescriptorTable(); // no queue on the shared table for each open and close
            work();
        });
    work();
    // The helpers use this function's local variables, so they must end before the results are
    // read or the function returns.
    for (auto& t : threads) t.join();
    if (failed) return false; // the caller's AddFile meets the same failure and reports it
    // The results are published only once every file was read, so a failed attempt leaves the
    // count at 0 and its bytes in the block are simply overwritten.
    CountValue = n;
    Identities = std::move(ids);
    Hashes = std::move(hashes);
    return true;
}

bool ComparisonStore::ExtractArchives(const std::function<bool()>& stopped) {
    for (size_t i = 0; i < Archives.size(); ++i) {
        if (stopped()) return false;
        ArchiveComparisonStore& a = *Archives[i];
        std::vector<std::string> names = a.EntryNames();
        ArchiveReader reader(ArchivePaths[i]);
        if (!reader.IsArchive()) return false;
        if (!reader.ExtractEntries(names, a.Extracted)) return false;
        // Every listed name must have an extracted file, so a missing entry fails the load before
        // any record is stored.
        for (const auto& n : names)
            if (a.Extracted.PathOf(n).empty()) return false;
    }
    return true;
}

std::string ComparisonStore::PathOf(const FoundRecord& r) const {
    // Before any Load there is no path table, and the record's own folder and name fields are
    // used.
    if (!Paths)
        return GetShortString(r.Folder, sizeof r.Folder) + GetShortString(r.Name, sizeof r.Name);
    return Paths->Whole(r) ? Paths->Path(r) : std::string(); // a cut path may name another file
}

std::string ComparisonStore::ArchiveFolder(const ArchiveComparisonStore& archive) const {
    return archive.Extracted.Folder();
}

bool ComparisonStore::AddFile(const FoundRecord& r) {
    if (!Ready) return false;
    std::string path = PathOf(r);
    if (path.empty()) return false;
    if (r.Kind == kRecArchived) {
        FileIdentity archiveId;
        // The identity comes from the archive plus the entry name, not from the extracted copy.
        // Two entries of one archive therefore differ, while the same entry reached through two
        // paths of one archive file is recognised as the same.
        if (!IdentityOf(path, archiveId)) return false;
        std::string entry = GetShortString(r.Entry.Name, sizeof r.Entry.Name);
        archiveId.Entry = entry;
        // The slots count only when this load extracted the archives; otherwise the entry is
        // extracted on its own below.
        if (ArchiveOpt && r.ArchiveSlot >= 0 &&
            r.ArchiveSlot < static_cast<int64_t>(Archives.size())) {
            ArchiveComparisonStore& a = *Archives[static_cast<size_t>(r.ArchiveSlot)];
            std::string file = a.Extracted.PathOf(a.EntryAt(r.EntrySlot));
            if (file.empty()) return false;
            return ReadInto(file, &archiveId, entry);
        }
        // One entry on its own; what was extracted is removed when `one` goes.
        Extraction one;
        ArchiveReader reader(path);
        if (!reader.IsArchive() || !reader.ExtractEntry(entry, one)) return false;
        std::string file = one.PathOf(entry);
        return !file.empty() && ReadInto(file, &archiveId, entry);
    }
    if (r.Kind != kRecFile) return false;
    return ReadInto(path, nullptr, std::string());
}

bool ComparisonStore::ReadInto(const std::string& path, const FileIdentity* archiveId,
                               const std::string& entry) {
    (void)entry;
    struct stat st;
    int fd = OpenRegularFile(path, st);
    if (fd < 0) return false;
    // A file that changed its size since the walk is not the file of the run.
    bool ok = st.st_size == RecordSizeValue &&
              ReadFull(fd, A.get(), static_cast<size_t>(RecordSizeValue));
    close(fd);
    if (!ok) return false;
    FileIdentity id;
    if (archiveId) {
        id = *archiveId;
    } else {
        id.Dev = st.st_dev;
        id.Ino = st.st_ino;
    }
    // Store comes first: if it fails, no identity or hash is added and the indexes stay in step.
    if (!Store(A.get())) return false;
    Identities.push_back(std::move(id));
    Hashes.push_back(HashRecord(A.get(), RecordSizeValue));
    return true;
}

bool ComparisonStore::Store(const uint8_t* data) {
    const size_t n = static_cast<size_t>(RecordSizeValue);
    if (CountValue < MemCapacityValue) {
        std::memcpy(Blocks[0].get() + (CountValue % PerBlock) * RecordSizeValue, data, n);
    } else {
        // Places in the file are counted from the first record that did not fit. With capacity 3,
        // record size 100 and FileHead 0, record 5 starts at byte 200.
        int64_t off = (CountValue - MemCapacityValue + FileHead) * RecordSizeValue;
        size_t done = 0;
        while (done < n) {
            ssize_t w = pwrite(Fd, data + done, n - done, off + static_cast<int64_t>(done));
            // An interrupted write is repeated, and a short one continues at done. A result of 0
            // counts as failure, since repeating it might never end.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += static_cast<size_t>(w);
        }
    }
    // Raised only after the whole record is written, so the next Store reuses the place of a
    // failed one.
    ++CountValue;
    return true;
}

uint8_t* ComparisonStore::GetRecord(uint8_t* buffer, int64_t index) {
    if (index < 0 || index >= CountValue) return nullptr;
    const size_t n = static_cast<size_t>(RecordSizeValue);
    if (index < MemCapacityValue) {
        std::memcpy(buffer, Blocks[0].get() + (index % PerBlock) * RecordSizeValue, n);
        return buffer;
    }
    // Must match the offset used in Store.
    int64_t off = (index - MemCapacityValue + FileHead) * RecordSizeValue;
    return ReadFullAt(Fd, buffer, n, off) ? buffer : nullptr;
}

const uint8_t* ComparisonStore::RecordInMemory(int64_t index) const {
    if (index < 0 || index >= CountValue || index >= MemCapacityValue) return nullptr;
    // PerBlock equals the capacity, so the remainder is the index itself; with capacity 0 the test
    // above returns before the division.
    return Blocks[0].get() + (index % PerBlock) * RecordSizeValue;
}

bool ComparisonStore::Compare(int64_t i, int64_t j) {
    if (!Ready) return false;
    // Records in memory are compared where they are.
    const uint8_t* a = RecordInMemory(j);
    const uint8_t* b = RecordInMemory(i);
    if (a && b) return std::memcmp(a, b, static_cast<size_t>(RecordSizeValue)) == 0;
    // Both records may lie in the file, so each needs its own buffer; a record already in memory
    // is copied too. False also covers an index out of range or a failed read, not just different
    // bytes. A and B are shared by all calls, so two threads must not come this way at once.
    if (!GetRecord(A.get(), j) || !GetRecord(B.get(), i)) return false;
    return std::memcmp(A.get(), B.get(), static_cast<size_t>(RecordSizeValue)) == 0;
}

} // namespace skr

// ComparisonStore: the comparison store for a long run of files of one size. Every file of the run
// is read once and kept as one record (record size = file size): the first records in one memory
// block, the rest in a spill file in the work folder. Records are then compared from the store
// instead of reading the files again for every pair.
#pragma once

#include "duplicates/ArchiveComparisonStore.h"
#include "duplicates/ComparedFiles.h"
#include "duplicates/StoreMemory.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace skr {

class ComparisonStore {
public:
    // A store of records of `recordSize` bytes, `capacity` of them in memory. IsReady tells
    // whether the spill file, the compare buffers and the block could be made. The block comes
    // from `memory` and goes back to it, when one is given.
    ComparisonStore(int64_t recordSize, int64_t capacity, StoreMemory* memory = nullptr);
    ~ComparisonStore();
    ComparisonStore(const ComparisonStore&) = delete;
    ComparisonStore& operator=(const ComparisonStore&) = delete;

    bool IsReady() const { return Ready; }

    // The spill-file bytes that a run of `count` files of `recordSize` bytes would need when
    // `percent` percent of the free physical memory (or of `available` bytes) holds records.
    static int64_t SpillEstimate(int64_t recordSize, int64_t count, int percent);
    static int64_t SpillEstimate(int64_t recordSize, int64_t count, int percent, int64_t available);

    // Stores the files of records first..last of `list`, in that order, as records 0..n-1.
    // With the setting useArchiveOpt, the entries inside archives are first extracted archive
    // by archive (their records get their archive and entry slots). False when any file
    // cannot be read whole, or when `stopped` (looked at between files and archives) says so.
    bool Load(RecordList& list, int64_t first, int64_t last,
              const std::function<bool()>& stopped = {});
    // Appends one file's contents.
    bool AddFile(const FoundRecord& r);
    // Copies record `index` into `buffer` (RecordSize bytes); null when there is none.
    uint8_t* GetRecord(uint8_t* buffer, int64_t index);
    // Record `index` where it lies in memory; null when it is in the spill file or missing.
    const uint8_t* RecordInMemory(int64_t index) const;
    // Records i and j hold the same bytes.
    bool Compare(int64_t i, int64_t j);
    // The folder the entries of an archive were extracted into (with trailing "/").
    std::string ArchiveFolder(const ArchiveComparisonStore& archive) const;

    int64_t Count() const { return CountValue; }
    int64_t MemCapacity() const { return MemCapacityValue; }
    int64_t RecordSize() const { return RecordSizeValue; }
    const std::string& FileName() const { return FileNameValue; }
    // The file behind record i: device and inode (of the archive, with the entry name, for an
    // entry inside an archive).
    const FileIdentity& Identity(int64_t i) const { return Identities.at(static_cast<size_t>(i)); }
    // A hash of record i's bytes, taken while it was stored (equal records, equal hashes).
    uint64_t HashOf(int64_t i) const { return Hashes.at(static_cast<size_t>(i)); }
    int ArchiveCount() const { return static_cast<int>(Archives.size()); }
    ArchiveComparisonStore& ArchiveAt(int i) { return *Archives.at(static_cast<size_t>(i)); }

private:
    // The record's whole path (from the loaded list's table); empty for a cut one without it.
    std::string PathOf(const FoundRecord& r) const;
    bool ReadInto(const std::string& path, const FileIdentity* archiveId, const std::string& entry);
    bool Store(const uint8_t* data);
    bool ExtractArchives(const std::function<bool()>& stopped);
    bool LoadPlainFiles(const std::vector<FoundRecord>& recs);

    std::vector<std::unique_ptr<uint8_t[]>> Blocks;
    StoreMemory* Memory = nullptr;
    int64_t Block0Size = 0; // bytes of Blocks[0], which may be more than BlockBytes
    int64_t RecordSizeValue;
    int64_t BlockBytes = 0;
    int64_t PerBlock = 0;
    int64_t MemCapacityValue = 0;
    int32_t BlockCount = 0;
    bool FileOpen = false;
    std::string FileNameValue;
    int64_t FileHead = 0;
    int64_t CountValue = 0;
    bool Ready = false;
    const WholePaths* Paths = nullptr; // of the list being loaded
    // Archive path -> archive, in the order first met. Paths are compared exactly.
    std::vector<std::unique_ptr<ArchiveComparisonStore>> Archives;
    std::unordered_map<std::string, int> ArchiveIndex;
    std::vector<std::string> ArchivePaths;
    int Fd = -1;
    std::unique_ptr<uint8_t[]> A, B;
    std::vector<FileIdentity> Identities;
    std::vector<uint64_t> Hashes;
    bool ArchiveOpt = false;
};

} // namespace skr

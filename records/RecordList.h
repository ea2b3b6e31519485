// RecordList: an append-mostly list of fixed-size records addressed by a 64-bit index. The first
// records live in one memory block of fixed capacity; the rest go to a spill file in the work
// folder, which is deleted with the list.
#pragma once

#include "base/FullIo.h"
#include "records/WholePaths.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class RecordList {
public:
    // Creates the spill file and the block; throws std::system_error when the file cannot be
    // made.
    RecordList(int64_t capacity, uint16_t recordSize);
    ~RecordList();
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    // Appends a copy of the record; false (and nothing stored) on a short write.
    bool Add(const void* record);
    // Called with every record Add has stored, as it is stored (not for records that come by
    // other ways, such as AppendList); empty: none.
    using AddObserver = std::function<void(const uint8_t* record, uint16_t size)>;
    void SetAddObserver(AddObserver observer) { observer_ = std::move(observer); }
    // A record was lost on its way to the spill file (a full disk): the list is short of what
    // was given to it. Stays set until Clear.
    bool Failed() const { return failed_; }
    // The record at index i, or null. A record in memory is returned in place (changes to it
    // are part of the list); a spilled record is a copy valid until the next Get of a spilled
    // record, changed only through Put.
    uint8_t* Get(int64_t i);
    // Replaces the record at an existing index.
    bool Put(const void* record, int64_t i);
    // Replaces `n` consecutive records from index `first` (all must exist); the spilled ones in
    // one write.
    bool PutMany(const void* records, int64_t first, int64_t n);
    int64_t Count() const { return count_; }
    // Empties the list; the block and its capacity stay.
    void Clear();
    // Writes the records still held for the spill file; the file then holds every spilled
    // record (needed before the file is read by anyone else, such as the sorter).
    bool Flush();

    // The whole folders and names of the list's found-file records that did not fit their
    // slots. Joining lists (AppendList, MoveList) takes the sources' entries along; a list
    // made from another's records shares its table (SharePaths).
    WholePaths& Paths() const { return *paths_; }
    void SharePaths(const RecordList& other) { paths_ = other.paths_; }
    void UsePaths(std::shared_ptr<WholePaths> paths) { paths_ = std::move(paths); }

    uint16_t RecordSize() const { return recordSize_; }
    int64_t MemCapacity() const { return memCapacity_; }
    int64_t FileHead() const { return fileHead_; }
    const std::string& FileName() const { return fileName_; }
    bool Ready() const { return ready_; }

    // Sorts the whole list by one of the sort orders (records/SortOrders.h) through the spill file.
    // On any failure the list keeps its records in their previous order, its block and its file
    // at its previous length, and "Error in TVLM.dllSort" is shown. Defined in RecordListSort.cpp.
    bool Sort(int order);

    // Copies every record of `source` to the end of `target`; false when the target could not
    // take one (it is then Failed). A Failed source makes the target Failed too.
    static bool AppendList(RecordList& target, RecordList& source);
    // Appends each source in order; with progress the progress view's percentage steps by
    // (100 div sources) per source and goes back to 0 at the end.
    static bool AppendLists(RecordList& target, const std::vector<RecordList*>& sources,
                            bool showProgress);
    // As AppendLists, for sources that are dropped afterwards: their records end up at the end
    // of `target` in the same order, but the sources are left empty, and the spilled part of
    // each source is not copied: `target` takes over its file and reads those records there
    // until it is next added to or sorted.
    static bool MoveLists(RecordList& target, const std::vector<RecordList*>& sources,
                          bool showProgress);
    static bool MoveList(RecordList& target, RecordList& source);

private:
    friend class RecordListSortAccess;
    bool AllocateBlock(int64_t capacity);
    int64_t FileOffset(int64_t i) const {
        return (i - memCapacity_ + fileHead_) * static_cast<int64_t>(recordSize_);
    }
    bool WriteAt(const void* data, size_t bytes, int64_t offset) {
        return WriteFullAt(fd_, data, bytes, offset);
    }
    bool ReadAt(void* data, size_t bytes, int64_t offset) {
        return ReadFullAt(fd_, data, bytes, offset);
    }
    // Writes the buffered spilled records to the file.
    bool FlushBuffer();
    // Where record i (not in the block) is: file, byte offset and the number of records that
    // follow it in the same file, itself included.
    void Locate(int64_t i, int& fd, int64_t& offset, int64_t& run) const;
    // Copies the records of the files taken over into the list's own spill file.
    bool TakeInSegments();
    void DropSegments();
    int64_t OwnCount() const { return count_ - segmentRecords_; }
    bool AddSpilled(const void* record);
    // Appends records first .. first + n - 1 of the source's spill file to this list's spill
    // file in one copy; returns how many were appended (0 when that is not possible here).
    int64_t AppendSpilledRun(RecordList& source, int64_t first, int64_t n);
    void DropCaches();

    // Spilled records are appended through a write buffer of kBatch records. Space for them is
    // reserved on disk first (without changing the file's length), so that a full disk is
    // still reported by the Add that meets it; where reserving is not possible, each record
    // is written at once.
    static constexpr int64_t kBatch = 128;
    std::vector<uint8_t> writeBuf_;
    int64_t writeFirst_ = 0; // index of the first buffered record
    int64_t writeCount_ = 0;
    int64_t reservedEnd_ = 0; // file offset up to which space is reserved
    bool canReserve_ = true;
    // Sequential reads of spilled records go through a read cache of kBatch records.
    std::vector<uint8_t> readCache_;
    int64_t readFirst_ = 0;
    int64_t readCount_ = 0;

    // Spill files of other lists taken over by MoveList: they hold the list's last records.
    struct Segment {
        int fd;
        std::string fileName;
        int64_t offset; // byte offset of the first record
        int64_t count;
    };
    std::vector<Segment> segments_;
    int64_t segmentRecords_ = 0;

    std::unique_ptr<uint8_t[]> block_;
    uint16_t recordSize_;
    int64_t blockBytes_ = 0;
    int64_t perBlock_ = 0;
    int64_t memCapacity_ = 0;
    int64_t savedMemCount_ = 0;
    int blockCount_ = 0;
    bool fileOpen_ = false;
    std::string fileName_;
    int64_t fileHead_ = 0;
    int64_t count_ = 0;
    bool ready_ = false;
    bool failed_ = false;
    AddObserver observer_;
    std::shared_ptr<WholePaths> paths_ = std::make_shared<WholePaths>();
    int fd_ = -1;
    std::vector<uint8_t> readBuffer_;
};

} // namespace skr

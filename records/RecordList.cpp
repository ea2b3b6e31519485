#include "records/RecordList.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "records/ListReport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace skr {

RecordList::RecordList(int64_t capacity, uint16_t recordSize) : recordSize_(recordSize) {
    if (recordSize_ == 0) throw std::invalid_argument("TVLM: record size 0");
    fileName_ = NewTempFileName(&fd_);
    if (fileName_.empty()) throw std::system_error(errno, std::generic_category(), "TVLM.Create");
    fileOpen_ = true;
    readBuffer_.resize(recordSize_);
    AllocateBlock(capacity < 0 ? 0 : capacity);
    ready_ = true;
}

RecordList::~RecordList() {
    if (!ready_) return;
    DropSegments();
    if (fd_ >= 0) close(fd_);
    if (!fileName_.empty()) ForceDeleteFile(fileName_);
}

void RecordList::DropSegments() {
    for (auto& s : segments_) {
        if (s.fd >= 0) close(s.fd);
        ForceDeleteFile(s.fileName);
    }
    segments_.clear();
    segmentRecords_ = 0;
}

bool RecordList::AllocateBlock(int64_t n) {
    perBlock_ = memCapacity_ = n;
    block_.reset();
    // Ask for the whole block; when refused, one record less at a time, as long as above 0.
    // Beyond a few tries fall back by halving, so that a huge refused request ends quickly.
    int64_t want = n;
    int tries = 0;
    while (want > 0) {
        block_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(want) * recordSize_]);
        if (block_) break;
        want = ++tries < 16 ? want - 1 : want / 2;
    }
    if (!block_) {
        memCapacity_ = perBlock_ = 0;
        blockCount_ = 0;
        blockBytes_ = 0;
        return false;
    }
    blockCount_ = 1;
    blockBytes_ = want * recordSize_;
    perBlock_ = memCapacity_ = want;
    return true;
}

bool RecordList::Flush() {
    return FlushBuffer() && TakeInSegments();
}

void RecordList::Locate(int64_t i, int& fd, int64_t& offset, int64_t& run) const {
    int64_t own = OwnCount();
    if (i < own) {
        fd = fd_;
        offset = FileOffset(i);
        run = (writeCount_ > 0 ? writeFirst_ : own) - i;
        return;
    }
    int64_t j = i - own;
    for (const auto& s : segments_) {
        if (j < s.count) {
            fd = s.fd;
            offset = s.offset + j * recordSize_;
            run = s.count - j;
            return;
        }
        j -= s.count;
    }
    fd = -1;
    offset = 0;
    run = 0;
}

bool RecordList::TakeInSegments() {
    if (segments_.empty()) return true;
    if (!FlushBuffer()) return false;
    readCount_ = 0;
    while (!segments_.empty()) {
        Segment& s = segments_.front();
        loff_t in = s.offset;
        loff_t out = FileOffset(OwnCount());
        const loff_t start = out;
        const size_t bytes = static_cast<size_t>(s.count) * recordSize_;
        size_t done = 0;
        while (done < bytes) {
            ssize_t r = copy_file_range(s.fd, &in, fd_, &out, bytes - done, 0);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            done += static_cast<size_t>(r);
        }
        if (done < bytes && done == 0) {
            // Where the files cannot be copied in the kernel: through a buffer.
            std::vector<uint8_t> buf(static_cast<size_t>(kBatch) * recordSize_);
            while (done < bytes) {
                size_t n = std::min(buf.size(), bytes - done);
                if (!ReadFullAt(s.fd, buf.data(), n, s.offset + static_cast<int64_t>(done)) ||
                    !WriteAt(buf.data(), n, start + static_cast<int64_t>(done)))
                    break;
                done += n;
            }
        }
        int64_t whole = static_cast<int64_t>(done / recordSize_);
        if (done % recordSize_ != 0 || whole < s.count) {
            // Keep what was taken in whole; the rest stays where it is.
            if (ftruncate(fd_, start + whole * recordSize_) != 0) { /* overwritten later */
            }
            reservedEnd_ = 0;
        }
        s.offset += whole * recordSize_;
        s.count -= whole;
        segmentRecords_ -= whole;
        if (s.count > 0) return false; // a full disk: the list stays as it was
        close(s.fd);
        ForceDeleteFile(s.fileName);
        segments_.erase(segments_.begin());
    }
    return true;
}

bool RecordList::FlushBuffer() {
    if (writeCount_ == 0) return true;
    int64_t off = FileOffset(writeFirst_);
    bool ok = WriteAt(writeBuf_.data(), static_cast<size_t>(writeCount_) * recordSize_, off);
    if (!ok) {
        // Only a failing device gets here (the space was reserved): the buffered records are
        // lost, and the list ends before them so that it stays consistent with its file.
        if (ftruncate(fd_, off) != 0) { /* later appends overwrite from `off` */
        }
        count_ = writeFirst_;
        failed_ = true;
    }
    writeCount_ = 0;
    return ok;
}

void RecordList::DropCaches() {
    writeCount_ = 0;
    readCount_ = 0;
    reservedEnd_ = 0;
}

bool RecordList::AddSpilled(const void* record) {
    int64_t off = FileOffset(count_);
    int64_t end = off + recordSize_;
    if (end > reservedEnd_ && canReserve_) {
        if (!FlushBuffer()) return false;
        int64_t want = kBatch * recordSize_;
        int rc = fallocate(fd_, FALLOC_FL_KEEP_SIZE, off, want);
        if (rc == 0) {
            reservedEnd_ = off + want;
        } else if (errno == EOPNOTSUPP || errno == ENOSYS) {
            canReserve_ = false;
        } else {
            reservedEnd_ = 0; // full disk or similar: this record is tried on its own below
        }
    }
    if (end > reservedEnd_) {
        if (!FlushBuffer()) return false;
        if (!WriteAt(record, recordSize_, off)) {
            // Bring the file back to its length so that later records stay aligned.
            if (ftruncate(fd_, off) != 0) { /* the next write at `off` overwrites the rest */
            }
            return false;
        }
        return true;
    }
    if (writeCount_ == 0) {
        writeFirst_ = count_;
        if (writeBuf_.empty()) writeBuf_.resize(static_cast<size_t>(kBatch) * recordSize_);
    }
    std::memcpy(writeBuf_.data() + writeCount_ * recordSize_, record, recordSize_);
    ++writeCount_;
    if (writeCount_ == kBatch) return FlushBuffer(); // a failed flush ends the list before them
    return true;
}

bool RecordList::Add(const void* record) {
    if (!segments_.empty() && !TakeInSegments()) return false;
    if (count_ < memCapacity_) {
        std::memcpy(block_.get() + (count_ % perBlock_) * recordSize_, record, recordSize_);
    } else if (!AddSpilled(record)) {
        failed_ = true;
        return false;
    }
    ++count_;
    if (observer_) observer_(static_cast<const uint8_t*>(record), recordSize_);
    return true;
}

uint8_t* RecordList::Get(int64_t i) {
    if (i < 0 || i >= count_) return nullptr;
    if (i < memCapacity_) return block_.get() + (i % perBlock_) * recordSize_;
    if (writeCount_ > 0 && i >= writeFirst_ && i < writeFirst_ + writeCount_) {
        std::memcpy(readBuffer_.data(), writeBuf_.data() + (i - writeFirst_) * recordSize_,
                    recordSize_);
        return readBuffer_.data();
    }
    if (readCount_ == 0 || i < readFirst_ || i >= readFirst_ + readCount_) {
        // Fill the cache from i on, up to the records already in the same file.
        int fd;
        int64_t offset, run;
        Locate(i, fd, offset, run);
        if (fd < 0 || run <= 0) return nullptr;
        int64_t n = std::min<int64_t>(kBatch, run);
        if (readCache_.empty()) readCache_.resize(static_cast<size_t>(kBatch) * recordSize_);
        readCount_ = 0;
        if (!ReadFullAt(fd, readCache_.data(), static_cast<size_t>(n) * recordSize_, offset)) {
            // A short file: read just this record.
            if (!ReadFullAt(fd, readBuffer_.data(), recordSize_, offset)) return nullptr;
            return readBuffer_.data();
        }
        readFirst_ = i;
        readCount_ = n;
    }
    std::memcpy(readBuffer_.data(), readCache_.data() + (i - readFirst_) * recordSize_,
                recordSize_);
    return readBuffer_.data();
}

bool RecordList::Put(const void* record, int64_t i) {
    if (i < 0 || i >= count_) return false;
    if (i < memCapacity_) {
        std::memcpy(block_.get() + (i % perBlock_) * recordSize_, record, recordSize_);
        return true;
    }
    if (writeCount_ > 0 && i >= writeFirst_ && i < writeFirst_ + writeCount_) {
        std::memcpy(writeBuf_.data() + (i - writeFirst_) * recordSize_, record, recordSize_);
        return true;
    }
    // A cached copy is updated with the file, so that reading and writing back records one
    // after the other does not read the cache again for every record.
    const bool cached = readCount_ > 0 && i >= readFirst_ && i < readFirst_ + readCount_;
    int fd;
    int64_t offset, run;
    Locate(i, fd, offset, run);
    if (fd < 0 || !WriteFullAt(fd, record, recordSize_, offset)) {
        if (cached) readCount_ = 0;
        return false;
    }
    if (cached)
        std::memcpy(readCache_.data() + (i - readFirst_) * recordSize_, record, recordSize_);
    return true;
}

bool RecordList::PutMany(const void* records, int64_t first, int64_t n) {
    if (first < 0 || n < 0 || n > count_ - first) return false;
    const uint8_t* p = static_cast<const uint8_t*>(records);
    const int64_t rs = recordSize_;
    const int64_t end = first + n;
    for (int64_t i = first; i < end;) {
        const uint8_t* r = p + (i - first) * rs;
        if (i < memCapacity_) {
            std::memcpy(block_.get() + (i % perBlock_) * rs, r, recordSize_);
            ++i;
            continue;
        }
        if (writeCount_ > 0 && i >= writeFirst_ && i < writeFirst_ + writeCount_) {
            std::memcpy(writeBuf_.data() + (i - writeFirst_) * rs, r, recordSize_);
            ++i;
            continue;
        }
        // The records that follow in the same file go in one write.
        int fd;
        int64_t offset, run;
        Locate(i, fd, offset, run);
        if (fd < 0 || run <= 0) return false;
        const int64_t m = std::min(run, end - i);
        if (!WriteFullAt(fd, r, static_cast<size_t>(m * rs), offset)) {
            readCount_ = 0;
            return false;
        }
        const int64_t lo = std::max(i, readFirst_);
        const int64_t hi = std::min(i + m, readFirst_ + readCount_);
        if (readCount_ > 0 && lo < hi)
            std::memcpy(readCache_.data() + (lo - readFirst_) * rs, p + (lo - first) * rs,
                        static_cast<size_t>((hi - lo) * rs));
        i += m;
    }
    return true;
}

void RecordList::Clear() {
    DropSegments();
    count_ = 0;
    failed_ = false;
    paths_ = std::make_shared<WholePaths>(); // a list sharing the old table keeps it
    fileHead_ = 0;
    DropCaches();
    if (fd_ >= 0 && ftruncate(fd_, 0) != 0) {
        // An unshrinkable file is still overwritten from the start by later records.
    }
}

int64_t RecordList::AppendSpilledRun(RecordList& source, int64_t first, int64_t n) {
    if (&source == this || n <= 0 || fd_ < 0 || source.fd_ < 0 || count_ < memCapacity_ ||
        first < source.memCapacity_ || source.recordSize_ != recordSize_)
        return 0;
    if (!source.Flush() || !Flush()) return 0;
    loff_t in = source.FileOffset(first);
    loff_t out = FileOffset(count_);
    const loff_t start = out;
    size_t bytes = static_cast<size_t>(n) * recordSize_, done = 0;
    while (done < bytes) {
        ssize_t r = copy_file_range(source.fd_, &in, fd_, &out, bytes - done, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break; // not possible here (other file systems, full disk): record by record
        done += static_cast<size_t>(r);
    }
    int64_t whole = static_cast<int64_t>(done / recordSize_);
    if (done % recordSize_ != 0) {
        // Drop the piece of a record, so that later records stay aligned.
        if (ftruncate(fd_, start + whole * recordSize_) != 0) { /* overwritten by the next */
        }
        reservedEnd_ = 0;
    }
    count_ += whole;
    return whole;
}

bool RecordList::AppendList(RecordList& target, RecordList& source) {
    if (source.failed_) target.failed_ = true;
    target.Paths().Merge(source.Paths());
    try {
        bool copyRun = true;
        for (int64_t i = 0; i < source.Count(); ++i) {
            // Spilled records of the source that go to the target's spill file are copied
            // file to file in one piece.
            if (copyRun && i >= source.MemCapacity() && target.Count() >= target.MemCapacity()) {
                int64_t copied = target.AppendSpilledRun(source, i, source.Count() - i);
                copyRun = false;
                i += copied;
                if (i >= source.Count()) break;
            }
            uint8_t* r = source.Get(i);
            if (!r) return false;
            if (!target.Add(r)) return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool RecordList::MoveList(RecordList& target, RecordList& source) {
    if (&target == &source) return false;
    target.Paths().Merge(source.Paths());
    // A source that lost records makes the target short of them too.
    if (source.failed_) target.failed_ = true;
    try {
        const int64_t n = source.Count();
        int64_t i = 0;
        // The records in the source's block, as AppendList adds them, while the target has
        // taken over no file (adding would copy that file in first).
        const int64_t inMem = std::min(n, source.MemCapacity());
        for (; i < inMem && target.segments_.empty(); ++i) target.Add(source.Get(i));
        bool canTake = i >= inMem && source.segments_.empty() && source.fd_ >= 0 &&
                       source.recordSize_ == target.recordSize_ &&
                       target.count_ >= target.memCapacity_ && target.FlushBuffer() &&
                       source.FlushBuffer();
        if (canTake && i < inMem) canTake = false;
        if (canTake && i < n) {
            target.segments_.push_back({source.fd_, source.fileName_, source.FileOffset(i), n - i});
            target.segmentRecords_ += n - i;
            target.count_ += n - i;
            target.readCount_ = 0;
            // The source gives up its file and is left empty.
            source.fd_ = -1;
            source.fileName_.clear();
            source.fileOpen_ = false;
            source.count_ = 0;
            source.fileHead_ = 0;
            source.DropCaches();
            return true;
        }
        for (; i < n; ++i) {
            uint8_t* r = source.Get(i);
            if (!r) return false;
            target.Add(r);
        }
        source.Clear();
    } catch (...) {
        return false;
    }
    return true;
}

namespace {
// Joins every source to the target with `join`, showing progress per source; lists of another
// record size end the run.
bool JoinLists(RecordList& target, const std::vector<RecordList*>& sources, bool showProgress,
               bool (*join)(RecordList&, RecordList&)) {
    bool ok = true;
    try {
        int n = static_cast<int>(sources.size());
        int done = 0;
        for (RecordList* s : sources) {
            if (s->RecordSize() != target.RecordSize()) {
                ok = false;
                break;
            }
            join(target, *s);
            ++done;
            if (showProgress && n > 0) ListReporter().Progress((100 / n) * done);
        }
    } catch (...) {
        ok = false;
    }
    if (showProgress) ListReporter().Progress(0);
    return ok;
}
} // namespace

bool RecordList::MoveLists(RecordList& target, const std::vector<RecordList*>& sources,
                           bool showProgress) {
    return JoinLists(target, sources, showProgress, &RecordList::MoveList);
}

bool RecordList::AppendLists(RecordList& target, const std::vector<RecordList*>& sources,
                             bool showProgress) {
    return JoinLists(target, sources, showProgress, &RecordList::AppendList);
}

} // namespace skr

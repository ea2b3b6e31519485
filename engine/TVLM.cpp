#include "engine/TVLM.h"

#include "disks/FileSystem.h"
#include "engine/CoreUi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace skr {

TVLM::TVLM(int64_t capacity, uint16_t recordSize) : recordSize_(recordSize) {
    if (recordSize_ == 0) throw std::invalid_argument("TVLM: record size 0");
    fileName_ = NewTempFileName(&fd_);
    if (fileName_.empty()) throw std::system_error(errno, std::generic_category(), "TVLM.Create");
    fileOpen_ = true;
    readBuffer_.resize(recordSize_);
    AllocateBlock(capacity < 0 ? 0 : capacity);
    ready_ = true;
}

TVLM::~TVLM() {
    if (!ready_) return;
    if (fd_ >= 0) close(fd_);
    ForceDeleteFile(fileName_);
}

bool TVLM::AllocateBlock(int64_t n) {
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

bool TVLM::WriteAt(const void* data, size_t bytes, int64_t offset) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < bytes) {
        ssize_t w = pwrite(fd_, p + done, bytes - done, offset + static_cast<int64_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    return done == bytes;
}

bool TVLM::ReadAt(void* data, size_t bytes, int64_t offset) {
    uint8_t* p = static_cast<uint8_t*>(data);
    size_t done = 0;
    while (done < bytes) {
        ssize_t r = pread(fd_, p + done, bytes - done, offset + static_cast<int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool TVLM::Flush() {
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

void TVLM::DropCaches() {
    writeCount_ = 0;
    readCount_ = 0;
    reservedEnd_ = 0;
}

bool TVLM::AddSpilled(const void* record) {
    int64_t off = FileOffset(count_);
    int64_t end = off + recordSize_;
    if (end > reservedEnd_ && canReserve_) {
        if (!Flush()) return false;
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
        if (!Flush()) return false;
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
    if (writeCount_ == kBatch) return Flush(); // a failed flush has ended the list before them
    return true;
}

bool TVLM::Add(const void* record) {
    if (count_ < memCapacity_) {
        std::memcpy(block_.get() + (count_ % perBlock_) * recordSize_, record, recordSize_);
    } else if (!AddSpilled(record)) {
        failed_ = true;
        return false;
    }
    ++count_;
    return true;
}

uint8_t* TVLM::Get(int64_t i) {
    if (i < 0 || i >= count_) return nullptr;
    if (i < memCapacity_) return block_.get() + (i % perBlock_) * recordSize_;
    if (writeCount_ > 0 && i >= writeFirst_) {
        std::memcpy(readBuffer_.data(), writeBuf_.data() + (i - writeFirst_) * recordSize_,
                    recordSize_);
        return readBuffer_.data();
    }
    if (readCount_ == 0 || i < readFirst_ || i >= readFirst_ + readCount_) {
        // Fill the cache from i on, up to the records already in the file.
        int64_t inFile = writeCount_ > 0 ? writeFirst_ : count_;
        int64_t n = std::min<int64_t>(kBatch, inFile - i);
        if (readCache_.empty()) readCache_.resize(static_cast<size_t>(kBatch) * recordSize_);
        readCount_ = 0;
        if (!ReadAt(readCache_.data(), static_cast<size_t>(n) * recordSize_, FileOffset(i))) {
            // A short file: read just this record.
            if (!ReadAt(readBuffer_.data(), recordSize_, FileOffset(i))) return nullptr;
            return readBuffer_.data();
        }
        readFirst_ = i;
        readCount_ = n;
    }
    std::memcpy(readBuffer_.data(), readCache_.data() + (i - readFirst_) * recordSize_,
                recordSize_);
    return readBuffer_.data();
}

bool TVLM::Put(const void* record, int64_t i) {
    if (i < 0 || i >= count_) return false;
    if (i < memCapacity_) {
        std::memcpy(block_.get() + (i % perBlock_) * recordSize_, record, recordSize_);
        return true;
    }
    if (writeCount_ > 0 && i >= writeFirst_) {
        std::memcpy(writeBuf_.data() + (i - writeFirst_) * recordSize_, record, recordSize_);
        return true;
    }
    if (readCount_ > 0 && i >= readFirst_ && i < readFirst_ + readCount_) readCount_ = 0;
    return WriteAt(record, recordSize_, FileOffset(i));
}

void TVLM::Clear() {
    count_ = 0;
    failed_ = false;
    fileHead_ = 0;
    DropCaches();
    if (fd_ >= 0 && ftruncate(fd_, 0) != 0) {
        // An unshrinkable file is still overwritten from the start by later records.
    }
}

bool TVLM::AppendList(TVLM& target, TVLM& source) {
    if (source.failed_) target.failed_ = true;
    try {
        for (int64_t i = 0; i < source.Count(); ++i) {
            uint8_t* r = source.Get(i);
            if (!r) return false;
            if (!target.Add(r)) return false;
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool TVLM::AppendLists(TVLM& target, const std::vector<TVLM*>& sources, bool showProgress) {
    bool ok = true;
    try {
        int n = static_cast<int>(sources.size());
        int done = 0;
        for (TVLM* s : sources) {
            if (s->RecordSize() != target.RecordSize()) {
                ok = false;
                break;
            }
            AppendList(target, *s);
            ++done;
            if (showProgress && n > 0) Ui().Progress->ShowProgress((100 / n) * done);
        }
    } catch (...) {
        ok = false;
    }
    if (showProgress) Ui().Progress->ShowProgress(0);
    return ok;
}

} // namespace skr

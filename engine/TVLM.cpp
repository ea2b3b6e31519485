#include "engine/TVLM.h"

#include "disks/FileSystem.h"
#include "engine/CoreUi.h"

#include <cerrno>
#include <cstring>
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

bool TVLM::Add(const void* record) {
    if (count_ < memCapacity_) {
        std::memcpy(block_.get() + (count_ % perBlock_) * recordSize_, record, recordSize_);
    } else {
        int64_t off = FileOffset(count_);
        if (!WriteAt(record, recordSize_, off)) {
            // Bring the file back to its length so that later records stay aligned.
            if (ftruncate(fd_, off) != 0) { /* the next write at `off` overwrites the rest */
            }
            return false;
        }
    }
    ++count_;
    return true;
}

uint8_t* TVLM::Get(int64_t i) {
    if (i < 0 || i >= count_) return nullptr;
    if (i < memCapacity_) return block_.get() + (i % perBlock_) * recordSize_;
    int64_t off = FileOffset(i);
    size_t done = 0;
    while (done < recordSize_) {
        ssize_t r = pread(fd_, readBuffer_.data() + done, recordSize_ - done,
                          off + static_cast<int64_t>(done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return nullptr;
        done += static_cast<size_t>(r);
    }
    return readBuffer_.data();
}

bool TVLM::Put(const void* record, int64_t i) {
    if (i < 0 || i >= count_) return false;
    if (i < memCapacity_) {
        std::memcpy(block_.get() + (i % perBlock_) * recordSize_, record, recordSize_);
        return true;
    }
    return WriteAt(record, recordSize_, FileOffset(i));
}

void TVLM::Clear() {
    count_ = 0;
    fileHead_ = 0;
    if (fd_ >= 0 && ftruncate(fd_, 0) != 0) {
        // An unshrinkable file is still overwritten from the start by later records.
    }
}

bool TVLM::AppendList(TVLM& target, TVLM& source) {
    try {
        for (int64_t i = 0; i < source.Count(); ++i) {
            uint8_t* r = source.Get(i);
            if (!r) return false;
            target.Add(r);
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

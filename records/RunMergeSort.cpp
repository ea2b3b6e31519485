// Sorting by runs of whole records: the input is read into runs that the memory limit holds,
// each run sorted and written to a run file, and the runs merged from disk, in as many passes
// as the merge buffers need. For inputs larger than the map limit.
#include "records/SorterInternals.h"

#include "base/FullIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <new>
#include <unistd.h>

namespace skr::detail {

namespace {

constexpr size_t kMinMergeBuffer = 64 * 1024; // smallest read buffer per run while merging

} // namespace

// Sorts the `count` records at `base` and writes them in order at `off`; false with
// errno set when the write fails.
bool Sorter::WriteRun(const uint8_t* base, int fd, int64_t off, size_t count) {
    items_.resize(count);
    for (size_t i = 0; i < count; ++i)
        items_[i] = {MakeHead(cmd_, base + i * rec_, ft_), static_cast<uint32_t>(i)};
    std::sort(items_.begin(), items_.end(), [&](const Item& x, const Item& y) {
        if (!(x.Head == y.Head)) return x.Head < y.Head;
        int r = CompareAll(cmd_, base + x.Index * rec_, base + y.Index * rec_, ft_);
        if (r != 0) return r < 0;
        return x.Index < y.Index; // equal keys keep their input order
    });
    // Gather in sorted order through a bounded staging buffer.
    std::vector<uint8_t> stage(std::max<size_t>(rec_, (1u << 20) / rec_ * rec_));
    size_t perStage = stage.size() / rec_;
    for (size_t i = 0; i < count;) {
        size_t n = std::min(perStage, count - i);
        for (size_t k = 0; k < n; ++k)
            std::memcpy(stage.data() + k * rec_, base + items_[i + k].Index * rec_, rec_);
        if (!WriteFullAt(fd, stage.data(), n * rec_, off)) return false;
        off += static_cast<int64_t>(n * rec_);
        i += n;
    }
    return true;
}

// Merges runs [first, first + count) of `in` into one sorted sequence at `outOff` of `outFd`.
// A failed write gives `writeStatus`.
int32_t Sorter::Merge(const RunSet& in, size_t first, size_t count, int outFd, int64_t outOff,
                      int32_t writeStatus) {
    // A read buffer per run and two output buffers: one is written while the other fills.
    size_t bufRecords = std::max<size_t>(1, blockRecords_ / (count + 2));
    struct Source {
        int64_t Pos, End; // bytes still to read from the run file
        uint8_t* Buf;
        size_t Have, At; // records in the buffer, current record
        KeyHead Head;
    };
    std::vector<Source> src(count);
    uint8_t* outBufs[2] = {block_.get() + count * bufRecords * rec_,
                           block_.get() + (count + 1) * bufRecords * rec_};
    int outCur = 0;
    uint8_t* outBuf = outBufs[0];
    size_t outHave = 0;
    std::future<int> writing; // errno of the write in flight, 0 on success

    auto refill = [&](Source& s) -> bool {
        int64_t left = (s.End - s.Pos) / static_cast<int64_t>(rec_);
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(bufRecords)));
        s.Have = n;
        s.At = 0;
        if (n == 0) return true;
        if (!ReadFullAt(in.Fd, s.Buf, n * rec_, s.Pos)) return false;
        s.Pos += static_cast<int64_t>(n * rec_);
        return true;
    };
    auto current = [&](const Source& s) { return s.Buf + s.At * rec_; };
    // Heap of source numbers, smallest record on top; ties go to the earlier run.
    auto less = [&](size_t x, size_t y) {
        const Source& a = src[x];
        const Source& b = src[y];
        if (!(a.Head == b.Head)) return a.Head < b.Head;
        int r = CompareAll(cmd_, current(a), current(b), ft_);
        if (r != 0) return r < 0;
        return x < y;
    };
    auto heapCmp = [&](size_t x, size_t y) { return less(y, x); };
    std::vector<size_t> heap;
    for (size_t r = 0; r < count; ++r) {
        Source& s = src[r];
        s.Pos = in.Runs[first + r].first;
        s.End = in.Runs[first + r].second;
        s.Buf = block_.get() + r * bufRecords * rec_;
        if (!refill(s)) return Fail(kSortTempError, "reading a sorted run: " + ErrnoText(errno));
        if (s.Have > 0) {
            s.Head = MakeHead(cmd_, current(s), ft_);
            heap.push_back(r);
        }
    }
    std::make_heap(heap.begin(), heap.end(), heapCmp);
    auto wait = [&]() -> bool {
        if (!writing.valid()) return true;
        int err = writing.get();
        errno = err;
        return err == 0;
    };
    auto flush = [&]() -> bool {
        if (!wait()) return false;
        if (outHave == 0) return true;
        const uint8_t* data = outBuf;
        size_t bytes = outHave * rec_;
        int64_t at = outOff;
        writing = std::async(std::launch::async, [=] {
            return WriteFullAt(outFd, data, bytes, at) ? 0 : (errno ? errno : EIO);
        });
        outOff += static_cast<int64_t>(bytes);
        outHave = 0;
        outCur ^= 1;
        outBuf = outBufs[outCur];
        return true;
    };
    // A write still in flight when the merge ends early is waited for.
    struct Waiter {
        std::future<int>& F;
        ~Waiter() {
            if (F.valid()) F.wait();
        }
    } waiter{writing};
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), heapCmp);
        size_t r = heap.back();
        Source& s = src[r];
        std::memcpy(outBuf + outHave * rec_, current(s), rec_);
        if (++outHave == bufRecords && !flush())
            return Fail(writeStatus, "writing: " + ErrnoText(errno ? errno : ENOSPC));
        if (++s.At == s.Have && !refill(s))
            return Fail(kSortTempError, "reading a sorted run: " + ErrnoText(errno));
        if (s.Have == 0) {
            heap.pop_back();
            continue;
        }
        s.Head = MakeHead(cmd_, current(s), ft_);
        std::push_heap(heap.begin(), heap.end(), heapCmp);
    }
    if (!flush() || !wait())
        return Fail(writeStatus, "writing: " + ErrnoText(errno ? errno : ENOSPC));
    return kSortOk;
}

int32_t Sorter::RunRead(int inFd, int outFd, int64_t records) {
    // One block serves as the run buffer and, later, as the merge buffers.
    size_t budget = std::max(SortMemoryLimit(), kMinMemory);
    size_t perRecord = rec_ + sizeof(Item);
    blockRecords_ = std::max<size_t>(4, budget / perRecord);
    if (static_cast<int64_t>(blockRecords_) > records)
        blockRecords_ = static_cast<size_t>(records) + 1; // the whole input in one run
    block_.reset(new (std::nothrow) uint8_t[blockRecords_ * rec_]);
    if (!block_) return Fail(kSortNoMemory, std::to_string(blockRecords_ * rec_) + " bytes");
    try {
        items_.reserve(blockRecords_);
    } catch (const std::bad_alloc&) {
        return Fail(kSortNoMemory, "run index");
    }
    Stats.MemoryUsed = blockRecords_ * rec_ + blockRecords_ * sizeof(Item) + (1u << 20);
    posix_fadvise(inFd, 0, 0, POSIX_FADV_SEQUENTIAL);

    // The whole input fits: one run, straight into the output.
    if (records < static_cast<int64_t>(blockRecords_)) {
        size_t n = static_cast<size_t>(records);
        if (!ReadFullAt(inFd, block_.get(), n * rec_, 0))
            return Fail(kSortInputError, errno ? ErrnoText(errno) : "the input file got shorter");
        if (!WriteRun(block_.get(), outFd, 0, n))
            return Fail(kSortOutputError, "writing: " + ErrnoText(errno));
        Stats.Runs = 1;
        return kSortOk;
    }

    // Runs of half the block: the next one is read while the current one is sorted and written.
    RunSet runs;
    int32_t st = MakeTempFile(runs.Fd);
    if (st != kSortOk) return st;
    const size_t half = blockRecords_ / 2;
    uint8_t* halves[2] = {block_.get(), block_.get() + half * rec_};
    auto readChunk = [this, inFd](uint8_t* dst, size_t n, int64_t off) -> int {
        if (ReadFullAt(inFd, dst, n * rec_, off)) return 0;
        return errno ? errno : -1;
    };
    auto chunkAt = [&](int64_t done) {
        return static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(half), records - done));
    };
    int64_t done = 0;
    size_t n = chunkAt(0);
    int readErr = readChunk(halves[0], n, 0);
    int cur = 0;
    while (true) {
        if (readErr != 0)
            return Fail(kSortInputError,
                        readErr > 0 ? ErrnoText(readErr) : "the input file got shorter");
        int64_t next = done + static_cast<int64_t>(n);
        std::future<int> reading;
        size_t nextN = next < records ? chunkAt(next) : 0;
        if (nextN > 0)
            reading = std::async(std::launch::async, readChunk, halves[cur ^ 1], nextN,
                                 next * static_cast<int64_t>(rec_));
        int64_t start = runs.Runs.empty() ? 0 : runs.Runs.back().second;
        bool written = WriteRun(halves[cur], runs.Fd, start, n);
        int writeErr = errno;
        if (reading.valid()) readErr = reading.get();
        if (!written) return Fail(kSortTempError, "writing a sorted run: " + ErrnoText(writeErr));
        runs.Runs.push_back({start, start + static_cast<int64_t>(n * rec_)});
        if (nextN == 0) break;
        done = next;
        n = nextN;
        cur ^= 1;
    }
    Stats.Runs = static_cast<int64_t>(runs.Runs.size());
    items_ = std::vector<Item>(); // the index is not needed while merging
    return MergeRuns(runs, outFd);
}

int32_t Sorter::MergeRuns(RunSet& runs, int outFd) {
    int32_t st = kSortOk;
    // Merge passes: as many runs at once as the block gives each a useful read buffer.
    size_t minBuf = std::max<size_t>(1, kMinMergeBuffer / rec_);
    size_t buffers = blockRecords_ / minBuf; // runs plus two for the output
    size_t fanIn = buffers < 4 ? 2 : buffers - 2;
    fanIn = std::min(fanIn, blockRecords_ - 2);
    if (fanIn < 2) return Fail(kSortNoMemory, "merge buffers");
    while (true) {
        ++Stats.MergePasses;
        if (runs.Runs.size() <= fanIn)
            return Merge(runs, 0, runs.Runs.size(), outFd, 0, kSortOutputError);
        RunSet next;
        st = MakeTempFile(next.Fd);
        if (st != kSortOk) return st;
        int64_t off = 0;
        for (size_t i = 0; i < runs.Runs.size(); i += fanIn) {
            size_t n = std::min(fanIn, runs.Runs.size() - i);
            st = Merge(runs, i, n, next.Fd, off, kSortTempError);
            if (st != kSortOk) return st;
            int64_t len = runs.Runs[i + n - 1].second - runs.Runs[i].first;
            next.Runs.push_back({off, off + len});
            off += len;
        }
        // The previous pass's file is no longer needed.
        auto it = std::find(tempFds_.begin(), tempFds_.end(), runs.Fd);
        if (it != tempFds_.end()) {
            close(*it);
            tempFds_.erase(it);
        }
        runs = std::move(next);
    }
}

} // namespace skr::detail

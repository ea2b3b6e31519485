// Sorting through a mapping of the input: the keys of the records are made and sorted on
// helper threads (in runs of keys written to a file and merged when the memory limit cannot hold
// them all), and the records are copied in their order from the mapping into a ring of output
// slices that the calling thread writes.
#include "records/SorterInternals.h"

#include "base/FullIo.h"
#include "base/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace skr::detail {

bool UnmapOnHelper(void* p, size_t n) {
    try {
        std::thread([p, n] { munmap(p, n); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

namespace {

constexpr size_t kRingSlots = 32;
constexpr size_t kMaxSliceRecords = 256;
constexpr size_t kWriteSlots = 8;  // slices written at most in one write
constexpr size_t kKeySlice = 4096; // records per task while the keys are made

// Helper threads for a run of `records`: none for small runs, at most eight.
unsigned SortThreads(int64_t records) {
    unsigned hw = UsableCores();
    int64_t byWork = records / 32768 + 1;
    return static_cast<unsigned>(std::min<int64_t>({static_cast<int64_t>(hw), 8, byWork}));
}

// Runs f(0) .. f(threads - 1), each on its own thread but the first on the caller's.
template <class F> void OnThreads(unsigned threads, F&& f) {
    std::vector<std::thread> helpers;
    unsigned t = 1;
    try {
        for (; t < threads; ++t) helpers.emplace_back([&f, t] { f(t); });
    } catch (const std::system_error&) {
        // No more threads to be had: the caller does the rest.
    }
    for (unsigned rest = t; rest < threads; ++rest) f(rest);
    f(0);
    for (std::thread& h : helpers) h.join();
}

} // namespace

// Input files up to the map limit are sorted from a read-only mapping: the records are read
// where the page cache holds them, without a copy of their own. Larger files are read into runs
// and merged, so that they are read from disk in order.
bool Sorter::MapInput(int inFd, int64_t records) {
    const uint64_t bytes = static_cast<uint64_t>(records) * rec_;
    // Keys name their records by 32-bit numbers.
    if (bytes > SortMapLimit() || records > static_cast<int64_t>(UINT32_MAX)) return false;
    if (!input_.MapFile(inFd, static_cast<size_t>(bytes))) return false;
    map_ = input_.Data();
    return true;
}

// Runs are as long as the memory limit holds their keys and order; a single run goes straight
// into the output, several go to a run file and are merged.
int32_t Sorter::RunMapped(int outFd, int64_t records) {
    const size_t budget = std::max(SortMemoryLimit(), kMinMemory);
    sliceRecords_ = std::clamp<size_t>(budget / 8 / kRingSlots / rec_, 1, kMaxSliceRecords);
    const size_t ringBytes = sliceRecords_ * kRingSlots * rec_;
    const size_t perRecord = sizeof(KeyItem) + sizeof(uint32_t);
    size_t runMax = budget > ringBytes ? (budget - ringBytes) / perRecord : 0;
    runMax = std::max<size_t>(runMax, 2);
    const size_t first = static_cast<size_t>(std::min<int64_t>(records, runMax));
    ring_.reset(new (std::nothrow) uint8_t[ringBytes]);
    if (!keys_.Allocate(first * sizeof(KeyItem)) || !order_.Allocate(first * sizeof(uint32_t)) ||
        !ring_)
        return Fail(kSortNoMemory, std::to_string(first * perRecord + ringBytes) + " bytes");
    Stats.MemoryUsed = first * perRecord + ringBytes;
    threads_ = SortThreads(records);

    const uint32_t* order = reinterpret_cast<const uint32_t*>(order_.Data());
    if (records <= static_cast<int64_t>(runMax)) {
        SortKeys(map_, first, false);
        if (!GatherWrite(map_, order, first, outFd, 0))
            return Fail(kSortOutputError, "writing: " + ErrnoText(errno));
        Stats.Runs = 1;
        return kSortOk;
    }
    // More keys than the memory holds: sorted runs of keys go to a file, with the records'
    // numbers in the whole input, and are merged into the output.
    RunSet runs;
    int32_t st = MakeTempFile(runs.Fd);
    if (st != kSortOk) return st;
    const KeyItem* keys = reinterpret_cast<const KeyItem*>(keys_.Data());
    KeyItem* stage = reinterpret_cast<KeyItem*>(ring_.get());
    const size_t perStage = std::max<size_t>(1, ringBytes / sizeof(KeyItem));
    int64_t off = 0;
    for (int64_t start = 0; start < records;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(records - start, runMax));
        SortKeys(map_ + static_cast<size_t>(start) * rec_, n, true);
        for (size_t i = 0; i < n;) {
            size_t m = std::min(perStage, n - i);
            for (size_t k = 0; k < m; ++k) {
                stage[k] = keys[order[i + k]];
                stage[k].Index += static_cast<uint32_t>(start);
            }
            if (!WriteFullAt(runs.Fd, reinterpret_cast<const uint8_t*>(stage), m * sizeof(KeyItem),
                             off + static_cast<int64_t>(i * sizeof(KeyItem))))
                return Fail(kSortTempError, "writing sorted keys: " + ErrnoText(errno));
            i += m;
        }
        runs.Runs.push_back({off, off + static_cast<int64_t>(n * sizeof(KeyItem))});
        off = runs.Runs.back().second;
        start += static_cast<int64_t>(n);
    }
    Stats.Runs = static_cast<int64_t>(runs.Runs.size());
    keys_.Release();
    order_.Release();
    return MergeKeyRuns(runs, outFd);
}

// Merges the sorted runs of keys and writes the records in their order, a stretch at a time.
// Half the memory serves as read buffers of the runs, a quarter holds the order of a stretch.
int32_t Sorter::MergeKeyRuns(const RunSet& runs, int outFd) {
    const size_t budget = std::max(SortMemoryLimit(), kMinMemory);
    const size_t count = runs.Runs.size();
    const size_t bufItems = std::max<size_t>(64, budget / 2 / count / sizeof(KeyItem));
    const size_t stretch = std::max<size_t>(4096, budget / 4 / sizeof(uint32_t));
    Pages bufs, orderPages;
    if (!bufs.Allocate(count * bufItems * sizeof(KeyItem)) ||
        !orderPages.Allocate(stretch * sizeof(uint32_t)))
        return Fail(kSortNoMemory, "merge buffers");
    Stats.MemoryUsed =
        std::max(Stats.MemoryUsed, count * bufItems * sizeof(KeyItem) + stretch * sizeof(uint32_t) +
                                       sliceRecords_ * kRingSlots * rec_);
    ++Stats.MergePasses;
    struct Source {
        int64_t Pos, End; // bytes of the run still to read
        KeyItem* Buf;
        size_t Have, At;
    };
    std::vector<Source> src(count);
    auto refill = [&](Source& s) -> bool {
        size_t left = static_cast<size_t>(s.End - s.Pos) / sizeof(KeyItem);
        s.Have = std::min(left, bufItems);
        s.At = 0;
        if (s.Have == 0) return true;
        if (!ReadFullAt(runs.Fd, reinterpret_cast<uint8_t*>(s.Buf), s.Have * sizeof(KeyItem),
                        s.Pos))
            return false;
        s.Pos += static_cast<int64_t>(s.Have * sizeof(KeyItem));
        return true;
    };
    // Heap of run numbers, the smallest key on top; equal keys are told apart by the record
    // numbers, so the earlier record comes first.
    auto after = [&](size_t x, size_t y) {
        return KeyLess(src[y].Buf[src[y].At], src[x].Buf[src[x].At], map_);
    };
    std::vector<size_t> heap;
    for (size_t r = 0; r < count; ++r) {
        Source& s = src[r];
        s.Pos = runs.Runs[r].first;
        s.End = runs.Runs[r].second;
        s.Buf = reinterpret_cast<KeyItem*>(bufs.Data()) + r * bufItems;
        if (!refill(s)) return Fail(kSortTempError, "reading sorted keys: " + ErrnoText(errno));
        if (s.Have > 0) heap.push_back(r);
    }
    std::make_heap(heap.begin(), heap.end(), after);
    uint32_t* order = reinterpret_cast<uint32_t*>(orderPages.Data());
    size_t have = 0;
    int64_t outOff = 0;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), after);
        Source& s = src[heap.back()];
        order[have++] = s.Buf[s.At].Index;
        if (++s.At == s.Have && !refill(s))
            return Fail(kSortTempError, "reading sorted keys: " + ErrnoText(errno));
        if (s.Have == 0)
            heap.pop_back();
        else
            std::push_heap(heap.begin(), heap.end(), after);
        if (have == stretch || heap.empty()) {
            if (!GatherWrite(map_, order, have, outFd, outOff))
                return Fail(kSortOutputError, "writing: " + ErrnoText(errno));
            outOff += static_cast<int64_t>(have * rec_);
            have = 0;
        }
    }
    return kSortOk;
}

// The order of two keys of records at `base`: by their heads, then (when neither head holds
// its whole key) by the records, then by the records' numbers.
bool Sorter::KeyLess(const KeyItem& x, const KeyItem& y, const uint8_t* base) const {
    for (int w = 0; w < kHeadWords; ++w)
        if (x.Head.W[w] != y.Head.W[w]) return x.Head.W[w] < y.Head.W[w];
    // A head that holds its whole key equals every key with the same head.
    if (!x.Complete && !y.Complete) {
        int r = CompareAll(cmd_, base + static_cast<size_t>(x.Index) * rec_,
                           base + static_cast<size_t>(y.Index) * rec_, ft_);
        if (r != 0) return r < 0;
    }
    return x.Index < y.Index; // equal keys keep their input order
}

// Makes the keys of the `count` records at `base` and puts their numbers (with `positions`, the
// places of their keys in keys_) into order_, in the order of the keys and, among equal keys,
// of the records. The keys are made and sorted in parts on the helper threads; the sorted parts
// are then merged, each thread merging the keys between two splitters taken from the parts.
void Sorter::SortKeys(const uint8_t* base, size_t count, bool positions) {
    KeyItem* keys = reinterpret_cast<KeyItem*>(keys_.Data());
    const unsigned threads = count < 65536 ? 1 : threads_;
    std::atomic<size_t> nextSlice{0};
    OnThreads(threads, [&](unsigned) {
        for (size_t s; (s = nextSlice.fetch_add(1)) * kKeySlice < count;) {
            size_t end = std::min(count, (s + 1) * kKeySlice);
            for (size_t i = s * kKeySlice; i < end; ++i) {
                if (i + 8 < end)
                    for (const SortKey& k : cmd_.Keys)
                        __builtin_prefetch(base + (i + 8) * rec_ + k.Offset);
                bool complete;
                keys[i].Head = MakeHead(cmd_, base + i * rec_, ft_, &complete);
                keys[i].Index = static_cast<uint32_t>(i);
                keys[i].Complete = complete;
            }
        }
    });
    auto less = [this, base](const KeyItem& x, const KeyItem& y) { return KeyLess(x, y, base); };
    std::vector<size_t> part(threads + 1);
    for (unsigned t = 0; t <= threads; ++t) part[t] = count * t / threads;
    OnThreads(threads, [&](unsigned t) { std::sort(keys + part[t], keys + part[t + 1], less); });
    uint32_t* order = reinterpret_cast<uint32_t*>(order_.Data());
    if (threads == 1) {
        for (size_t i = 0; i < count; ++i)
            order[i] = positions ? static_cast<uint32_t>(i) : keys[i].Index;
        return;
    }
    std::vector<KeyItem> samples;
    for (unsigned t = 0; t < threads; ++t)
        for (unsigned j = 1; j < threads; ++j)
            samples.push_back(keys[part[t] + (part[t + 1] - part[t]) * j / threads]);
    std::sort(samples.begin(), samples.end(), less);
    // cut[k][t]: where the keys of part t before splitter k end.
    std::vector<std::vector<size_t>> cut(threads + 1, std::vector<size_t>(threads));
    for (unsigned t = 0; t < threads; ++t) {
        cut[0][t] = part[t];
        cut[threads][t] = part[t + 1];
        for (unsigned k = 1; k < threads; ++k) {
            const KeyItem& splitter = samples[samples.size() * k / threads];
            cut[k][t] = static_cast<size_t>(
                std::lower_bound(keys + part[t], keys + part[t + 1], splitter, less) - keys);
        }
    }
    OnThreads(threads, [&](unsigned k) {
        std::vector<size_t> at(cut[k]), end(cut[k + 1]);
        size_t out = 0;
        for (unsigned t = 0; t < threads; ++t) out += at[t] - part[t];
        while (true) {
            int best = -1;
            for (unsigned t = 0; t < threads; ++t)
                if (at[t] < end[t] && (best < 0 || less(keys[at[t]], keys[at[best]])))
                    best = static_cast<int>(t);
            if (best < 0) break;
            size_t p = at[best]++;
            order[out++] = positions ? static_cast<uint32_t>(p) : keys[p].Index;
        }
    });
}

// Writes the `count` records at `base` in the order of `order` at `off` of `fd`. Helper threads
// copy slices of the output into the ring; this thread writes the filled slices in order.
// False with errno set when a write fails.
bool Sorter::GatherWrite(const uint8_t* base, const uint32_t* order, size_t count, int fd,
                         int64_t off) {
    const size_t rec = rec_, per = sliceRecords_;
    const size_t slices = (count + per - 1) / per;
    uint8_t* ring = ring_.get();
    std::mutex m;
    std::condition_variable filledCv, freeCv;
    std::vector<char> filled(kRingSlots, 0);
    size_t written = 0; // slices written, under m
    size_t waiting = 0; // helpers waiting for a free slot, under m
    bool stop = false;
    std::atomic<size_t> nextSlice{0};
    auto fill = [&](size_t s) {
        uint8_t* dst = ring + (s % kRingSlots) * per * rec;
        size_t from = s * per, to = std::min(count, from + per);
        constexpr size_t kAhead = 4;
        for (size_t i = from; i < to; ++i) {
            if (i + kAhead < to) {
                const uint8_t* p = base + order[i + kAhead] * rec;
                for (size_t b = 0; b < rec; b += 64) __builtin_prefetch(p + b);
            }
            std::memcpy(dst + (i - from) * rec, base + order[i] * rec, rec);
        }
    };
    std::vector<std::thread> workers;
    auto work = [&] {
        for (size_t s; (s = nextSlice.fetch_add(1)) < slices;) {
            {
                // A helper that finds the ring full waits until half of it is free, so that
                // the writer is not woken and interrupted after every write.
                std::unique_lock<std::mutex> lock(m);
                if (!stop && s >= written + kRingSlots) {
                    ++waiting;
                    freeCv.wait(lock, [&] { return stop || s < written + kRingSlots / 2; });
                    --waiting;
                }
                if (stop) return;
            }
            fill(s);
            std::lock_guard<std::mutex> lock(m);
            filled[s % kRingSlots] = 1;
            filledCv.notify_one();
        }
    };
    try {
        // Four threads copy faster than one thread writes; more only compete with the writer.
        const unsigned nw = std::min(threads_, 4u);
        for (unsigned t = 0; count >= 4096 && t < nw; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: then this thread fills the slices itself.
    }
    const size_t helpers = workers.size();
    bool ok = true;
    for (size_t s = 0; s < slices && ok;) {
        // The filled slices from s on that lie together in the ring go out in one write.
        size_t e = s;
        if (helpers == 0) {
            fill(s);
            e = s + 1;
        } else {
            std::unique_lock<std::mutex> lock(m);
            if (!filled[s % kRingSlots] && waiting > 0) freeCv.notify_all();
            filledCv.wait(lock, [&] { return filled[s % kRingSlots] != 0; });
            e = s + 1;
            while (e < slices && e % kRingSlots != 0 && e - s < kWriteSlots &&
                   filled[e % kRingSlots])
                ++e;
        }
        size_t firstRecord = s * per, lastRecord = std::min(count, e * per);
        const uint8_t* data = ring + (s % kRingSlots) * per * rec;
        ok = WriteFullAt(fd, data, (lastRecord - firstRecord) * rec,
                         off + static_cast<int64_t>(firstRecord * rec));
        int err = errno;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m);
            for (size_t k = s; k < e; ++k) filled[k % kRingSlots] = 0;
            // Wake waiting helpers once half the ring is free (or when stopping).
            wake = waiting > 0 && (!ok || e / (kRingSlots / 2) != s / (kRingSlots / 2));
            written = e;
            if (!ok) stop = true;
        }
        if (wake) freeCv.notify_all();
        errno = err;
        s = e;
    }
    int err = errno;
    for (std::thread& w : workers) w.join();
    errno = err;
    return ok;
}

} // namespace skr::detail

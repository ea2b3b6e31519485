// What the files of the record sorter share: the handle, the sorter of one handle (whose two
// ways of sorting live in RunMergeSort.cpp and MappedSort.cpp), its mapped pages and run sets,
// and the failure report. For the sorter's own files only.
#pragma once

#include "records/ExternalSorter.h"
#include "records/SortKeys.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace skr {

struct SortHandle {
    SortCommand Command;
    std::string CommandText;
    std::string Input, Output, Log;
    bool Sorted = false;
};

namespace detail {

constexpr size_t kMinMemory = 64 * 1024;

// Records the details of a failure for SorterMessage and returns its status.
int32_t Fail(int32_t status, std::string detail);

inline std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Unmaps the region on a thread of its own; false when no thread can be had.
bool UnmapOnHelper(void* p, size_t n);

// Mapped pages: anonymous memory, or a read-only view of a file. Unmapping a large region takes
// a good part of a tenth of a second and nothing needs to wait for it, so it happens on a
// helper thread.
class Pages {
public:
    Pages() = default;
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    ~Pages() { Release(); }
    bool MapFile(int fd, size_t bytes) { return Map(bytes, PROT_READ, MAP_SHARED, fd); }
    bool Allocate(size_t bytes) {
        return Map(bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1);
    }
    uint8_t* Data() const { return static_cast<uint8_t*>(p_); }
    void Release() {
        if (!p_) return;
        void* p = p_;
        size_t n = n_;
        p_ = nullptr;
        n_ = 0;
        if (n < (16u << 20) || !UnmapOnHelper(p, n)) munmap(p, n);
    }

private:
    bool Map(size_t bytes, int prot, int flags, int fd) {
        Release();
        void* m = mmap(nullptr, std::max<size_t>(bytes, 1), prot, flags, fd, 0);
        if (m == MAP_FAILED) return false;
        p_ = m;
        n_ = std::max<size_t>(bytes, 1);
        return true;
    }
    void* p_ = nullptr;
    size_t n_ = 0;
};

// A sequence of sorted runs, each a byte range of one file.
struct RunSet {
    int Fd = -1;
    std::vector<std::pair<int64_t, int64_t>> Runs; // start byte, end byte
};

// The sort of one handle's input into its output. Run (ExternalSorter.cpp) takes one of two
// ways: through a mapping of the input (MappedSort.cpp) or by runs of records merged from disk
// (RunMergeSort.cpp). The run files it makes are closed with it.
class Sorter {
public:
    Sorter(const SortHandle& h, const FoldTable& ft) : h_(h), cmd_(h.Command), ft_(ft) {}
    ~Sorter() {
        for (int f : tempFds_) close(f);
    }
    int32_t Run(int inFd, int outFd, int64_t records);
    SortStats Stats;

private:
    struct Item {
        KeyHead Head;
        uint32_t Index;
    };
    // The key of one record of a run of the mapped input: its head, its number in the run and
    // whether the head holds the whole key.
    struct KeyItem {
        KeyHead Head;
        uint32_t Index;
        uint32_t Complete;
    };
    int32_t MakeTempFile(int& fd);
    bool WriteRun(const uint8_t* base, int fd, int64_t off, size_t count);
    int32_t Merge(const RunSet& in, size_t first, size_t count, int outFd, int64_t outOff,
                  int32_t writeStatus);
    int32_t MergeRuns(RunSet& runs, int outFd);
    int32_t RunRead(int inFd, int outFd, int64_t records);
    bool MapInput(int inFd, int64_t records);
    int32_t RunMapped(int outFd, int64_t records);
    void SortKeys(const uint8_t* base, size_t count, bool positions);
    bool KeyLess(const KeyItem& x, const KeyItem& y, const uint8_t* base) const;
    int32_t MergeKeyRuns(const RunSet& runs, int outFd);
    bool GatherWrite(const uint8_t* base, const uint32_t* order, size_t count, int fd, int64_t off);

    const SortHandle& h_;
    const SortCommand& cmd_;
    const FoldTable& ft_;
    size_t rec_ = 0;
    std::unique_ptr<uint8_t[]> block_;
    size_t blockRecords_ = 0;
    std::vector<Item> items_;
    std::vector<int> tempFds_;
    // The mapped input and what its runs use: the keys, the sorted order, and a ring of slices
    // of the output that helper threads fill while the calling thread writes them.
    Pages input_;
    const uint8_t* map_ = nullptr;
    unsigned threads_ = 1;
    Pages keys_, order_;
    std::unique_ptr<uint8_t[]> ring_;
    size_t sliceRecords_ = 0;
};

} // namespace detail

} // namespace skr

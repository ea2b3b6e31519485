#include "records/ExternalSorter.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/NumberTexts.h"
#include "base/TextCase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace skr {

namespace {

constexpr uint32_t kMaxRecordSize = 1u << 20;
constexpr size_t kMinMemory = 64 * 1024;
constexpr size_t kMinMergeBuffer = 64 * 1024; // smallest read buffer per run while merging

std::atomic<size_t> gMemoryLimit{64u * 1024 * 1024};
std::atomic<size_t> gMapLimit{SIZE_MAX}; // SIZE_MAX: half the physical memory

struct LastError {
    int32_t Status = kSortOk;
    std::string Detail;
};
thread_local LastError tLastError;
thread_local SortStats tLastStats;

int32_t Fail(int32_t status, std::string detail) {
    tLastError.Status = status;
    tLastError.Detail = std::move(detail);
    return status;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// ---- command text ----

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ParseNumber(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 9) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    out = v;
    return true;
}

// Splits "NAME( a, b, c )" into the name and its trimmed arguments.
bool SplitCall(const std::string& line, std::string& name, std::vector<std::string>& args) {
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    if (!TrimBlanks(line.substr(close + 1)).empty()) return false;
    name = Lower(TrimBlanks(line.substr(0, open)));
    args.clear();
    std::string inner = line.substr(open + 1, close - open - 1);
    if (inner.find_first_of("()") != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(',', start);
        args.push_back(Lower(TrimBlanks(inner.substr(start, comma - start))));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// ---- key comparison ----

// Upper-case mapping of the Basic Multilingual Plane, built once from the rule that masks and
// name comparisons use, so that the sort's equal names are exactly the names those call equal.
struct FoldTable {
    std::vector<char32_t> Bmp;
    FoldTable() : Bmp(0x10000) {
        for (char32_t c = 0; c < 0x10000; ++c)
            Bmp[c] = (c >= 0xD800 && c <= 0xDFFF) ? c : UpperChar(c);
    }
    char32_t Fold(char32_t c) const { return c < 0x10000 ? Bmp[c] : UpperChar(c); }
};

const FoldTable& Folds() {
    static const FoldTable table;
    return table;
}

constexpr int64_t kEndOfText = -1;
constexpr int64_t kInvalidBase = 0x110000;

// The next character of a text field as its folded code point, kEndOfText at the end, or
// kInvalidBase + byte for a byte that does not start a valid UTF-8 sequence.
inline int64_t NextChar(const uint8_t* s, size_t len, size_t& i, const FoldTable& ft) {
    if (i >= len || s[i] == 0) return kEndOfText;
    uint8_t c = s[i];
    if (c < 0x80) {
        ++i;
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    }
    size_t n;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07;
    } else {
        ++i;
        return kInvalidBase + c;
    }
    if (i + n > len) {
        ++i;
        return kInvalidBase + c;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) {
            ++i;
            return kInvalidBase + c;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalidBase + c;
    }
    i += n;
    return ft.Fold(cp);
}

inline int CompareText(const uint8_t* a, const uint8_t* b, size_t len, const FoldTable& ft) {
    size_t i = 0, j = 0;
    while (true) {
        // Fast path: equal ASCII bytes, or ASCII bytes that differ only in case.
        if (i == j && i < len) {
            uint8_t x = a[i], y = b[i];
            if (x < 0x80 && y < 0x80) {
                if (x == 0 || y == 0) {
                    if (x == y) return 0;
                    return x == 0 ? -1 : 1;
                }
                int fx = (x >= 'a' && x <= 'z') ? x - 32 : x;
                int fy = (y >= 'a' && y <= 'z') ? y - 32 : y;
                if (fx != fy) return fx < fy ? -1 : 1;
                ++i, ++j;
                continue;
            }
        }
        int64_t ca = NextChar(a, len, i, ft);
        int64_t cb = NextChar(b, len, j, ft);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == kEndOfText) return 0;
    }
}

inline uint64_t DoubleBits(const uint8_t* p) {
    uint64_t u;
    std::memcpy(&u, p, 8);
    // Flip so that unsigned order is numeric order: negatives reversed below the positives.
    return (u & 0x8000000000000000ull) ? ~u : (u | 0x8000000000000000ull);
}

inline int CompareKey(const SortKey& k, const uint8_t* a, const uint8_t* b, const FoldTable& ft) {
    a += k.Offset;
    b += k.Offset;
    int r = 0;
    switch (k.Type) {
    case SortKeyType::Int64: {
        int64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::Int32: {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::Double: {
        uint64_t x = DoubleBits(a), y = DoubleBits(b);
        r = (x > y) - (x < y);
        break;
    }
    case SortKeyType::String:
        r = CompareText(a, b, k.Length, ft);
        break;
    }
    return k.Descending ? -r : r;
}

inline int CompareAll(const SortCommand& cmd, const uint8_t* a, const uint8_t* b,
                      const FoldTable& ft) {
    for (const SortKey& k : cmd.Keys) {
        int r = CompareKey(k, a, b, ft);
        if (r != 0) return r;
    }
    return 0;
}

// An order-keeping byte string of the keys, cut to 40 bytes and held as five big-endian words:
// a smaller head means a smaller record. Numbers are stored big-endian with the sign flipped;
// texts as their folded characters in UTF-8 (whose byte order is code point order), a byte that
// is not UTF-8 as F8 and the byte, and the end of the text as 00; descending keys inverted. The
// encoding is prefix-free, so when the whole string fits (`Complete`), equal heads mean equal
// keys; otherwise equal heads need the full comparison of the records.
constexpr int kHeadWords = 5;
constexpr int kHeadBytes = 8 * kHeadWords;

struct KeyHead {
    uint64_t W[kHeadWords];
    bool operator==(const KeyHead& o) const {
        for (int i = 0; i < kHeadWords; ++i)
            if (W[i] != o.W[i]) return false;
        return true;
    }
    bool operator<(const KeyHead& o) const {
        for (int i = 0; i < kHeadWords; ++i)
            if (W[i] != o.W[i]) return W[i] < o.W[i];
        return false;
    }
};

class HeadWriter {
public:
    // True once a byte did not fit.
    bool Overflow() const { return overflow_; }
    void Put(uint8_t b) {
        if (n_ < kHeadBytes)
            bytes_[n_++] = static_cast<uint8_t>(b ^ invert_);
        else
            overflow_ = true;
    }
    void Invert(bool on) { invert_ = on ? 0xFF : 0; }
    // Puts the leading ASCII characters of a text, upper-cased, while there is room; returns
    // the number of bytes taken.
    size_t PutAscii(const uint8_t* p, size_t len) {
        size_t i = 0;
        const uint8_t inv = invert_;
        while (n_ < kHeadBytes && i < len) {
            uint8_t b = p[i];
            if (b == 0 || b >= 0x80) break;
            bytes_[n_++] = static_cast<uint8_t>(((b >= 'a' && b <= 'z') ? b - 32 : b) ^ inv);
            ++i;
        }
        return i;
    }
    KeyHead Head() const {
        KeyHead h;
        for (int i = 0; i < kHeadWords; ++i) {
            uint64_t w;
            std::memcpy(&w, bytes_ + 8 * i, 8);
            h.W[i] = __builtin_bswap64(w);
        }
        return h;
    }

private:
    uint8_t bytes_[kHeadBytes] = {};
    int n_ = 0;
    uint8_t invert_ = 0;
    bool overflow_ = false;
};

inline void PutBigEndian(HeadWriter& w, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) w.Put(static_cast<uint8_t>(v >> (8 * i)));
}

// The head of a record's keys; `complete` tells whether the whole key string fit.
inline KeyHead MakeHead(const SortCommand& cmd, const uint8_t* rec, const FoldTable& ft,
                        bool* complete = nullptr) {
    HeadWriter w;
    for (const SortKey& k : cmd.Keys) {
        if (w.Overflow()) break;
        const uint8_t* p = rec + k.Offset;
        w.Invert(k.Descending);
        switch (k.Type) {
        case SortKeyType::Int64: {
            uint64_t u;
            std::memcpy(&u, p, 8);
            PutBigEndian(w, u ^ 0x8000000000000000ull, 8);
            break;
        }
        case SortKeyType::Int32: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            PutBigEndian(w, u ^ 0x80000000u, 4);
            break;
        }
        case SortKeyType::Double:
            PutBigEndian(w, DoubleBits(p), 8);
            break;
        case SortKeyType::String: {
            size_t i = w.PutAscii(p, k.Length);
            while (!w.Overflow()) {
                int64_t c = NextChar(p, k.Length, i, ft);
                if (c == kEndOfText) {
                    w.Put(0);
                    break;
                }
                uint32_t cp = static_cast<uint32_t>(c);
                if (c >= kInvalidBase) {
                    w.Put(0xF8);
                    w.Put(static_cast<uint8_t>(c - kInvalidBase));
                } else if (cp < 0x80) {
                    w.Put(static_cast<uint8_t>(cp));
                } else if (cp < 0x800) {
                    w.Put(static_cast<uint8_t>(0xC0 | (cp >> 6)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                } else if (cp < 0x10000) {
                    w.Put(static_cast<uint8_t>(0xE0 | (cp >> 12)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                } else {
                    w.Put(static_cast<uint8_t>(0xF0 | (cp >> 18)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
                    w.Put(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
                }
            }
            break;
        }
        }
    }
    if (complete) *complete = !w.Overflow();
    return w.Head();
}

// ---- file helpers ----

struct Fd {
    int F = -1;
    Fd() = default;
    explicit Fd(int f) : F(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (F >= 0) close(F);
    }
};

std::string SlotText(const char* slot, size_t size) {
    size_t n = strnlen(slot, size);
    if (n == size) return std::string(1, '\0'); // not terminated: marks an invalid name
    return std::string(slot, n);
}

std::string OneLine(const std::string& command) {
    std::string r;
    for (char c : command) {
        if (c == '\r') continue;
        r += c == '\n' ? std::string(" | ") : std::string(1, c);
    }
    return r;
}

} // namespace

struct SortHandle {
    SortCommand Command;
    std::string CommandText;
    std::string Input, Output, Log;
    bool Sorted = false;
};

namespace {

// Unmaps the region on a thread of its own; false when no thread can be had.
bool UnmapOnHelper(void* p, size_t n) {
    try {
        std::thread([p, n] { munmap(p, n); }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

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

int32_t Sorter::MakeTempFile(int& fd) {
    // Beside the output file, wherever the name given for it leads.
    char real[PATH_MAX];
    std::string out = realpath(h_.Output.c_str(), real) ? std::string(real) : h_.Output;
    std::string tmpl = WithTrailingSlash(FolderOf(out)) + "SKRsortXXXXXX";
    fd = mkstemp(tmpl.data());
    if (fd < 0) return Fail(kSortTempError, tmpl + ": " + ErrnoText(errno));
    unlink(tmpl.c_str()); // the file lives only as long as it is open
    tempFds_.push_back(fd);
    return kSortOk;
}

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

int32_t Sorter::Run(int inFd, int outFd, int64_t records) {
    rec_ = cmd_.RecordSize;
    Stats.Records = records;
    if (records == 0) return kSortOk;
    if (MapInput(inFd, records)) return RunMapped(outFd, records);
    return RunRead(inFd, outFd, records);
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

// ---- sorting through a mapping of the input ----

constexpr size_t kRingSlots = 32;
constexpr size_t kMaxSliceRecords = 256;
constexpr size_t kWriteSlots = 8;  // slices written at most in one write
constexpr size_t kKeySlice = 4096; // records per task while the keys are made

// Helper threads for a run of `records`: none for small runs, at most eight.
unsigned SortThreads(int64_t records) {
    unsigned hw = std::max(1u, std::thread::hardware_concurrency());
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

std::string StatusText(int32_t status) {
    switch (status) {
    case kSortOk:
        return "success";
    case kSortBadCommand:
        return "invalid sort command";
    case kSortBadParams:
        return "invalid sort parameters";
    case kSortInputError:
        return "cannot read the input file";
    case kSortBadInput:
        return "the input file is not a whole number of records";
    case kSortOutputError:
        return "cannot write the output file";
    case kSortTempError:
        return "cannot write the temporary file of the sort";
    case kSortNoMemory:
        return "not enough memory for the sort";
    case kSortBadHandle:
        return "invalid sort handle";
    default:
        return "unknown sort status " + std::to_string(status);
    }
}

std::string FullMessage(int32_t status) {
    std::string t = StatusText(status);
    if (status != kSortOk && tLastError.Status == status && !tLastError.Detail.empty())
        t += ": " + tLastError.Detail;
    return t;
}

std::string NowText() {
    time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &lt);
    return buf;
}

// Writes the log of one call: what was asked, what was done, how it ended. Failing to write
// the log never fails the sort.
void WriteLog(const std::string& path, const std::string& body) {
    if (path.empty()) return;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(body.data());
    (void)WriteFullAt(fd, p, body.size(), 0);
    close(fd);
}

} // namespace

bool ParseSortCommand(const char* text, SortCommand& out, std::string& error) {
    out = SortCommand();
    if (!text) {
        error = "no command text";
        return false;
    }
    size_t len = strnlen(text, 1u << 16);
    if (len == (1u << 16)) {
        error = "command text too long or not terminated";
        return false;
    }
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i <= len; ++i) {
        char c = i < len ? text[i] : '\n';
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            if (!TrimBlanks(cur).empty()) lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (lines.empty()) {
        error = "empty command";
        return false;
    }
    std::string name;
    std::vector<std::string> args;
    if (!SplitCall(lines[0], name, args) || name != "filetype" || args.size() != 2 ||
        args[0] != "fixed" || !ParseNumber(args[1], out.RecordSize) || out.RecordSize == 0 ||
        out.RecordSize > kMaxRecordSize) {
        error = "line 1: expected FILETYPE(FIXED,<record size>), found \"" + lines[0] + "\"";
        return false;
    }
    for (size_t l = 1; l < lines.size(); ++l) {
        std::string where = "line " + std::to_string(l + 1) + ": ";
        if (!SplitCall(lines[l], name, args) || name != "key") {
            error = where + "expected KEY(...), found \"" + lines[l] + "\"";
            return false;
        }
        SortKey k{};
        if (args.empty()) {
            error = where + "KEY without a type";
            return false;
        }
        size_t want = 4;
        if (args[0] == "longint64") {
            k.Type = SortKeyType::Int64, k.Length = 8;
        } else if (args[0] == "double") {
            k.Type = SortKeyType::Double, k.Length = 8;
        } else if (args[0] == "longint") {
            k.Type = SortKeyType::Int32, k.Length = 4;
        } else if (args[0] == "stringn") {
            k.Type = SortKeyType::String, want = 5;
        } else {
            error = where + "unknown key type \"" + args[0] + "\"";
            return false;
        }
        if (args.size() != want) {
            error = where + "KEY(" + args[0] + ", ...) takes " + std::to_string(want) + " values";
            return false;
        }
        if (args[1] == "asc")
            k.Descending = false;
        else if (args[1] == "desc")
            k.Descending = true;
        else {
            error = where + "expected ASC or DESC, found \"" + args[1] + "\"";
            return false;
        }
        uint32_t zero = 1;
        if (!ParseNumber(args[2], zero) || zero != 0) {
            error = where + "the third value must be 0";
            return false;
        }
        if (!ParseNumber(args[3], k.Offset)) {
            error = where + "invalid key offset \"" + args[3] + "\"";
            return false;
        }
        if (want == 5 && (!ParseNumber(args[4], k.Length) || k.Length == 0)) {
            error = where + "invalid key length \"" + args[4] + "\"";
            return false;
        }
        if (static_cast<uint64_t>(k.Offset) + k.Length > out.RecordSize) {
            error = where + "the key lies outside the record of " + std::to_string(out.RecordSize) +
                    " bytes";
            return false;
        }
        out.Keys.push_back(k);
    }
    if (out.Keys.empty()) {
        error = "the command names no key";
        return false;
    }
    return true;
}

int CompareTextKeys(const uint8_t* a, const uint8_t* b, size_t length) {
    return CompareText(a, b, length, Folds());
}

int CompareRecords(const SortCommand& cmd, const uint8_t* a, const uint8_t* b) {
    return CompareAll(cmd, a, b, Folds());
}

void SetSortMemoryLimit(size_t bytes) {
    gMemoryLimit = bytes;
}
size_t SortMemoryLimit() {
    return gMemoryLimit;
}

void SetSortMapLimit(size_t bytes) {
    gMapLimit = bytes;
}
size_t SortMapLimit() {
    size_t limit = gMapLimit;
    if (limit != SIZE_MAX) return limit;
    long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return static_cast<size_t>(pages) / 2 * static_cast<size_t>(page);
}

int32_t CreateSorter(SortHandle** handle, const char* command, const SortParamRecord* params) {
    if (!handle) return Fail(kSortBadHandle, "no handle variable");
    *handle = nullptr;
    auto h = std::make_unique<SortHandle>();
    std::string logPath;
    if (params && params->RecSize == static_cast<int32_t>(sizeof(SortParamRecord))) {
        std::string log = SlotText(params->LogFile, sizeof params->LogFile);
        if (log.find('\0') == std::string::npos) logPath = log;
    }
    std::string error;
    if (!ParseSortCommand(command, h->Command, error)) {
        WriteLog(logPath, "sort started " + NowText() +
                              "\nresult: " + std::to_string(kSortBadCommand) + " " +
                              StatusText(kSortBadCommand) + ": " + error + "\n");
        return Fail(kSortBadCommand, error);
    }
    h->CommandText = OneLine(std::string(command));
    if (!params) return Fail(kSortBadParams, "no parameter record");
    if (params->RecSize != static_cast<int32_t>(sizeof(SortParamRecord)))
        return Fail(kSortBadParams, "the record gives its size as " +
                                        std::to_string(params->RecSize) + ", not 1069");
    h->Input = SlotText(params->InputFile, sizeof params->InputFile);
    h->Output = SlotText(params->OutputFile, sizeof params->OutputFile);
    h->Log = logPath;
    auto bad = [](const std::string& s) { return s.empty() || s.find('\0') != std::string::npos; };
    if (bad(h->Input)) return Fail(kSortBadParams, "no input file name");
    if (bad(h->Output)) return Fail(kSortBadParams, "no output file name");
    if (h->Input == h->Output) return Fail(kSortBadParams, "input and output are the same file");
    *handle = h.release();
    return kSortOk;
}

int32_t RunSorter(SortHandle* h) {
    if (!h || h->Sorted) return Fail(kSortBadHandle, h ? "the handle has sorted already" : "");
    h->Sorted = true;
    auto t0 = std::chrono::steady_clock::now();
    std::string started = NowText();
    SortStats stats;
    int32_t status = [&]() -> int32_t {
        Fd in(open(h->Input.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.F < 0) return Fail(kSortInputError, h->Input + ": " + ErrnoText(errno));
        struct stat ist, ost;
        if (fstat(in.F, &ist) != 0 || !S_ISREG(ist.st_mode))
            return Fail(kSortInputError, h->Input + ": not a regular file");
        if (ist.st_size % h->Command.RecordSize != 0)
            return Fail(kSortBadInput, h->Input + ": " + std::to_string(ist.st_size) +
                                           " bytes are not a multiple of " +
                                           std::to_string(h->Command.RecordSize));
        Fd out(open(h->Output.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (out.F < 0) return Fail(kSortOutputError, h->Output + ": " + ErrnoText(errno));
        if (fstat(out.F, &ost) != 0 || !S_ISREG(ost.st_mode))
            return Fail(kSortOutputError, h->Output + ": not a regular file");
        if (ost.st_dev == ist.st_dev && ost.st_ino == ist.st_ino)
            return Fail(kSortBadParams, "input and output are the same file");
        // An empty output is left as it is: on some file systems a truncation makes the
        // close wait for the written data to go to disk.
        if (ost.st_size != 0 && ftruncate(out.F, 0) != 0)
            return Fail(kSortOutputError, h->Output + ": " + ErrnoText(errno));
        Sorter sorter(*h, Folds());
        int32_t st = sorter.Run(in.F, out.F, ist.st_size / h->Command.RecordSize);
        stats = sorter.Stats;
        if (st != kSortOk) {
            // A failed sort leaves no partial output behind.
            if (ftruncate(out.F, 0) != 0) { /* the caller deletes the file anyway */
            }
            return st;
        }
        return kSortOk;
    }();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status == kSortOk) tLastStats = stats;
    char timing[64];
    snprintf(timing, sizeof timing, "%.3f s", secs);
    WriteLog(h->Log,
             "sort started " + started + "\ncommand: " + h->CommandText + "\ninput: " + h->Input +
                 "\noutput: " + h->Output + "\nrecords: " + std::to_string(stats.Records) +
                 "\nruns: " + std::to_string(stats.Runs) +
                 ", merge passes: " + std::to_string(stats.MergePasses) +
                 ", memory: " + std::to_string(stats.MemoryUsed) + " bytes" + "\ntime: " + timing +
                 "\nresult: " + std::to_string(status) + " " + FullMessage(status) + "\n");
    return status;
}

int32_t FreeSorter(SortHandle* h) {
    if (!h) return Fail(kSortBadHandle, "no handle");
    delete h;
    return kSortOk;
}

void SorterMessage(int32_t status, char* buffer, int32_t* length) {
    if (!buffer || !length || *length <= 0) return;
    std::string t = FullMessage(status);
    size_t cap = static_cast<size_t>(*length) - 1;
    size_t n = std::min(t.size(), cap);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = '\0';
    *length = static_cast<int32_t>(n);
}

SortStats LastSortStats() {
    return tLastStats;
}

} // namespace skr

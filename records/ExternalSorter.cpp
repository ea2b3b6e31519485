// The sorter's call interface: handles made from a command text and a parameter record, the
// sort of a handle (mapped or by runs of records, see SorterInternals.h), the status texts and
// the log of each call, and the process-wide memory and map limits.
#include "records/ExternalSorter.h"

#include "records/SorterInternals.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/UniqueFd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {

std::atomic<size_t> gMemoryLimit{64u * 1024 * 1024};
std::atomic<size_t> gMapLimit{SIZE_MAX}; // SIZE_MAX: half the physical memory

// Each thread keeps its own last failure, so sorts on different threads do not mix up their
// messages; a later success does not clear it.
struct LastError {
    int32_t Status = kSortOk;
    std::string Detail;
};
thread_local LastError tLastError;
thread_local SortStats tLastStats;

// ---- file helpers ----

std::string SlotText(const char* slot, size_t size) {
    size_t n = strnlen(slot, size);
    // Callers look for the zero byte in the returned text; an empty slot gives an empty string
    // instead, so the two cases stay distinct.
    if (n == size) return std::string(1, '\0'); // not terminated: marks an invalid name
    return std::string(slot, n);
}

std::string OneLine(const std::string& command) {
    std::string r;
    for (char c : command) {
        // Dropping CR and turning LF into a bar gives one log line for either line ending:
        // "A\r\nB" and "A\nB" both become "A | B".
        if (c == '\r') continue;
        r += c == '\n' ? std::string(" | ") : std::string(1, c);
    }
    return r;
}

// ---- status texts and the log ----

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
    // The detail belongs to the last failure only: after a kSortTempError, asking for
    // kSortInputError gives just the general text.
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
    // Each log replaces the one before it in the same file. O_NOFOLLOW makes the open fail when
    // the path ends in a symbolic link, and mode 0600 leaves a new file to its owner.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(body.data());
    (void)WriteFullAt(fd, p, body.size(), 0);
    close(fd);
}

} // namespace

namespace detail {

int32_t Fail(int32_t status, std::string detail) {
    tLastError.Status = status;
    tLastError.Detail = std::move(detail);
    return status;
}

int32_t Sorter::MakeTempFile(int& fd) {
    // Beside the output file, wherever the name given for it leads.
    char real[PATH_MAX];
    // RunSorter has opened or created the output by now, so realpath can resolve a link to it and
    // the runs land in the folder of the real file.
    std::string out = realpath(h_.Output.c_str(), real) ? std::string(real) : h_.Output;
    std::string tmpl = WithTrailingSlash(FolderOf(out)) + "SKRsortXXXXXX";
    fd = mkstemp(tmpl.data());
    if (fd < 0) return Fail(kSortTempError, tmpl + ": " + ErrnoText(errno));
    unlink(tmpl.c_str()); // the file lives only as long as it is open
    tempFds_.push_back(fd);
    return kSortOk;
}

// rec_ must be set before MapInput, which multiplies by it. No records leaves the output empty; a
// mapping that is refused or fails falls back to reading runs.
int32_t Sorter::Run(int inFd, int outFd, int64_t records) {
    rec_ = cmd_.RecordSize;
    Stats.Records = records;
    if (records == 0) return kSortOk;
    if (MapInput(inFd, records)) return RunMapped(outFd, records);
    return RunRead(inFd, outFd, records);
}

} // namespace detail

using detail::ErrnoText;
using detail::Fail;
using detail::Folds;
using detail::Sorter;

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
    // Without these figures the limit is 0, so MapInput refuses every input that has records and
    // the sort reads runs instead.
    if (pages <= 0 || page <= 0) return 0;
    // Halving before multiplying keeps the product smaller: 1048576 pages of 4096 bytes give
    // 524288 * 4096, which is 2 GiB.
    return static_cast<size_t>(pages) / 2 * static_cast<size_t>(page);
}

// Checks the command first and then the parameter record, without opening the input or output. On
// failure *handle stays null; on success the caller owns the handle until FreeSorter.
int32_t CreateSorter(SortHandle** handle, const char* command, const SortParamRecord* params) {
    if (!handle) return Fail(kSortBadHandle, "no handle variable");
    *handle = nullptr;
    auto h = std::make_unique<SortHandle>();
    std::string logPath;
    // The log name is read before the command is parsed, so that a bad command can be logged. A
    // record of another size is not read, as its slots may lie elsewhere.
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
    // This compares the names only; two names for one file are caught in RunSorter by device and
    // inode.
    if (h->Input == h->Output) return Fail(kSortBadParams, "input and output are the same file");
    *handle = h.release();
    return kSortOk;
}

// A handle sorts once: Sorted is set before any file is opened, so a failed attempt spends it too
// and a retry needs a new handle.
int32_t RunSorter(SortHandle* h) {
    if (!h || h->Sorted) return Fail(kSortBadHandle, h ? "the handle has sorted already" : "");
    h->Sorted = true;
    auto t0 = std::chrono::steady_clock::now();
    std::string started = NowText();
    SortStats stats;
    // The lambda lets each early return end the attempt and still reach the timing and the log
    // below; stats keeps its zeros when a check fails before the sort.
    int32_t status = [&]() -> int32_t {
        UniqueFd in(open(h->Input.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in.Valid()) return Fail(kSortInputError, h->Input + ": " + ErrnoText(errno));
        struct stat ist, ost;
        if (fstat(in.Get(), &ist) != 0 || !S_ISREG(ist.st_mode))
            return Fail(kSortInputError, h->Input + ": not a regular file");
        // With 100-byte records, 1000 bytes pass as 10 records, while 1050 leave a remainder of 50
        // and are refused before the output is touched.
        if (ist.st_size % h->Command.RecordSize != 0)
            return Fail(kSortBadInput, h->Input + ": " + std::to_string(ist.st_size) +
                                           " bytes are not a multiple of " +
                                           std::to_string(h->Command.RecordSize));
        // There is no O_TRUNC here: the output may be the input under another name, and truncating
        // at open would empty it before the inode check below.
        UniqueFd out(open(h->Output.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!out.Valid()) return Fail(kSortOutputError, h->Output + ": " + ErrnoText(errno));
        if (fstat(out.Get(), &ost) != 0 || !S_ISREG(ost.st_mode))
            return Fail(kSortOutputError, h->Output + ": not a regular file");
        if (ost.st_dev == ist.st_dev && ost.st_ino == ist.st_ino)
            return Fail(kSortBadParams, "input and output are the same file");
        // An empty output is left as it is: on some file systems a truncation makes the
        // close wait for the written data to go to disk.
        if (ost.st_size != 0 && ftruncate(out.Get(), 0) != 0)
            return Fail(kSortOutputError, h->Output + ": " + ErrnoText(errno));
        Sorter sorter(*h, Folds());
        int32_t st = sorter.Run(in.Get(), out.Get(), ist.st_size / h->Command.RecordSize);
        // Copied before the status is looked at, so the log of a failed sort shows the figures it
        // had reached.
        stats = sorter.Stats;
        if (st != kSortOk) {
            // A failed sort leaves no partial output behind.
            if (ftruncate(out.Get(), 0) != 0) { /* the caller deletes the file anyway */
            }
            return st;
        }
        return kSortOk;
    }();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A failure keeps the figures of the last successful sort for LastSortStats.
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
    // One byte is kept for the terminator: a buffer of 10 holds at most 9 bytes of text. The cut
    // goes by bytes, so it can split a UTF-8 character.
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

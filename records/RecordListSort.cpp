// Sorting a whole record list: the records held in memory are written to the spill file, the
// sorter sorts that file into a new one, and the new file becomes the spill file with its first
// records loaded into a new block.
#include "base/FileSystem.h"
#include "records/ListReport.h"
#include "records/RecordList.h"
#include "records/SortOrders.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {
void ShowSortError() {
    ListReporter().Error("Error in TVLM.dllSort");
}

// The sorter's parameter record holds names of up to 259 bytes: a longer name (a deep work
// folder) is handed over as the open file's name in /proc.
std::string SlotName(const std::string& name, int fd) {
    if (name.size() < 260) return name;
    return "/proc/self/fd/" + std::to_string(fd);
}

int64_t FileLength(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}
} // namespace

bool RecordList::Sort(int order) {
    if (!ready_ || fd_ < 0) {
        ShowSortError();
        return false;
    }
    // The file must hold every spilled record before anyone else reads it.
    if (!Flush()) {
        ShowSortError();
        return false;
    }
    const int64_t rec = recordSize_;
    const int64_t previousLength = FileLength(fd_);
    if (previousLength < 0) {
        ShowSortError();
        return false;
    }
    // 1. Write out the records held in memory: at the start of the file when it already holds
    // every record from an earlier sort (the block may have been changed since), else at its end.
    const int64_t inMemory = std::min(count_, memCapacity_);
    const int64_t writeAt = fileHead_ > 0 ? 0 : std::max<int64_t>(0, count_ - memCapacity_) * rec;
    auto restoreLength = [&] {
        if (FileLength(fd_) != previousLength && ftruncate(fd_, previousLength) != 0) {
            // Records are addressed by position, so the extra bytes are never read.
        }
        DropCaches(); // space reserved beyond the end went with the truncation
    };
    if (inMemory > 0 && !WriteAt(block_.get(), static_cast<size_t>(inMemory * rec), writeAt)) {
        restoreLength();
        ShowSortError();
        return false;
    }
    // The block is kept until the sort has succeeded: after a failure the list goes on exactly
    // as it was, without reloading.

    // 2. The output file.
    int outFd = -1;
    std::string output = NewTempFileName(&outFd);
    bool ok = !output.empty();

    // 3. and 4. The sorter; its result must hold every record.
    if (ok) ok = SortFile(SlotName(fileName_, fd_), SlotName(output, outFd), order, recordSize_);
    if (ok) ok = FileLength(outFd) == count_ * rec;
    if (!ok) {
        if (outFd >= 0) close(outFd);
        if (!output.empty()) ForceDeleteFile(output);
        restoreLength();
        ShowSortError();
        return false;
    }

    // 5. The output becomes the spill file; reload the first records into a new block. The old
    // file's name goes at once; the space of a large one when its descriptor is closed in the
    // background (freeing its blocks takes a while), a small one's at once.
    ForceDeleteFile(fileName_);
    if (count_ * rec < (int64_t{16} << 20))
        close(fd_);
    else
        CloseInBackground(fd_);
    DropCaches();
    fd_ = outFd;
    fileName_ = output;
    fileOpen_ = true;
    savedMemCount_ = inMemory;
    AllocateBlock(savedMemCount_);
    fileHead_ = 0;
    const int64_t load = std::min(count_, memCapacity_);
    int64_t loaded = 0;
    while (loaded < load) {
        size_t bytes = static_cast<size_t>(load - loaded) * recordSize_;
        ssize_t r = pread(fd_, block_.get() + loaded * rec, bytes, loaded * rec);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        loaded += r / rec;
        if (r % rec != 0) break; // a partial record: reread it from the file, not the block
    }
    fileHead_ = loaded;
    // Records that could not be loaded stay addressed in the file, which holds them all.
    if (loaded < memCapacity_) perBlock_ = memCapacity_ = std::max<int64_t>(loaded, 0);
    if (memCapacity_ == 0) perBlock_ = 0;
    return true;
}

} // namespace skr

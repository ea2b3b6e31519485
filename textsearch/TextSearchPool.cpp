#include "textsearch/TextSearchPool.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/PathAt.h"
#include "base/UsableCores.h"
#include "textsearch/TextRecords.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SKR_PAUSE() _mm_pause()
#else
#define SKR_PAUSE() std::this_thread::yield()
#endif

namespace skr {

namespace {
// How long a thread without work looks for more before it sleeps, in microseconds: longer than
// the walk usually takes from one file to the next.
constexpr int kSpinMicros = 40;
// Jobs waiting before the walk wakes a helper when all sleep (waking costs the walk more than a
// few files take it), and before an awake helper wakes one more.
constexpr uint64_t kWalkWakeAt = 16;
constexpr uint64_t kHelperWakeAt = 4;
// A job keeps at most this much room for the lines of the next file.
constexpr size_t kKeptLineBytes = 4096;

// Looks for `ready()` for a short while; true when it came.
template <class F> bool SpinFor(F&& ready) {
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicros);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            SKR_PAUSE();
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}
} // namespace

// Makes the file's records in its job. When the jobs hold too many records together the search
// of a file is abandoned (the walk then searches it straight into its list), and that of a large
// file waits until the walk has taken its lines so far.
class TextSearchPool::CollectSink : public ITextSink {
public:
    CollectSink(TextSearchPool& pool, TextJob& job, std::atomic<bool>& abandon)
        : pool_(pool), job_(job), abandon_(abandon) {}

    void Line(bool found, const std::string& text) override {
        if (overflow_) return;
        auto& out = job_.Records;
        if (out.empty() && !job_.Sent) {
            if (!Hold()) return;
            out.emplace_back();
            WalkEntry rec;
            job_.GetRec(rec);
            BuildTextFileRecord(job_.Folder, rec, out.back(), nullptr); // kept by the walk
        }
        if (!pool_.setup_.LineOutput) return;
        if (!Hold()) return;
        size_t n = std::min<size_t>(text.size(), 255);
        job_.Lines.push_back(found ? '\1' : '\0');
        job_.Lines.push_back(static_cast<char>(n));
        job_.Lines.append(text, 0, n);
        ++job_.LineCount;
    }
    void BlockRead(int64_t bytesRead) override {
        read_ = bytesRead;
        // After the first block the helper waits for the walk to show it (a change made to
        // the file then is seen as the walk would see it); later blocks are only told.
        if (job_.Big) pool_.Tell(job_, bytesRead, told_ ? kProgress : kFirstBlock);
        told_ = true;
    }
    void Opened(const struct stat& st) override {
        if (!job_.StatusLater || job_.StatusRead) return;
        job_.Size = st.st_size;
        job_.Modified = FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        job_.Attributes = AttributesOf(st.st_mode, job_.Name);
        job_.Big = job_.Size > kBigTextFile;
        job_.StatusRead = true;
    }
    bool Overflow() const { return overflow_; }

private:
    bool Hold() {
        if (credit_ > 0) {
            --credit_;
            pool_.held_.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
        if (pool_.held_.fetch_add(1, std::memory_order_relaxed) < kHeldRecords) return true;
        if (job_.Big && pool_.Tell(job_, read_, kTake)) {
            // Its lines so far are in the list: a batch more may wait for the walk.
            credit_ = kTakeBatch - 1;
            return true;
        }
        pool_.held_.fetch_sub(1, std::memory_order_relaxed);
        overflow_ = true;
        abandon_.store(true, std::memory_order_relaxed);
        return false;
    }
    TextSearchPool& pool_;
    TextJob& job_;
    std::atomic<bool>& abandon_;
    bool overflow_ = false;
    bool told_ = false;
    size_t credit_ = 0;
    int64_t read_ = 0;
};

void TextJob::SetFile(const std::string& folder, const WalkEntry& rec) {
    Folder.assign(folder);
    Name.assign(rec.Name);
    Size = rec.Size;
    Modified = rec.Modified;
    Attributes = rec.Attributes;
    StatusLater = rec.StatusLater;
    StatusRead = false;
}

void TextJob::ForEachLine(const std::function<void(bool, std::string_view)>& fn) const {
    for (size_t i = 0; i + 2 <= Lines.size();) {
        const size_t n = static_cast<uint8_t>(Lines[i + 1]);
        fn(Lines[i] != 0, std::string_view(Lines).substr(i + 2, n));
        i += 2 + n;
    }
}

void TextJob::GetRec(WalkEntry& out) const {
    out.Name.assign(Name);
    out.Size = Size;
    out.Modified = Modified;
    out.Attributes = Attributes;
    out.InArchive = false;
    out.StatusLater = StatusLater && !StatusRead;
    out.Entry = ArchiveEntryRecord{};
}

int TextSearchPool::DefaultThreads() {
    const int cores = static_cast<int>(UsableCores());
    if (cores <= 1) return 0;
    // One fewer than the processors, but four at least: the walk hands files over in turn and
    // takes their lines back in walk order, so on two processors a few more helpers than
    // processors keep both busy while the walk waits for the oldest file.
    return std::max(cores - 1, 4);
}

TextSearchPool::TextSearchPool(const TextScanSetup& setup, size_t blockSize, int threads,
                               const std::atomic<bool>* stop, size_t ringJobs)
    : setup_(setup), blockSize_(blockSize), stop_(stop),
      ring_(std::clamp<size_t>(ringJobs / kChunk, 2, kRing / kChunk) * kChunk) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "skr-text");
            UseOwnDescriptorTable();
            Work();
        });
}

TextSearchPool::~TextSearchPool() {
    quit_.store(true);
    { std::lock_guard<std::mutex> lock(m_); }
    work_.notify_all();
    answered_.notify_all();
    for (auto& t : threads_) t.join();
}

TextJob* TextSearchPool::Slot() {
    const uint64_t p = published_.load(std::memory_order_relaxed);
    // A chunk's place in the ring is taken again only once all its jobs are taken back.
    if (p - taken_ > ring_ - kChunk) return nullptr;
    if (p % kChunk == 0) {
        if (spare_.empty()) {
            owned_.emplace_back(new TextJob[kChunk]);
            spare_.push_back(owned_.back().get());
        }
        chunks_[(p % ring_) / kChunk] = spare_.back();
        spare_.pop_back();
    }
    TextJob& job = At(p);
    job.Records.clear();
    job.Lines.clear();
    job.LineCount = 0;
    job.Hits = 0;
    job.Redo = false;
    job.Big = false;
    job.Sent = false;
    job.Index = p;
    job.Done.store(false, std::memory_order_relaxed);
    return &job;
}

void TextSearchPool::Publish() {
    const uint64_t p = published_.load(std::memory_order_relaxed) + 1;
    const bool big = At(p - 1).Big; // read before a helper may take the job
    published_.store(p, std::memory_order_seq_cst);
    // Only when every helper sleeps: an awake one wakes the others when work piles up.
    if (threads_.empty() ||
        sleepers_.load(std::memory_order_seq_cst) < static_cast<int>(threads_.size()))
        return;
    if (p - next_.load(std::memory_order_relaxed) >= kWalkWakeAt || big) WakeHelper();
}

void TextSearchPool::WakeHelper() {
    {
        // Taken so that a helper between its last look and its sleep gets the signal.
        std::lock_guard<std::mutex> lock(m_);
    }
    work_.notify_one();
}

bool TextSearchPool::Claim(uint64_t& first, uint64_t& count) {
    uint64_t n = next_.load(std::memory_order_acquire);
    for (;;) {
        if (n >= published_.load(std::memory_order_acquire)) return false;
        if (next_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) break;
    }
    first = n;
    count = 1;
    // Small files after it in the same folder come along (opened relative to the folder);
    // large ones are left to other helpers. While job n is held no slot after it can be given
    // again, so they can be read.
    const std::string& folder = At(n).Folder;
    const uint64_t p = published_.load(std::memory_order_acquire);
    // A job whose status its helper reads counts as small (its size may be written meanwhile
    // by the helper that takes it).
    auto sizeOf = [](const TextJob& j) { return j.StatusLater ? 0 : j.Size; };
    int64_t bytes = sizeOf(At(n));
    uint64_t k = 1;
    while (k < kRun && n + k < p && bytes <= kRunBytes) {
        const TextJob& next = At(n + k);
        if (next.Folder != folder) break;
        bytes += sizeOf(next);
        if (bytes > kRunBytes) break;
        ++k;
    }
    uint64_t expect = n + 1;
    if (k > 1 && next_.compare_exchange_strong(expect, n + k, std::memory_order_acq_rel)) count = k;
    return true;
}

TextJob* TextSearchPool::Oldest(bool wait, const std::function<void(bool)>& attend, int tickMs) {
    if (taken_ == published_.load(std::memory_order_relaxed)) return nullptr;
    TextJob& job = At(taken_);
    if (job.Done.load(std::memory_order_acquire)) return &job;
    if (!wait) return nullptr;
    // Not begun: the caller searches it now rather than waiting for a helper to come.
    uint64_t n = taken_;
    if (next_.load(std::memory_order_acquire) == n &&
        next_.compare_exchange_strong(n, n + 1, std::memory_order_acq_rel)) {
        job.Redo = true;
        return &job;
    }
    auto done = [&] { return job.Done.load(std::memory_order_acquire); };
    auto ready = [&] { return done() || (attend && NotesWaiting()); };
    bool spun = false;
    for (;;) {
        if (done()) return &job;
        if (attend && NotesWaiting()) {
            attend(false);
            continue;
        }
        if (!spun) {
            spun = true;
            if (SpinFor(ready)) continue;
        }
        walkWaiting_.store(true, std::memory_order_seq_cst);
        bool woken;
        {
            std::unique_lock<std::mutex> lock(m_);
            woken = done_.wait_for(lock, std::chrono::milliseconds(tickMs), ready);
        }
        walkWaiting_.store(false, std::memory_order_relaxed);
        if (!woken && attend) attend(true);
    }
}

bool TextSearchPool::Tell(TextJob& job, int64_t bytesRead, NoteKind kind) {
    std::unique_lock<std::mutex> lock(m_);
    const bool take = kind == kTake;
    const bool wait = take || kind == kFirstBlock;
    if (kind == kProgress) {
        // A note of the file not yet attended to shows the progress made since.
        for (auto it = notes_.rbegin(); it != notes_.rend(); ++it)
            if (it->note.Job == job.Index && !it->take && !it->note.Finished && !it->job) {
                it->note.BytesRead = bytesRead;
                return true;
            }
    }
    Note n;
    n.note.Job = job.Index;
    n.note.Size = job.Size;
    n.note.BytesRead = bytesRead;
    n.note.Finished = kind == kFinished;
    n.job = wait ? &job : nullptr;
    n.seq = ++noteSeq_;
    n.take = take;
    notes_.push_back(n);
    if (take) {
        if (job.Index < takeFrom_.load(std::memory_order_relaxed))
            takeFrom_.store(job.Index, std::memory_order_release);
    } else {
        notesWaiting_.fetch_add(1, std::memory_order_release);
    }
    done_.notify_all();
    if (!wait) return true;
    // The walk comes between its entries, mostly within microseconds; one busy with a long
    // task of its own (a document being converted) is not waited for long, unless the lines
    // must go to the list first.
    auto answered = [&] { return job.Answered.load(std::memory_order_acquire) >= n.seq; };
    lock.unlock();
    if (SpinFor(answered)) return true;
    lock.lock();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    ++answerWaiters_;
    bool ok = true;
    while (!answered()) {
        if (quit_.load()) {
            ok = false;
            break;
        }
        if (take) {
            answered_.wait(lock);
        } else if (answered_.wait_until(lock, until) == std::cv_status::timeout) {
            ok = answered();
            break;
        }
    }
    --answerWaiters_;
    return ok;
}

void TextSearchPool::AttendNotes(const std::function<void(const TextNote&)>& show,
                                 const std::function<void(TextJob&)>& take) {
    std::vector<Note> list;
    {
        std::lock_guard<std::mutex> lock(m_);
        list.swap(notes_);
        notesWaiting_.store(0, std::memory_order_relaxed);
        takeFrom_.store(UINT64_MAX, std::memory_order_relaxed);
    }
    std::vector<Note> answered, later;
    for (Note& n : list) {
        if (!n.take) {
            if (show) show(n.note);
        } else if (n.note.Job == taken_) {
            // Every file before it is taken back: its lines so far go to the list now, and
            // the file's own record stays as the model of the next ones.
            TextJob& job = *n.job;
            if (take) take(job);
            held_.fetch_sub(job.LineCount, std::memory_order_relaxed);
            if (!job.Records.empty()) job.Sent = true;
            job.Lines.clear();
            job.LineCount = 0;
        } else {
            later.push_back(n); // its turn has not come
            continue;
        }
        if (n.job) answered.push_back(n);
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        for (const Note& n : answered) n.job->Answered.store(n.seq, std::memory_order_release);
        notes_.insert(notes_.begin(), later.begin(), later.end());
        int waiting = 0;
        uint64_t from = UINT64_MAX;
        for (const Note& n : notes_) {
            if (!n.take)
                ++waiting;
            else
                from = std::min(from, n.note.Job);
        }
        notesWaiting_.store(waiting, std::memory_order_release);
        takeFrom_.store(from, std::memory_order_release);
        if (answered.empty() || answerWaiters_ == 0) return;
    }
    answered_.notify_all();
}

void TextSearchPool::Release() {
    TextJob& job = At(taken_);
    if (!job.Redo) held_.fetch_sub(job.Held(), std::memory_order_relaxed);
    // The lines' memory is given back by the helper that fills the job next (memory of
    // another thread is given back slowly).
    job.Records.clear();
    job.Lines.clear();
    job.LineCount = 0;
    ++taken_;
    if (taken_ % kChunk == 0) spare_.push_back(chunks_[((taken_ - 1) % ring_) / kChunk]);
}

void TextSearchPool::Run(TextJob& job, TextScanner& scan, std::atomic<bool>& abandon, int dirFd) {
    if (job.Redo || (job.Size == 0 && !job.StatusLater && !setup_.Fast)) {
        // Given to be searched by the walk itself in its turn; or empty when the walk saw it,
        // and no more than that is read.
        Finish(job);
        return;
    }
    abandon.store(false, std::memory_order_relaxed);
    if (job.Lines.capacity() > kKeptLineBytes) std::string().swap(job.Lines);
    CollectSink sink(*this, job, abandon);
    const int64_t limit = job.StatusLater ? -1 : job.Size; // -1: the opened file's size
    if (dirFd >= 0) {
        scan.SearchFile(job.Name, sink, limit, dirFd);
    } else {
        job.Path.assign(job.Folder).append(job.Name);
        scan.SearchFile(job.Path, sink, limit);
    }
    if (job.Big) Tell(job, 0, kFinished);
    if (sink.Overflow() && !job.Sent) {
        held_.fetch_sub(job.Held(), std::memory_order_relaxed);
        job.Records.clear();
        job.Lines.clear();
        job.LineCount = 0;
        job.Redo = true;
    } else {
        job.Hits = scan.Hits();
    }
    Finish(job);
}

void TextSearchPool::Finish(TextJob& job) {
    job.Done.store(true, std::memory_order_seq_cst);
    if (walkWaiting_.load(std::memory_order_seq_cst)) {
        { std::lock_guard<std::mutex> lock(m_); }
        done_.notify_all();
    }
}

void TextSearchPool::Work() {
    // Each helper has its own scanner and buffer: a scan's state belongs to one file.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[TextScanner::BufferSizeFor(blockSize_)]);
    TextScanner scan(setup_, buffer.get(), TextScanner::BufferSizeFor(blockSize_));
    scan.SetBlockSize(blockSize_);
    std::atomic<bool> abandon{false};
    scan.SetStopFlag(stop_, &abandon);
    auto work = [&] {
        return next_.load(std::memory_order_acquire) < published_.load(std::memory_order_acquire);
    };
    int dirFd = -1; // the folder of the last files taken
    std::string dirName;
    struct CloseAtEnd {
        int& fd;
        ~CloseAtEnd() {
            if (fd >= 0) close(fd);
        }
    } closeAtEnd{dirFd};
    for (;;) {
        uint64_t first, count;
        if (Claim(first, count)) {
            // Work piling up: one more helper joins.
            if (sleepers_.load(std::memory_order_relaxed) > 0 &&
                published_.load(std::memory_order_relaxed) -
                        next_.load(std::memory_order_relaxed) >=
                    kHelperWakeAt)
                WakeHelper();
            // Several files of one folder: opened relative to it, saving the walk along the
            // path for each. The folder stays open for the next files taken from it.
            const std::string& folder = At(first).Folder;
            int use = dirFd >= 0 && folder == dirName ? dirFd : -1;
            if (use < 0 && count > 1 && !setup_.Fast) {
                if (dirFd >= 0) close(dirFd);
                PathAt at(folder);
                dirFd = openat(at.Dir(), at.Name(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (dirFd >= 0) dirName.assign(folder);
                use = dirFd;
            }
            for (uint64_t i = first; i < first + count; ++i) Run(At(i), scan, abandon, use);
            continue;
        }
        if (quit_.load()) return;
        // One helper at a time waits a moment for more work; the others sleep at once.
        if (spinners_.fetch_add(1, std::memory_order_relaxed) == 0) {
            bool got = SpinFor([&] { return work() || quit_.load(std::memory_order_relaxed); });
            spinners_.fetch_sub(1, std::memory_order_relaxed);
            if (got) continue;
        } else {
            spinners_.fetch_sub(1, std::memory_order_relaxed);
        }
        std::unique_lock<std::mutex> lock(m_);
        sleepers_.fetch_add(1, std::memory_order_seq_cst);
        while (!quit_.load() && next_.load() >= published_.load()) work_.wait(lock);
        sleepers_.fetch_sub(1, std::memory_order_relaxed);
    }
}

} // namespace skr

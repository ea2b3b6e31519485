#include "compare/TTextPool.h"

#include <algorithm>

namespace skr {

namespace {
// Collects the lines of one file.
class CollectSink : public ITextSink {
public:
    explicit CollectSink(TextJob& job) : job_(job) {}
    void Line(bool found, const std::string& text) override {
        job_.Lines.emplace_back(found, text);
    }

private:
    TextJob& job_;
};
} // namespace

// Leaves one processor to the walk: 6 give 5 helpers, 16 give 8. An unknown count is reported as 0
// and gives none.
int TTextPool::DefaultThreads() {
    int hw = static_cast<int>(std::thread::hardware_concurrency());
    if (hw <= 2) return 0;
    return std::min(hw - 1, 8);
}

TTextPool::TTextPool(const TTextScanSetup& setup, size_t blockSize, int threads,
                     const std::atomic<bool>* stopA, const std::atomic<bool>* stopB)
    : setup_(setup), blockSize_(blockSize), stopA_(stopA), stopB_(stopB) {
    for (int i = 0; i < threads; ++i)
        threads_.emplace_back([this, i] { Work(static_cast<size_t>(i)); });
}

// Helpers leave at quit_ even when jobs are still queued; only scans already running are waited
// for.
TTextPool::~TTextPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
}

void TTextPool::Submit(std::unique_ptr<TextJob> job) {
    batch_.push_back(std::move(job));
    if (batch_.size() >= 32) Flush();
}

void TTextPool::Flush() {
    if (batch_.empty()) return;
    size_t wake;
    {
        std::lock_guard<std::mutex> lock(m_);
        for (auto& j : batch_) {
            todo_.push_back(j.get());
            jobs_.push_back(std::move(j));
        }
        wake = std::min(idle_, batch_.size());
    }
    batch_.clear();
    for (size_t i = 0; i < wake; ++i) work_.notify_one();
}

size_t TTextPool::Pending() {
    std::lock_guard<std::mutex> lock(m_);
    return jobs_.size() + batch_.size();
}

std::unique_ptr<TextJob> TTextPool::TakeOldest(bool wait) {
    // Without this, a job still in batch_ would be missed.
    if (wait) Flush();
    std::unique_lock<std::mutex> lock(m_);
    if (jobs_.empty()) return nullptr;
    if (!jobs_.front()->Done) {
        if (!wait) return nullptr;
        consumerWaiting_ = true;
        // The signal may come from a later job, so the oldest one is checked again.
        done_.wait(lock, [&] { return jobs_.front()->Done; });
        consumerWaiting_ = false;
    }
    std::unique_ptr<TextJob> j = std::move(jobs_.front());
    jobs_.pop_front();
    return j;
}

void TTextPool::Work(size_t) {
    // Each helper has its own scanner and buffer: a scan's state belongs to one file.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[TTextScan::BufferSizeFor(blockSize_)]);
    TTextScan scan(setup_, buffer.get(), TTextScan::BufferSizeFor(blockSize_));
    scan.SetBlockSize(blockSize_);
    scan.SetStopFlag(stopA_, stopB_);
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        ++idle_;
        work_.wait(lock, [&] { return quit_ || !todo_.empty(); });
        --idle_;
        if (quit_) return;
        TextJob* job = todo_.front();
        todo_.pop_front();
        // The scan runs unlocked; the job stays in jobs_ until Done, so the pointer holds.
        lock.unlock();
        CollectSink sink(*job);
        scan.SearchFile(job->Path, sink, job->RegularSize);
        job->Hits = scan.Hits();
        lock.lock();
        // Set under the lock after Lines and Hits are complete.
        job->Done = true;
        if (consumerWaiting_) done_.notify_one();
    }
}

} // namespace skr

/*
 * Records are gathered into batches under one mutex and passed through a bounded queue to a single
 * thread, which gives them to the writer in queue order. The producer waits when the queue is
 * full, and emptied batches go back to it for reuse. Once done_ is set no more records are taken,
 * but the thread still drains the queue before it ends. The normal end and the forced end both go
 * through that flag.
 */
#include "cli/RecordStream.h"

#include <pthread.h>

namespace skr::cli {

RecordStream::RecordStream(RecordWriter& writer, std::function<void()> onFailure)
    : writer_(writer), onFailure_(std::move(onFailure)) {
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "skr-output");
        Run();
    });
    SetPendingOutput([this](std::chrono::milliseconds patience) { return WriteOutNow(patience); });
}

RecordStream::~RecordStream() {
    // Withdrawn first, so that the registered callback, which holds this, is not left behind when
    // the object goes.
    SetPendingOutput(nullptr);
    Finish();
}

void RecordStream::Add(const uint8_t* record, uint16_t size) {
    std::unique_lock<std::mutex> lock(m_);
    if (done_) return;
    // Run cuts a batch into records by its one size, so a record of another size must start a new
    // batch.
    if (filling_.size != size && !filling_.bytes.empty()) HandLocked(lock);
    filling_.size = size;
    filling_.bytes.insert(filling_.bytes.end(), record, record + size);
    if (filling_.bytes.size() >= kBatchRecords * size) HandLocked(lock);
}

void RecordStream::HandLocked(std::unique_lock<std::mutex>& lock) {
    room_.wait(lock, [this] { return done_ || full_.size() < kMaxBatches; });
    if (done_) return;
    full_.push_back(std::move(filling_));
    filling_ = Batch{};
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    work_.notify_one();
}

void RecordStream::Finish() {
    {
        std::unique_lock<std::mutex> lock(m_);
        // Before done_ is set, because HandLocked hands over nothing once it is.
        if (!finished_ && !filling_.bytes.empty()) HandLocked(lock);
        finished_ = true;
        done_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) thread_.join();
}

bool RecordStream::WriteOutNow(std::chrono::milliseconds patience) {
    std::unique_lock<std::mutex> lock(m_);
    if (!done_) {
        // The batch being filled goes too, even beyond the batches' bound.
        if (!filling_.bytes.empty()) full_.push_back(std::move(filling_));
        done_ = true;
    }
    work_.notify_one();
    room_.notify_all();
    if (!ranOut_.wait_for(lock, patience, [this] { return !running_; })) return false;
    // The stream's thread is done with the writer; unless the search ended after all and its
    // own thread finishes the writer, it is finished here.
    if (finished_) return true;
    finished_ = true;
    lock.unlock();
    writer_.Finish();
    return true;
}

void RecordStream::Run() {
    bool told = false;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        work_.wait(lock, [this] { return done_ || !full_.empty(); });
        // Tested on the queue, not on done_, so batches queued before the end are still written.
        if (full_.empty()) { // done, and everything written
            running_ = false;
            ranOut_.notify_all();
            return;
        }
        Batch batch = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        room_.notify_one();
        // The test for size 0 matters: with it the step would be 0 and the loop would never end.
        for (size_t at = 0; batch.size > 0 && at + batch.size <= batch.bytes.size();
             at += batch.size)
            writer_.Add(batch.bytes.data() + at);
        batch.bytes.clear();
        if (writer_.Failed() && !told) {
            told = true; // later batches are taken and dropped, so the search never waits
            if (onFailure_) onFailure_();
        }
        lock.lock();
        spare_.push_back(std::move(batch));
    }
}

} // namespace skr::cli

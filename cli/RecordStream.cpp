/*
 * Moves formatting and writing off the search thread by way of a bounded queue of batches. Add
 * fills a batch that the queue does not hold yet, Hand queues it under the mutex, and Run takes
 * batches from the front, which keeps the order. Add and Finish share unlocked state, so they
 * belong to one thread.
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
}

RecordStream::~RecordStream() {
    Finish();
}

void RecordStream::Add(const uint8_t* record, uint16_t size) {
    // A batch has one record size, so a change of size closes the current one first.
    if (filling_.size != size && !filling_.bytes.empty()) Hand();
    filling_.size = size;
    filling_.bytes.insert(filling_.bytes.end(), record, record + size);
    if (filling_.bytes.size() >= kBatchRecords * size) Hand();
}

void RecordStream::Hand() {
    std::unique_lock<std::mutex> lock(m_);
    // Blocks at 64 waiting batches, which bounds the memory.
    room_.wait(lock, [this] { return full_.size() < kMaxBatches; });
    full_.push_back(std::move(filling_));
    filling_ = Batch{};
    if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    lock.unlock();
    work_.notify_one();
}

// The destructor calls this again, so a second call must do nothing.
void RecordStream::Finish() {
    if (finished_) return;
    finished_ = true;
    if (!filling_.bytes.empty()) Hand();
    {
        std::lock_guard<std::mutex> lock(m_);
        done_ = true;
    }
    work_.notify_one();
    thread_.join();
}

void RecordStream::Run() {
    bool told = false;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        work_.wait(lock, [this] { return done_ || !full_.empty(); });
        // Ends only on an empty queue, so batches queued before done_ are still written.
        if (full_.empty()) return; // done, and everything written
        Batch batch = std::move(full_.front());
        full_.pop_front();
        lock.unlock();
        room_.notify_one();
        for (size_t at = 0; batch.size > 0 && at + batch.size <= batch.bytes.size();
             at += batch.size)
            writer_.Add(batch.bytes.data() + at);
        // Keeps the capacity for reuse.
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

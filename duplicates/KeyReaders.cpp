/*
 * Reads the keys of run members on helper threads and on the thread that waits for them. Hand
 * queues a batch; Help and WaitOldest each claim a member by advancing Next under m_, read it with
 * the lock released, then count it in Done under the lock again. A batch leaves the queue only
 * once Done equals its size, so no helper is left reading a member of a forgotten batch.
 */
#include "duplicates/KeyReaders.h"

#include "base/FileSystem.h"

#include <system_error>

namespace skr {

KeyReaders::KeyReaders(ReadKey read, unsigned helpers) : read_(std::move(read)) {
    Grow(helpers);
}

void KeyReaders::Grow(unsigned helpers) {
    std::lock_guard<std::mutex> lock(m_);
    try {
        while (threads_.size() < helpers)
            threads_.emplace_back([this] {
                UseOwnDescriptorTable(); // no queue on the shared table for each open and close
                Help();
            });
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the waiting thread reads the rest.
    }
}

KeyReaders::~KeyReaders() {
    WaitAll([] {});
    {
        std::lock_guard<std::mutex> lock(m_);
        quit_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void KeyReaders::Hand(std::vector<RunMember*> members) {
    {
        std::lock_guard<std::mutex> lock(m_);
        batches_.push_back({std::move(members), 0, 0});
    }
    work_.notify_all();
}

size_t KeyReaders::Pending() const {
    std::lock_guard<std::mutex> lock(m_);
    return batches_.size();
}

RunMember* KeyReaders::Take(size_t& batch) {
    // Batch numbers keep counting across pop_front, so a helper's number stays meaningful: with
    // forgotten_ at 3, number 5 is batches_[2], and a stale 1 is raised to 3.
    if (batch < forgotten_) batch = forgotten_;
    for (; batch - forgotten_ < batches_.size(); ++batch) {
        Batch& b = batches_[batch - forgotten_];
        if (b.Next < b.Members.size()) return b.Members[b.Next++];
    }
    return nullptr;
}

void KeyReaders::Finished(size_t batch) {
    Batch& b = batches_[batch - forgotten_];
    if (++b.Done == b.Members.size()) done_.notify_all();
}

void KeyReaders::Help() {
    uint8_t head[kKeyHead];
    size_t batch = 0;
    std::unique_lock<std::mutex> lock(m_);
    while (true) {
        RunMember* m = Take(batch);
        if (!m) {
            // Checked only when nothing is left to take, under the same lock as the wait, so the
            // notification sent after quit_ is set cannot be missed.
            if (quit_) return;
            work_.wait(lock);
            continue;
        }
        lock.unlock();
        read_(*m, head);
        lock.lock();
        Finished(batch);
    }
}

void KeyReaders::WaitOldest(const std::function<void()>& tick) {
    uint8_t head[kKeyHead];
    std::unique_lock<std::mutex> lock(m_);
    if (batches_.empty()) return;
    // Only this thread forgets batches: the front one stays in place (a deque keeps its
    // elements where they are when others are added).
    Batch& b = batches_.front();
    for (size_t read = 0; b.Next < b.Members.size();) {
        RunMember* m = b.Members[b.Next++];
        lock.unlock();
        read_(*m, head);
        if (++read % 64 == 0) tick();
        lock.lock();
        Finished(forgotten_);
    }
    // Every member is taken by now, but helpers may still be reading some; an empty batch passes
    // at once.
    done_.wait(lock, [&] { return b.Done == b.Members.size(); });
    batches_.pop_front();
    ++forgotten_;
}

void KeyReaders::WaitAll(const std::function<void()>& tick) {
    while (Pending() > 0) WaitOldest(tick);
}

} // namespace skr

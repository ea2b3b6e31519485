// KeyReaders: the helper threads of one comparison that read the keys of run members. Batches
// of members are handed over in list order and read while the comparing thread goes on with
// other work (the runs of the batch before, the records of the next one); the thread that
// waits for a batch reads along until every member of it is done. The threads are made once,
// with the first batch, and end with the pool.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace skr {

struct RunMember;

// Bytes of the head of a file that its key covers.
inline constexpr int64_t kKeyHead = 4096;

class KeyReaders {
public:
    // `read` reads one member's key into it with a buffer of the thread's own (kKeyHead bytes);
    // it must touch nothing but the member. `helpers` threads read beside the waiting one.
    using ReadKey = std::function<void(RunMember&, uint8_t* head)>;
    explicit KeyReaders(ReadKey read, unsigned helpers = 0);
    // Waits for the batches still handed over, then ends the threads.
    ~KeyReaders();
    KeyReaders(const KeyReaders&) = delete;
    KeyReaders& operator=(const KeyReaders&) = delete;

    // Hands a batch over; its members stay where they are until Wait has returned for it.
    void Hand(std::vector<RunMember*> members);
    // Reads along in the oldest batch handed over until all its members are done, then forgets
    // it; `tick` runs on this thread after every 64 members it read (events, a stop).
    void WaitOldest(const std::function<void()>& tick);
    // Waits for every batch handed over.
    void WaitAll(const std::function<void()>& tick);
    size_t Pending() const;
    // Starts helpers until there are `helpers` of them.
    void Grow(unsigned helpers);

private:
    struct Batch {
        std::vector<RunMember*> Members;
        size_t Next = 0; // the next member to be taken, under m_
        size_t Done = 0; // members read, under m_
    };
    // Takes the next member of a batch from `first` on (under m_); null when none is left.
    RunMember* Take(size_t& batch);
    void Finished(size_t batch);
    void Help();

    ReadKey read_;
    mutable std::mutex m_;
    std::condition_variable work_; // a batch was handed over, or the pool ends
    std::condition_variable done_; // a batch is done
    std::deque<Batch> batches_;
    uint64_t forgotten_ = 0; // batches done and forgotten before the front one
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

} // namespace skr

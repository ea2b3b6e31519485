// Searching the files of a text search on helper threads while the walk goes on. Each file's
// lines are collected on its own and handed back in the order the files were given, so the
// found list is the same as when every file is searched on the walk's thread.
#pragma once

#include "compare/TTextScan.h"
#include "engine/TmySearch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace skr {

struct TextJob {
    std::string Folder;
    TWalkRec Rec;
    std::string Path;
    int64_t RegularSize = -1;
    // Results: the lines in the order the scan gave them, and the hit count.
    std::vector<std::pair<bool, std::string>> Lines;
    int64_t Hits = 0;
    bool Done = false;
};

class TTextPool {
public:
    TTextPool(const TTextScanSetup& setup, size_t blockSize, int threads,
              const std::atomic<bool>* stopA, const std::atomic<bool>* stopB);
    ~TTextPool();
    TTextPool(const TTextPool&) = delete;
    TTextPool& operator=(const TTextPool&) = delete;

    // Queues a file. Files are handed to the helpers in batches (waking a thread costs more
    // than searching a small file); Flush hands over a batch begun.
    void Submit(std::unique_ptr<TextJob> job);
    void Flush();
    // The oldest job given, once it is done; with `wait` false, null while it is not done.
    std::unique_ptr<TextJob> TakeOldest(bool wait);
    size_t Pending();

    // Helper threads worth starting on this machine (0: search on the walk's thread).
    static int DefaultThreads();

private:
    void Work(size_t index);

    TTextScanSetup setup_;
    size_t blockSize_;
    const std::atomic<bool>* stopA_;
    const std::atomic<bool>* stopB_;
    std::mutex m_;
    std::condition_variable work_, done_;
    std::deque<std::unique_ptr<TextJob>> jobs_; // in the order given
    std::deque<TextJob*> todo_;                 // not started yet
    bool quit_ = false;
    bool consumerWaiting_ = false;
    size_t idle_ = 0;
    std::vector<std::unique_ptr<TextJob>> batch_; // given, not yet handed over
    std::vector<std::thread> threads_;
};

} // namespace skr

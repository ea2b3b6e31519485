// Writing the records of a search while it runs: the search hands over a copy of each record
// as it goes to its list, and a thread of this stream formats and writes them in that order,
// so that the search thread only copies and the output is done when the search is.
#pragma once

#include "cli/Output.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace skr::cli {

class RecordStream {
public:
    // `onFailure` is called once, on the stream's thread, when the output takes no more.
    RecordStream(RecordWriter& writer, std::function<void()> onFailure);
    // Finishes, if not done yet.
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // Called by the search for each record (all of one size). Waits while many records are
    // still to be written (a slow reader of the output holds the search back).
    void Add(const uint8_t* record, uint16_t size);
    // Hands over the last records and returns when all are written (the writer not finished).
    void Finish();
    // For a program that must end now while the search may be stuck: writes out, within
    // `patience`, every record handed over so far and finishes the writer; later records are
    // dropped. False when the writing did not end in time.
    bool WriteOutNow(std::chrono::milliseconds patience);

private:
    struct Batch {
        std::vector<uint8_t> bytes;
        uint16_t size = 0;
    };
    static constexpr size_t kBatchRecords = 256;
    static constexpr size_t kMaxBatches = 64; // waiting to be written
    void HandLocked(std::unique_lock<std::mutex>& lock);
    void Run();

    RecordWriter& writer_;
    std::function<void()> onFailure_;
    std::mutex m_;
    std::condition_variable work_, room_, ranOut_;
    Batch filling_;            // under m_: a search stuck mid-batch must not keep its records
    std::deque<Batch> full_;   // under m_
    std::vector<Batch> spare_; // under m_: written batches for reuse
    bool done_ = false;        // under m_: no more records are taken
    bool running_ = true;      // under m_: the thread still writes
    bool finished_ = false;    // under m_: Finish was called, or the writer finished for an exit
    std::thread thread_;
};

} // namespace skr::cli

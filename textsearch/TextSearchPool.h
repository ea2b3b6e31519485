// Searching the files of a text search on helper threads while the walk goes on. The walk
// fills jobs at the end of a ring; helpers take them in order, search the file and make its
// records; the walk takes the jobs back from the front in the order it gave them, so the found
// list is the same as when every file is searched on the walk's thread.
//
// Handing over costs the walk next to nothing: giving a job is a store, helpers that run out of
// work wait a moment for the next one before they sleep, a sleeping helper is woken only when
// several jobs wait, and helpers wake each other. A job the walk needs before any helper has
// taken it is searched by the walk itself.
//
// A large file is searched on a helper while the walk shows its progress: after each block it
// reads, the helper leaves a note, which the walk attends to between its entries and while it
// waits, keeping its window alive. After the first block the helper waits until the walk has
// shown it, so that what happens then (a stop, a change to the file) is seen as when the walk
// reads the file itself. Its lines go to the list while it is being read once the walk
// has taken back every file before it, so it holds no more than a bounded number of them.
#pragma once

#include "search/FolderWalker.h"
#include "textsearch/TextScanner.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace skr {

// Files above this size show their own progress while they are searched.
constexpr int64_t kBigTextFile = 5242880;

// One plain file to search, and what its search gave.
struct TextJob {
    // The walk's data of the file (a plain file: no archive entry).
    std::string Folder;
    std::string Name;
    int64_t Size = 0; // the size the walk saw; the search reads no further
    double Modified = 0;
    uint32_t Attributes = 0;
    bool Big = false; // the walk shows its progress while it waits for it
    // The walk gave no status (WalkEntry::StatusLater; fixed once given): the helper sets size,
    // date and attributes from the opened file and then StatusRead (and Big for a large file).
    bool StatusLater = false;
    bool StatusRead = false;

    // The file's own record (none while nothing is found), and its output lines, packed: a
    // byte 1 for a found line or 0, a byte with the text's length, the text. The records of
    // the lines are made from the file's record when they go to the list.
    std::vector<TextFoundRecord> Records;
    std::string Lines;
    size_t LineCount = 0;
    int64_t Hits = 0;
    // The walk searches the file itself, straight into its list: set by the walk for a file to
    // be searched on its own thread in its turn, or by a helper when the search gave more lines
    // than the helpers may hold.
    bool Redo = false;
    uint64_t Index = 0; // its number in the ring

    std::atomic<bool> Done{false};
    std::string Path; // scratch of the searching thread
    // A large file's record and its lines so far are in the list already (taken by the walk
    // while it was read): Lines holds those after them.
    bool Sent = false;
    std::atomic<uint64_t> Answered{0}; // the last of its notes the walk has attended to

    void SetFile(const std::string& folder, const WalkEntry& rec);
    // The walk's record of the file.
    void GetRec(WalkEntry& out) const;
    // The held lines in order.
    void ForEachLine(const std::function<void(bool found, std::string_view text)>& fn) const;
    // Records held: the file's own and its lines.
    size_t Held() const { return Records.size() + LineCount; }
};

// What the walk is told about a large file being searched on a helper.
struct TextNote {
    uint64_t Job = 0; // the job's number in the ring (which file it is)
    int64_t Size = 0;
    int64_t BytesRead = 0;
    bool Finished = false; // the search of the file is over
};

class TextSearchPool {
public:
    // `stop` ends the searches of the files (and what remains of each) when it becomes true.
    // `ringJobs` (a multiple of kChunk, at least two chunks, at most kRing) bounds the jobs in
    // flight.
    TextSearchPool(const TextScanSetup& setup, size_t blockSize, int threads,
                   const std::atomic<bool>* stop, size_t ringJobs = kRing);
    ~TextSearchPool();
    TextSearchPool(const TextSearchPool&) = delete;
    TextSearchPool& operator=(const TextSearchPool&) = delete;

    // The job to fill at the end of the ring, or null while the ring is full (take the oldest
    // first). Give it to the helpers with Publish (with Redo set, the walk searches it itself
    // when it takes it back).
    TextJob* Slot();
    void Publish();

    // The oldest job given and not yet taken back, once it is done; null when there is none
    // or (without `wait`) it is not done yet. With `wait`, a job that no helper has begun is
    // returned at once with Redo set (the caller searches it itself), and while a helper
    // searches it `tick` is called about every `tickMs` milliseconds. Release gives its slot
    // back.
    // While it waits, `attend(tick)` is called when notes wait (tick false) and about every
    // `tickMs` milliseconds (tick true).
    TextJob* Oldest(bool wait, const std::function<void(bool tick)>& attend = {}, int tickMs = 50);
    void Release();

    // Whether helpers have left notes about large files.
    bool NotesWaiting() const {
        return notesWaiting_.load(std::memory_order_acquire) > 0 ||
               takeFrom_.load(std::memory_order_acquire) == taken_;
    }
    // Attends to the notes, oldest first: `show` for each; `take` for a large file whose lines
    // may go to the list now (every file before it is taken back): it puts the file's record
    // (unless Sent) and its held lines in the list, which are then dropped. Called by the walk.
    void AttendNotes(const std::function<void(const TextNote&)>& show,
                     const std::function<void(TextJob&)>& take);
    size_t Pending() const { return published_.load(std::memory_order_relaxed) - taken_; }

    // Helper threads worth starting on this machine (0: search on the walk's thread).
    static int DefaultThreads();
    // Records that jobs may hold together before a file's lines go straight into the list.
    static constexpr size_t kHeldRecords = 32768;
    // Jobs in flight: enough for the walk to go on while a large file is searched. Jobs live in
    // chunks, taken when the walk enters one and given back for reuse once all its jobs are
    // taken back, so only the chunks in flight exist.
    static constexpr size_t kRing = 65536;
    static constexpr size_t kChunk = 1024;
    // Lines a large file may add before it waits for the walk again, once the jobs hold
    // kHeldRecords.
    static constexpr size_t kTakeBatch = 4096;

private:
    struct Note {
        TextNote note;
        TextJob* job = nullptr; // the helper waits for the walk (null: nothing to answer)
        uint64_t seq = 0;
        bool take = false; // answered once its lines went to the list
    };
    TextJob& At(uint64_t i) { return chunks_[(i % ring_) / kChunk][i % kChunk]; }
    // Files of one folder taken at once, and the bytes they may hold together.
    static constexpr uint64_t kRun = 8;
    static constexpr int64_t kRunBytes = 256 << 10;
    class CollectSink;
    void Work();
    // Takes the next job not begun, with the jobs of the same folder after it (`count` in
    // all); false when there is none.
    bool Claim(uint64_t& first, uint64_t& count);
    void WakeHelper();
    void Run(TextJob& job, TextScanner& scan, std::atomic<bool>& abandon, int dirFd);
    void Finish(TextJob& job);
    // Leaves a note about a large file: its progress after a block (kFirstBlock: waits until
    // the walk has shown it), the end of its search, or (kTake) that its lines must go to the
    // list before it goes on, waiting for that. False when the pool ends meanwhile, or when the
    // walk has not come within a while (not for kTake).
    enum NoteKind { kProgress, kFirstBlock, kFinished, kTake };
    bool Tell(TextJob& job, int64_t bytesRead, NoteKind kind);

    TextScanSetup setup_;
    size_t blockSize_;
    const std::atomic<bool>* stop_;
    uint64_t ring_;
    TextJob* chunks_[kRing / kChunk] = {};
    std::vector<std::unique_ptr<TextJob[]>> owned_; // every chunk made
    std::vector<TextJob*> spare_;                   // chunks not in use

    // Walk-side counters (read by helpers where atomic).
    alignas(64) std::atomic<uint64_t> published_{0}; // jobs [0, published_) may be taken
    uint64_t taken_ = 0;                             // jobs taken back by the walk
    alignas(64) std::atomic<uint64_t> next_{0};      // the next job to begin
    alignas(64) std::atomic<size_t> held_{0};        // records held by jobs not taken back
    alignas(64) std::atomic<int> sleepers_{0};
    std::atomic<int> spinners_{0};
    std::atomic<bool> walkWaiting_{false};
    std::atomic<bool> quit_{false};

    std::mutex m_;
    std::condition_variable work_, done_, answered_;
    std::vector<Note> notes_; // under m_
    uint64_t noteSeq_ = 0;    // under m_
    int answerWaiters_ = 0;   // under m_: helpers asleep until the walk answers
    alignas(64) std::atomic<int> notesWaiting_{0}; // notes to attend to now
    // The lowest job whose note waits for its lines to be taken (none: the largest number).
    std::atomic<uint64_t> takeFrom_{UINT64_MAX};
    std::vector<std::thread> threads_;
};

} // namespace skr

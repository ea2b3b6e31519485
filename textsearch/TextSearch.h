// TextSearch: the text search. It walks the chosen folders on one thread and searches
// every file that passes the criteria for a text or a sequence of bytes; for each file with hits
// its own record and its found and context lines go into the found list. Archive entries are
// extracted and documents converted to text first.
#pragma once

#include "archives/ArchiveReader.h"
#include "search/FolderWalker.h"
#include "search/SearchOperation.h"
#include "textsearch/TextRecords.h"
#include "textsearch/TextScanner.h"
#include "textsearch/TextSearchPool.h"

#include <cstdint>
#include <memory>
#include <string>

namespace skr {

class TextSearch : public SearchOperation {
public:
    // The text search parameters are those of the criteria of the page in use.
    TextSearch(bool simplePage, const ExtendedCriteria* ext, const SimpleCriteria* simple);
    ~TextSearch() override;

    void ShowProgress() override;
    void InstallCallbacks() override;
    // Runs the search; returns the number of hits.
    uint64_t Go() override;
    // Takes the last files searched on helpers into the list, then ends as every search does.
    void SearchDone() override;
    uint64_t FoundCount() const override { return static_cast<uint64_t>(hits_); }
    void UpdateProgress() override;

    // Searches one entry of the walk (the walk's receiver for found entries).
    void SearchFile(const std::string& folder, const WalkEntry& rec, ArchiveReader* archive);

    int64_t Hits() const { return hits_; }
    const TextSearchBlock& Params() const { return params_; }
    // The block size of the plain and whole-word searches; smaller ones for tests.
    void SetBlockSize(size_t bytes) { blockSize_ = bytes; }
    // The block's text is a regular expression (the flag is kept beside the block).
    void SetRegex(bool on) { regex_ = on; }
    bool Regex() const { return regex_; }
    // Helper threads that search plain files while the walk goes on (-1: by the machine).
    void SetHelperThreads(int n) { helperThreads_ = n; }
    // Called with every record as it goes to the list, in the list's order (the list of a
    // text search is never reordered): for a front end that shows results as they come.
    // The whole folders and names of the list's cut records, also while the search runs (for
    // an observer that writes records as they come).
    const WholePaths& Paths() const { return *paths_; }
    void SetRecordObserver(RecordList::AddObserver observer) {
        recordObserver_ = std::move(observer);
    }

private:
    class Sink;
    // The list the records go to: the walk's while it runs, then the operation's.
    RecordList* List();
    // The file's row in the progress window's list of found files.
    void ShowFoundFile(const std::string& folder, const WalkEntry& rec);
    // Searches an entry on this thread, its records straight into the list.
    void SearchHere(const std::string& folder, const WalkEntry& rec, ArchiveReader* archive);
    // Takes the files searched on helpers into the list, oldest first: those done, or all
    // with `all`.
    void CommitSearched(bool all);
    // Takes the oldest file given to the helpers, waiting for it.
    void CommitOldest();
    void Commit(TextJob& job);
    // The notes of large files searched on helpers: their progress shown, their lines taken.
    void AttendNotes();
    void ShowNote(const TextNote& note);
    void TakeLines(TextJob& job);
    // The hits and counters after a file's search (`size` counted when it had hits).
    void Count(int64_t size, int64_t found);
    WalkEntry commitRec_; // scratch of the commits
    TextFoundRecord lineRec_;
    bool noteShown_ = false; // a large file's progress on a helper is shown
    uint64_t noteJob_ = 0;   // which one
    std::unique_ptr<TextSearchPool> pool_;
    int helperThreads_ = -1;
    RecordList::AddObserver recordObserver_;
    std::shared_ptr<WholePaths> paths_ = std::make_shared<WholePaths>();
    TextSearchBlock params_;
    TextScanSetup setup_;
    int64_t hits_ = 0;
    bool regex_ = false;
    size_t blockSize_ = 524287;
    std::unique_ptr<uint8_t[]> buffer_;
    std::unique_ptr<TextScanner> scan_;
    // The private folder that archive entries are extracted into, one after the other.
    Extraction entryCopies_;
};

// Free physical memory in bytes (MemAvailable of /proc/meminfo); 0 when unknown.
int64_t FreePhysicalMemory();

} // namespace skr

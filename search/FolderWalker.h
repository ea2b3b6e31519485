// FolderWalker: the directory walker. It walks one folder (and its subfolders when asked), entry
// by entry, passes over what the options exclude, turns every other entry into a walker
// record, asks a filter and reports matches to a receiver. Symbolic links are never followed,
// special files never opened, pseudo file systems never entered.
#pragma once

#include "base/MatchMask.h"
#include "base/RegexPattern.h"
#include "frontend/SearchCounters.h"
#include "records/ListKind.h"
#include "records/SearchRecords.h"
#include "records/WholePaths.h"
#include "search/FolderReader.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace skr {

class ArchiveReader;
struct ArchiveEntry;

// One directory entry or archive entry as the walk sees it.
struct WalkEntry {
    std::string Name; // the entry's name (not its path), as the file system gives it
    int64_t Size = 0;
    double Modified = 0;     // local date-time
    uint32_t Attributes = 0; // attribute bits of SearchRecords.h
    bool InArchive = false;
    ArchiveEntryRecord Entry{}; // the archive entry, when InArchive
    // A plain file whose status was not read: its size and date are not known yet and its
    // attributes only by its name; whoever opens it reads them (see SetStatusLater).
    bool StatusLater = false;
};

// A counter written by one thread and read by others: relaxed loads and stores, so that the
// writer pays no locked instruction and readers see a recent value.
class RelaxedCounter {
public:
    RelaxedCounter& operator++() {
        v_.store(v_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return *this;
    }
    RelaxedCounter& operator+=(uint64_t n) {
        v_.store(v_.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
        return *this;
    }
    RelaxedCounter& operator=(uint64_t n) {
        v_.store(n, std::memory_order_relaxed);
        return *this;
    }
    operator uint64_t() const { return v_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> v_{0};
};

// The counters of one walk, written by the walk's thread (SearchCounters tells what each counts).
struct WalkCounters {
    RelaxedCounter Found, FoundSize, Examined, Folders;
    SearchCounters Values() const { return {Found, FoundSize, Examined, Folders}; }
    void Reset() {
        Found = 0;
        FoundSize = 0;
        Examined = 0;
        Folders = 0;
    }
};

class FolderWalker {
public:
    using FolderFn = std::function<void(const std::string& folder)>;
    using FileFn = std::function<void(const std::string& folder, const std::string& name)>;
    using FilterFn = std::function<bool(const WalkEntry& rec)>;
    using FoundFn = std::function<void(const std::string& folder, const WalkEntry& rec,
                                       ArchiveReader* archive)>;
    // Single mode: called with the found and folders-walked counters before every entry, and
    // with pumpEvents between subfolders.
    using ProgressFn = std::function<void(uint64_t found, uint64_t folders, bool pumpEvents)>;

    FolderWalker(ListKind kind, const OptionsRecord& options, const ExtendedCriteria* ext,
                 const SimpleCriteria* simple, bool simplePage, bool singleMode,
                 const WalkListSet& walkLists);

    // A callback given as empty keeps the current one.
    void SetCallbacks(FolderFn onFolder, FileFn onFile, FilterFn onFilter, FoundFn onFound);
    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }
    void ResetCounters();
    void Walk(const std::string& folder, bool subfolders);
    // Walks a list of folders (each with or without its subfolders) in order, as Walk does
    // one by one, reading ahead across all of them. Stops early when stopped.
    void WalkAll(const std::vector<std::pair<std::string, bool>>& folders);

    // A pool of helpers that read folders ahead for the walks of a run (null when the tuning
    // asks for none).
    static std::unique_ptr<FolderPrefetcher> MakeReadAheadPool();
    // Hands the folders of a later WalkAll (the same list) to a pool that the walks of a run
    // share: their reading starts now, before this walk starts.
    void ShareReadAhead(FolderPrefetcher& pool,
                        const std::vector<std::pair<std::string, bool>>& folders);
    // The walk is over or will not run: its folders are no longer read ahead.
    void LeaveReadAhead();

    void Stop() { stopped_.store(true, std::memory_order_relaxed); }
    bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // With the page's own filter installed, an entry whose name the page's masks reject cannot
    // be found, so it is left before its status is read (saving a stat per entry). A search
    // that installs a filter of its own turns this off unless that filter tests the masks first.
    void SetNamePrefilter(bool on) { namePrefilter_ = on; }
    // File name regular expressions beside the masks (of either page): a name that one of
    // them matches passes as if a mask had matched it.
    void SetNameRegexes(std::shared_ptr<const RegexList> regexes) {
        nameRegexes_ = std::move(regexes);
    }
    // A receiver that opens every file it is given and reads its status then (the text search)
    // may get plain files without their status, saving a status call per file; only where the
    // criteria test no size, date or attribute, and the name prefilter is on.
    void SetStatusLater(bool on) { statusLater_ = on && statusLaterAllowed_; }
    bool NameMayMatch(std::string_view name) const;

    bool SimpleFilter(const WalkEntry& rec) const;
    bool ExtendedFilter(const WalkEntry& rec) const;
    bool IsFolderExcluded(const std::string& folder) const;

    ListKind Kind() const { return kind_; }
    const OptionsRecord& Options() const { return options_; }

    WalkCounters Counters;

private:
    struct Excl {
        std::string folder;
        bool subdir;
    };
    struct Entry {
        size_t nameOff;
        uint16_t nameLen;
        uint8_t type; // d_type of the listing; DT_UNKNOWN until known
        bool folder;
    };

    // A folder of the walk, opened only when the walk reads it (or a subfolder) itself.
    struct DirHandle {
        DirHandle* parent; // null for the walk root
        const char* name;  // name in the parent, or the root's path
        int fd = -1;
        bool tried = false;
        int Get();
        ~DirHandle();
    };
    // `node` is the folder's place among the folders read ahead, or null without read-ahead.
    void WalkAt(DirHandle& dir, const std::string& folder, bool subfolders,
                FolderPrefetcher::Node* node);
    FolderPrefetcher::WalkFns ReadAheadFns();
    // What the walk needs of an entry it has only listed.
    EntryNeed NeedsStatus(std::string_view name, uint8_t type) const;
    FolderPrefetcher* prefetch_ = nullptr;   // the pool the walk takes its folders from now
    FolderPrefetcher* sharedPool_ = nullptr; // the run's pool, when shared with other walks
    size_t sharedWalk_ = 0;
    // The option tests on a raw entry; true when the entry is passed over. Otherwise
    // `textExcluded` tells whether the text exclusion masks name it (an archive they name is
    // still opened, so that its entries are searched).
    bool PassedOver(const std::string& name, bool folder, uint32_t attrs, int64_t size,
                    bool& textExcluded) const;
    bool TextExcluded(const std::string& name) const;
    // Whether a file of this name is opened as an archive: an archive extension enabled for
    // the search kind, or ".EXE" (self-extracting archives), whatever the table says.
    bool MayBeArchive(std::string_view name) const;
    // Lists the entries of the file when it is an archive; matching entries are found.
    void ListArchive(const std::string& folder, const WalkEntry& rec);
    void OnArchiveEntry(const std::string& folder, const WalkEntry& archiveRec,
                        ArchiveReader& archive, const ArchiveEntry& entry, bool& cont);

    ListKind kind_;
    OptionsRecord options_;
    const ExtendedCriteria* ext_;
    const SimpleCriteria* simple_;
    bool simplePage_;
    bool singleMode_;
    bool namePrefilter_ = false;
    bool statusLater_ = false, statusLaterAllowed_ = false;
    std::atomic<bool> stopped_{false};

    FolderFn onFolder_;
    FileFn onFile_;
    FilterFn onFilter_;
    FoundFn onFound_;
    ProgressFn progress_;

    // Prepared once from the criteria, which do not change during a search.
    WildcardMask simpleMask_;
    std::vector<WildcardMask> masks_, exclMasks_, textExclMasks_;
    std::shared_ptr<const RegexList> nameRegexes_; // beside the masks: a name matches either
    bool IncludedName(std::string_view name) const;
    bool textExclusion_ = false;
    bool asksForEmpty_ = false;
    bool attrTest_ = false;
    uint32_t attrWanted_ = 0;
    std::vector<Excl> excluded_;
    std::set<dev_t> pseudoDevices_;
};

// Builds the found-file record of a walker record found in `folder` (with trailing "/"); the
// whole folder and name of a record that does not fit its slots go into `paths` (the table of
// the list the record is for).
void BuildFoundRecord(const std::string& folder, const WalkEntry& rec, FoundRecord& out,
                      WholePaths* paths);

// Attribute bits of an entry from its lstat mode and name.
uint32_t AttributesOf(mode_t mode, const std::string& name);

} // namespace skr

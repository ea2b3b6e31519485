// The content comparison shared by the duplicate searches: runs of files of one size are
// compared the way the pairwise algorithm does (every file in list order is the reference for
// the files after it that are in no group yet; a file equal to it joins its group), with the
// same groups in the same order, but without comparing every pair:
//   1. every file of the run is looked at once: its first 4 KiB and its 20-byte signature
//      (the last bytes of the first chunk) give a key; files with different keys differ;
//   2. a reference is compared byte for byte only with the later files of its own key;
//   3. when two files of one key turn out to differ, the files of that key are hashed whole
//      and split by their hashes, so that a key shared by many different files costs one
//      reading of each, not one comparison of every pair.
// Two paths of one file (same device and inode) are never two copies: each file takes part
// once. Links, devices, FIFOs and sockets are never opened.
#pragma once

#include "archives/ArchiveReader.h"
#include "base/WriteGate.h"
#include "duplicates/CompareBuffers.h"
#include "duplicates/ComparedFiles.h"
#include "duplicates/DuplicateStats.h"
#include "frontend/RunSkips.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class SearchOperation;
class ComparisonStore;
class KeyReaders;

// One file of a run of files of one size.
struct RunMember {
    RecordList* List = nullptr; // the found list holding its record
    int64_t Index = 0;          // the record's index there
    bool Ref = true;            // may be the first file of a group
    bool Cand = true;           // may join the group of an earlier file
    bool Ok = false;            // a readable regular file whose key is known
    bool Refined = false;       // hashed whole (or tried to) after its key proved too coarse
    int64_t StoreIndex = -1;
    int64_t Size = 0; // bytes of every file of the run
    uint8_t Kind = 0; // the record's kind and attributes
    uint32_t Attributes = 0;
    bool HadSignature = false; // the record's signature was known before
    std::string Path;          // the file, or the archive holding the entry
    std::string Entry;         // the entry name inside the archive; empty for a plain file
    std::string ReadPath;      // where its bytes are read: Path or the extracted entry
    std::shared_ptr<Extraction> Extracted; // shared by the entries of one archive
    std::string NameKey;                   // comparison name in upper case, when names count
    FileIdentity Id;
    uint64_t Key = 0;
    uint8_t Sig[20] = {};
    bool Hashed = false; // Hash covers the whole contents
    uint64_t Hash = 0;
    int32_t Group = -1;
};

class ContentComparer {
public:
    ContentComparer(CompareBuffers& buffers, bool sameName, bool ignoreExtension);
    virtual ~ContentComparer();
    ContentComparer(const ContentComparer&) = delete;
    ContentComparer& operator=(const ContentComparer&) = delete;

    // Set by a stop request; every loop tests it before its next step.
    std::atomic<bool> Stopped{false};
    int64_t LastSize = -1; // file size shown last in the compare caption
    int32_t ProgressStep = 50;
    int64_t Current = 0;     // list index of the reference
    int64_t Next = 0;        // list index of the candidate
    int64_t Comparisons = 0; // candidate steps
    int32_t LastPercent = -1;
    int64_t N = 0;        // records being compared, for the percentage
    int64_t G = 0;        // groups formed
    int64_t DupFiles = 0; // files that joined a group after its first member
    int64_t DupSize = 0;  // their bytes
    int64_t Reads = 0;    // byte-for-byte comparisons made (pairs of files opened)

    // A member for the record at `index` of `list`.
    RunMember MemberOf(RecordList& list, int64_t index, const FoundRecord& r) const;
    // Compares one run of files of `size` (> 0) bytes; through the store when one is given
    // (its records 0..n-1 are the members' contents in order). `prepared`: the keys of the
    // members are known already (PrepareMembers).
    void CompareRun(std::vector<RunMember>& run, int64_t size, ComparisonStore* store,
                    bool prepared = false);
    // Reads the keys of members of runs (their Size set): plain files on several threads,
    // entries inside archives one after the other; then their signatures go into the records.
    // No batch of HandMembers may be waiting for its FinishMembers.
    void PrepareMembers(const std::vector<RunMember*>& members);
    // PrepareMembers in two steps, so that the keys of one batch are read while the runs of
    // the batch before are compared: HandMembers gives the plain files of a batch to the reader
    // threads, FinishMembers (for the batches in the order they were handed over) reads along
    // until the oldest is done and then does the rest of its preparation.
    void HandMembers(const std::vector<RunMember*>& members);
    void FinishMembers(const std::vector<RunMember*>& members);
    // Waits for what the reader threads still hold and ends them (the end of a comparison).
    void EndReaders();

    // The 20-byte signatures first, then the files byte for byte.
    bool SameFileContent(RunMember& r, RunMember& c);
    // Whether two files hold the same bytes: both must be regular files of one size and deliver
    // every chunk whole; a read error or a short read makes them unequal.
    bool BlockCompare(const std::string& p, const std::string& q);
    // Compares the file at `p` with each file of `qs`: equal[i] tells whether file i holds the
    // same bytes (under the rules of BlockCompare). The file at `p` is read once for all.
    void CompareMany(const std::string& p, const std::vector<std::string>& qs,
                     std::vector<char>& equal);
    // Progress of one candidate step.
    void UpdateProgress();

    virtual bool IsStopped() const { return Stopped; }

protected:
    // r and c have equal contents (and names, when names count): c joins r's group, which
    // is formed when r has none yet.
    virtual void Join(RunMember& r, RunMember& c, int64_t size) = 0;
    // Leaves out members that are second paths of a file already in the run.
    virtual void DropSecondPaths(std::vector<RunMember>& run);
    // A member joined a group (its Group set): its group number goes into its record, and a
    // copy of the record to the end of the duplicate list Out. Both happen for the members of
    // a run together when the run is done (FlushEmitted), in the order of the Emit calls.
    void Emit(const RunMember& m);
    void FlushEmitted();

    RecordList* Out = nullptr;    // the duplicate list
    WriteGate* OutGate = nullptr; // held while groups go to Out, where set
    RunSkips* Skips = nullptr;    // the search's, for the entries that cannot be read
    // Where set, each record added to Out adds its file's FileIdentityRecord here.
    RecordList* OutIdentities = nullptr;
    void ShowSizeCaption(int64_t size);

    CompareBuffers& Buf;
    bool SameName;
    bool IgnoreExtension;

private:
    // The reading part of a member's preparation; touches no list, so that several run at once.
    bool ReadKey(RunMember& m, uint8_t* head);
    // Extracts the entries of the members that lie inside archives, reading each archive
    // once; a member whose entry could not be extracted keeps no Extracted.
    void ExtractArchived(const std::vector<RunMember*>& members);
    // Puts the signatures read with the keys into the members' records.
    void WriteSignatures(const std::vector<RunMember*>& members);
    // Lets `patch` change the records at `indexes` (ascending) of a list and writes them back.
    void RewriteRecords(RecordList& list, const std::vector<int64_t>& indexes,
                        const std::function<void(size_t, uint8_t*)>& patch);
    struct Emitted {
        RecordList* List;
        int64_t Index;
        int32_t Group;
        FileIdentityRecord Id;
    };
    std::vector<Emitted> emitted_;
    bool PrepareFromStore(RunMember& m, ComparisonStore& store);
    bool HashWhole(RunMember& m, int64_t size);
    void CompareSome(const std::string& p, const std::vector<std::string>& qs, size_t from,
                     size_t to, std::vector<char>& equal);
    std::unique_ptr<KeyReaders> readers_;
    std::vector<uint8_t> span_; // RewriteRecords' records, kept between calls
    bool barShown_ = false;
    int64_t shownFound_ = -1;
    int64_t steps_ = 0;
};

// The finish step of a duplicate search: the result shown with its statistics when copies were
// found, else "No duplicate files founds." in the progress window.
void FinishDuplicateSearch(SearchOperation& op, uint64_t foundFiles, int64_t dupFiles,
                           int64_t dupGroups, int64_t dupSize);
// What the progress window shows when a duplicate search has nothing to show.
void ShowNoDuplicates(SearchOperation& op);

} // namespace skr

// The stored and exchanged records of a search: the options record, the page records, the
// found-file record and the walk lists. Layouts are packed, little-endian and fixed byte for
// byte; every layout is read and written through ReadRecord/WriteRecord only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace skr {

constexpr int kSlots = 101; // folder and mask lists hold 101 slots
constexpr size_t kFolderSlot = 256;
constexpr size_t kMaskSlot = 201;

// The archive types table of the options (OptionsRecord::ArchiveMatrix): a column for each
// search function and a row for each archive type, a byte for each cell (non-zero: look inside).
enum ArchiveFunction : int {
    kNoArchiveFunction = 0, // a search that never looks inside archives
    kArchiveFileSearch = 1, // "Search Files"
    kArchiveDuplicates = 2, // "Duplicate Files"
    kArchiveTextSearch = 3  // "Search Text"
};
enum ArchiveKind : int {
    kNotAnArchive = 0,
    kArchiveZip = 1, // ZIP and the ZIP-based types
    kArchiveCab = 2,
    kArchiveArj = 3,
    kArchiveLzh = 4,
    kArchiveRar = 5,
    kArchiveTar = 6,
    kArchive7z = 7
};
constexpr int kArchiveFunctionCount = 3, kArchiveKindCount = 7;
// The byte of a cell in the table: the functions one after another, each with its types.
constexpr int ArchiveMatrixSlot(int function, int type) {
    return kArchiveKindCount * (function - kArchiveFileSearch) + (type - kArchiveZip);
}

#pragma pack(push, 1)

// Text search block kept inside the page records.
struct TextSearchBlock {
    char Text[61];
    char HexText[61];
    uint8_t TextLength;
    uint8_t Hex;
    uint8_t WholeWords;
    uint8_t LinesBefore;
    uint8_t LinesAfter;
    uint8_t BeforeCount;
    uint8_t AfterCount;
    uint8_t FirstOnly;
    uint8_t ShowLine;
    uint8_t LineNumbers;
    uint8_t MatchCase;
    uint8_t Fast;
};

// Options record "skrOptions".
struct OptionsRecord {
    uint8_t SearchArchives;
    uint8_t ArchiveMatrix[21]; // [ArchiveMatrixSlot(function, type)]
    uint8_t ShowProgress;
    uint8_t ExcludeHidden;
    uint8_t ExcludeSystem;
    uint8_t IgnoreZeroLength;
    uint8_t SearchFolderNames;
    uint8_t MinimizeToTray;
    uint8_t MultiThreaded;
    uint8_t ShowDupNote;
    uint8_t Reserved30;
    uint8_t Reserved31[4];
    char ExclFolders[kSlots][kFolderSlot];
    uint8_t ExclActive[kSlots];
    uint8_t ExclSubdir[kSlots];
    char TextExclMasks[kSlots][kMaskSlot];
    uint8_t ShowFoundInProgress;
    uint8_t Reserved46395[1021];
    uint16_t Reserved47416;
};

// "EasyPar" + kind name: the "Search Parameters" page.
struct SimpleCriteria {
    char Mask[kMaskSlot];
    char History[kSlots][kMaskSlot];
    uint16_t HistoryIndex;
    char Folders[kSlots][kFolderSlot];
    uint8_t FolderSearch[kSlots];
    uint8_t FolderSubdir[kSlots];
    uint8_t SameContent;
    uint8_t SameFilename;
    uint8_t IgnoreExtension;
    TextSearchBlock Text;
};

// The codes stored in the size and date criteria. The fields stay bytes (the layout is fixed);
// the codes have the byte as their type, so they compare with and go into the fields as they
// are. A stored byte outside its codes is possible (an old or damaged file) and is handled where
// the field is read.

// What a size or date criterion asks for (Type).
enum CriterionType : uint8_t {
    kCriterionNone = 0,   // no criterion: every file passes ("ignore")
    kCriterionSingle = 1, // one value and a comparison ("specific")
    kCriterionRange = 2   // from one value to another, both included ("range")
};

// How a file's size is compared with a single size value (SizeCriterion::Comparison).
enum SizeComparison : uint8_t { kSizeEquals = 0, kSizeLarger = 1, kSizeSmaller = 2 };

// The unit of a size value (Unit, LowerUnit, UpperUnit): bytes = value * 1024^code.
enum SizeUnit : uint8_t { kUnitBytes = 0, kUnitKB = 1, kUnitMB = 2, kUnitGB = 3 };

// How a file's modification time is compared with a single date (DateCriterion::Comparison).
enum DateComparison : uint8_t { kDateEquals = 0, kDateAfter = 1, kDateBefore = 2 };

struct SizeCriterion {
    uint8_t Type; // CriterionType
    int64_t Value;
    uint8_t Comparison; // SizeComparison
    uint8_t Unit;       // SizeUnit
    int64_t Lower;
    int64_t Upper;
    uint8_t LowerUnit;
    uint8_t UpperUnit;
};

struct DateCriterion {
    uint8_t Type;       // CriterionType
    uint8_t Comparison; // DateComparison
    double Date;        // days since 1899-12-30
    double Time;        // fraction of a day
    double FirstDate;
    double LastDate;
    double FirstTime;
    double LastTime;
};

// "ExtPar" + kind name: the "Ext.Parameters" page.
struct ExtendedCriteria {
    char Masks[kSlots][kMaskSlot];
    char ExclMasks[kSlots][kMaskSlot];
    char Folders[kSlots][kFolderSlot];
    uint8_t FolderSearch[kSlots];
    uint8_t FolderSubdir[kSlots];
    char ExclFolders[kSlots][kFolderSlot];
    uint8_t ExclSearch[kSlots];
    uint8_t ExclSubdir[kSlots];
    uint8_t AttrReadOnly;
    uint8_t AttrSystem;
    uint8_t AttrHidden;
    uint8_t AttrArchive;
    uint8_t SameContent;
    uint8_t SameFilename;
    uint8_t IgnoreExtension;
    SizeCriterion Size;
    DateCriterion Date;
    TextSearchBlock Text;
};

// "DupSet": the "Dup.Files by Set" page.
struct DuplicateSetCriteria {
    char SourceMasks[kSlots][kMaskSlot];
    char ExclMasks[kSlots][kMaskSlot];
    char SourceFolders[kSlots][kFolderSlot];
    char SearchFolders[kSlots][kFolderSlot];
    uint8_t SourceSearch[kSlots];
    uint8_t SourceSubdir[kSlots];
    uint8_t SearchSearch[kSlots];
    uint8_t SearchSubdir[kSlots];
    uint8_t SameContent;
    uint8_t SameFilename;
    uint8_t IgnoreExtension;
};

// Archive entry as stored in a found-file record.
struct ArchiveEntryRecord {
    uint8_t Name[256]; // short string, up to 255 bytes
    int64_t Size;
    double Modified;
    uint16_t Attributes;
};

// Found-file record of every result list, spill file and sorter file.
struct FoundRecord {
    double Modified;
    int64_t Size;
    uint32_t Attributes;
    uint8_t Name[201];   // short string, up to 200 bytes; empty for a folder record
    uint8_t Folder[256]; // short string, up to 255 bytes, with trailing "/"
    int32_t PathKey;     // > 0: the whole folder and name are in the list's WholePaths
    int32_t LineColour;
    uint8_t Kind; // 1 file, 3 text line, 4 deleted, 5 folder, 6 file inside an archive
    uint8_t Reserved486;
    int32_t Group;
    uint8_t InArchive;
    ArchiveEntryRecord Entry;
    uint8_t SignatureFlag;
    uint8_t Truncated;
    uint8_t Signature[20];
    int64_t ArchiveSlot;
    int64_t EntrySlot;
};

// Device and inode of a found file, as a duplicate search saw it when it compared the file:
// kept beside a duplicate list, one per record, so that a later action on a file can tell
// whether the name still holds the same file.
struct FileIdentityRecord {
    uint64_t Device;
    uint64_t Inode;
};

// Found-file record of text-search lists: the found line appended.
struct TextFoundRecord {
    FoundRecord File;
    uint8_t Line[151]; // short string, up to 150 bytes
};

#pragma pack(pop)

static_assert(sizeof(TextSearchBlock) == 134);
static_assert(sizeof(OptionsRecord::ArchiveMatrix) == kArchiveFunctionCount * kArchiveKindCount);
static_assert(sizeof(OptionsRecord) == 47418);
static_assert(sizeof(SimpleCriteria) == 46699);
static_assert(sizeof(ExtendedCriteria) == 92938);
static_assert(sizeof(DuplicateSetCriteria) == 92721);
static_assert(sizeof(SizeCriterion) == 29);
static_assert(sizeof(DateCriterion) == 50);
static_assert(sizeof(ArchiveEntryRecord) == 274);
static_assert(offsetof(ArchiveEntryRecord, Size) == 256);
static_assert(offsetof(ArchiveEntryRecord, Modified) == 264);
static_assert(offsetof(ArchiveEntryRecord, Attributes) == 272);
static_assert(sizeof(FoundRecord) == 804);
static_assert(sizeof(TextFoundRecord) == 955);
static_assert(sizeof(FileIdentityRecord) == 16);
// Where the fields lie: the stored files depend on each of these offsets.
static_assert(offsetof(OptionsRecord, ArchiveMatrix) == 1); // options matrix
static_assert(ArchiveMatrixSlot(kArchiveDuplicates, kArchiveArj) == 9 &&
              ArchiveMatrixSlot(kArchiveTextSearch, kArchive7z) == 20); // matrix cells
static_assert(offsetof(OptionsRecord, ShowProgress) == 22);             // show progress
static_assert(offsetof(OptionsRecord, MultiThreaded) == 28);            // multi-threaded
static_assert(offsetof(OptionsRecord, ExclFolders) == 35);              // excluded folders
static_assert(offsetof(OptionsRecord, ExclActive) == 25891);            // excl. active
static_assert(offsetof(OptionsRecord, ExclSubdir) == 25992);            // excl. subdir
static_assert(offsetof(OptionsRecord, TextExclMasks) == 26093);         // text exclusion masks
static_assert(offsetof(OptionsRecord, ShowFoundInProgress) == 46394);   // found files in progress
static_assert(offsetof(OptionsRecord, Reserved47416) == 47416);         // last reserved
static_assert(offsetof(SimpleCriteria, History) == 201);                // simple history
static_assert(offsetof(SimpleCriteria, HistoryIndex) == 20502);         // simple history index
static_assert(offsetof(SimpleCriteria, Folders) == 20504);              // simple folders
static_assert(offsetof(SimpleCriteria, FolderSearch) == 46360);         // simple search flags
static_assert(offsetof(SimpleCriteria, FolderSubdir) == 46461);         // simple subdir flags
static_assert(offsetof(SimpleCriteria, SameContent) == 46562);          // simple same content
static_assert(offsetof(SimpleCriteria, Text) == 46565);                 // simple text block
static_assert(offsetof(ExtendedCriteria, ExclMasks) == 20301);          // ext excluded masks
static_assert(offsetof(ExtendedCriteria, Folders) == 40602);            // ext folders
static_assert(offsetof(ExtendedCriteria, FolderSearch) == 66458);       // ext search flags
static_assert(offsetof(ExtendedCriteria, ExclFolders) == 66660);        // ext excluded folders
static_assert(offsetof(ExtendedCriteria, ExclSearch) == 92516);         // ext excl. search
static_assert(offsetof(ExtendedCriteria, AttrReadOnly) == 92718);       // ext read-only
static_assert(offsetof(ExtendedCriteria, AttrArchive) == 92721);        // ext archive
static_assert(offsetof(ExtendedCriteria, SameContent) == 92722);        // ext same content
static_assert(offsetof(ExtendedCriteria, Size) == 92725);               // ext size
static_assert(offsetof(ExtendedCriteria, Size) + offsetof(SizeCriterion, Lower) ==
              92736); // ext size lower
static_assert(offsetof(ExtendedCriteria, Size) + offsetof(SizeCriterion, UpperUnit) ==
              92753);                                     // ext upper unit
static_assert(offsetof(ExtendedCriteria, Date) == 92754); // ext date
static_assert(offsetof(ExtendedCriteria, Date) + offsetof(DateCriterion, Date) ==
              92756); // ext date value
static_assert(offsetof(ExtendedCriteria, Date) + offsetof(DateCriterion, LastTime) ==
              92796);                                                  // ext last time
static_assert(offsetof(ExtendedCriteria, Text) == 92804);              // ext text block
static_assert(offsetof(DuplicateSetCriteria, SourceFolders) == 40602); // dupset source folders
static_assert(offsetof(DuplicateSetCriteria, SearchFolders) == 66458); // dupset search folders
static_assert(offsetof(DuplicateSetCriteria, SourceSearch) == 92314);  // dupset source flags
static_assert(offsetof(DuplicateSetCriteria, SearchSubdir) == 92617);  // dupset search subdir
static_assert(offsetof(DuplicateSetCriteria, SameContent) == 92718);   // dupset same content
static_assert(offsetof(TextSearchBlock, HexText) == 61);               // text hex
static_assert(offsetof(TextSearchBlock, TextLength) == 122);           // text length
static_assert(offsetof(TextSearchBlock, Fast) == 133);                 // text fast
static_assert(offsetof(FoundRecord, Size) == 8);                       // found size
static_assert(offsetof(FoundRecord, Attributes) == 16);                // found attributes
static_assert(offsetof(FoundRecord, Name) == 20);                      // found name
static_assert(offsetof(FoundRecord, Folder) == 221);                   // found folder
static_assert(offsetof(FoundRecord, PathKey) == 477);                  // found path key
static_assert(offsetof(FoundRecord, LineColour) == 481);               // found line colour
static_assert(offsetof(FoundRecord, Kind) == 485);                     // found kind
static_assert(offsetof(FoundRecord, Group) == 487);                    // found group
static_assert(offsetof(FoundRecord, InArchive) == 491);                // found in archive
static_assert(offsetof(FoundRecord, Entry) == 492);                    // found entry
static_assert(offsetof(FoundRecord, SignatureFlag) == 766);            // found signature flag
static_assert(offsetof(FoundRecord, Truncated) == 767);                // found truncated
static_assert(offsetof(FoundRecord, Signature) == 768);                // found signature
static_assert(offsetof(FoundRecord, ArchiveSlot) == 788);              // found archive slot
static_assert(offsetof(FoundRecord, EntrySlot) == 796);                // found entry slot
static_assert(offsetof(TextFoundRecord, Line) == 804);                 // text line

constexpr uint16_t kFoundRecSize = sizeof(FoundRecord);
constexpr uint16_t kTextFoundRecSize = sizeof(TextFoundRecord);

// Record kinds of the found-file record.
enum : uint8_t {
    kRecFile = 1,
    kRecTextLine = 3,
    kRecDeleted = 4,
    kRecFolder = 5,
    kRecArchived = 6
};

// Attribute bits.
enum : uint32_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrVolume = 0x08,
    kAttrFolder = 0x10,
    kAttrArchive = 0x20
};

template <class T>
concept StoredRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

// The one reader and writer of every fixed layout: the host is little-endian (checked below),
// so a record's bytes are its stored form.
template <StoredRecord T> bool ReadRecord(const void* bytes, size_t size, T& out) {
    if (size < sizeof(T)) return false;
    std::memcpy(&out, bytes, sizeof(T));
    return true;
}
template <StoredRecord T> void WriteRecord(const T& rec, void* bytes) {
    std::memcpy(bytes, &rec, sizeof(T));
}
template <StoredRecord T> std::vector<uint8_t> RecordBytes(const T& rec) {
    std::vector<uint8_t> b(sizeof(T));
    WriteRecord(rec, b.data());
    return b;
}
static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

// Defaults. `programFolder` is the program folder excluded by default (none when empty).
OptionsRecord DefaultOptions(const std::string& programFolder);
SimpleCriteria EmptySimpleCriteria();
ExtendedCriteria EmptyExtendedCriteria();
DuplicateSetCriteria EmptyDupSet();
template <StoredRecord T> T ZeroRecord() {
    T r;
    std::memset(&r, 0, sizeof(T));
    return r;
}

// Whether a search function (ArchiveFunction) looks inside an archive type (ArchiveKind); false
// for numbers outside the table.
bool ArchiveMatrixOn(const OptionsRecord& o, int function, int type);

// Size and date criteria. SizeInBytes: `value` in `unit` (a SizeUnit) as bytes; 0 for no unit.
int64_t SizeInBytes(int unit, int64_t value);
bool SizeTest(const SizeCriterion& c, int64_t size);
bool DateTest(const DateCriterion& c, double modified);
// Whether the extended criteria ask for empty files (so zero-length files are not passed over).
bool AsksForEmptyFiles(const SizeCriterion& c);

// Whether `path` lies below `outer` (exact comparison: Linux paths are case-sensitive).
bool IsInsideFolder(std::string_view outer, std::string_view path);

// Walk lists of folders to search and folders to exclude, compacted.
struct WalkFolders {
    std::string Folders[kSlots];
    uint8_t Subdir[kSlots] = {};
    int Count() const;
};
struct WalkListSet {
    WalkFolders Search;
    WalkFolders Excluded;
};

// Builds both walk lists from a page record; `optimize` is the "optimizeSearchList" setting.
void MakeWalkLists(bool simplePage, const SimpleCriteria& simple, const ExtendedCriteria& ext,
                   bool optimize, WalkListSet& out);

// Lists of strings in records end at their first empty slot.
std::vector<std::string> SlotList(const char (*slots)[kMaskSlot], int count = kSlots);
std::vector<std::string> FolderSlotList(const char (*slots)[kFolderSlot], int count = kSlots);

} // namespace skr

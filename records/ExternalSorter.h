// The record sorter: an external sort over files of fixed-length records. It is driven
// by a command text (record size and keys) and a parameter record (input, output and log file
// names), through four calls: create a handle from the command, sort, free, and the message of
// a status. Every record leaves the sorter unchanged, and records with equal keys keep their
// input order.
//
// An input that the page cache can hold (see SetSortMapLimit) is mapped: the keys of its
// records are sorted in memory, on helper threads, and the records are then copied in that
// order from the mapping into the output. Only the keys (48 bytes a record) and a ring of
// output slices count against the memory limit; an input with more keys than the limit holds
// is sorted in runs of keys, written to a file and merged straight into the output. A larger
// input is read into runs of whole records within the limit and merged from disk, so files far
// larger than memory can be sorted.
//
// Command text, one line per item (CR LF or LF between lines, blanks around the values free,
// key words without regard to case):
//   FILETYPE(FIXED,<record size>)
//   KEY(<type>, ASC|DESC, 0, <offset>)             types Longint64, Double, LongInt
//   KEY(StringN, ASC|DESC, 0, <offset>, <length>)
// Longint64 is a signed 64-bit integer, Double an IEEE double, LongInt a signed 32-bit integer,
// all little-endian; the first key decides, each later key breaks the ties of the ones before.
//
// Character order of StringN keys: the field is UTF-8 text that ends at its first zero byte or
// after <length> bytes. Texts compare character by character by Unicode code point after each
// letter is mapped to upper case by the rule of base/TextCase.h (ASCII and other Unicode
// letters alike), so names that differ only in case compare equal and stand together, exactly
// the names that SameTextNoCase calls equal. The end of a text comes before any character;
// digits come before the letters, "_" and "[\]^`{|}~" after the ASCII letters, other scripts
// after ASCII; a byte that is not part of valid UTF-8 comes after every character, by its byte
// value. Doubles compare by value (-0 before +0, NaN after +infinity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skr {

#pragma pack(push, 1)
// Parameter record handed to the sorter with the command.
struct SortParamRecord {
    int32_t RecSize; // 1069, the record's own size
    uint8_t Reserved4[260];
    int32_t Reserved264; // -1
    char InputFile[260]; // zero-terminated
    int32_t Reserved528;
    char OutputFile[260]; // zero-terminated
    int32_t Reserved792;
    char LogFile[268]; // zero-terminated; empty: no log
    int32_t Reserved1064;
    uint8_t Reserved1068;
};
#pragma pack(pop)
static_assert(sizeof(SortParamRecord) == 1069);
static_assert(offsetof(SortParamRecord, Reserved264) == 264);
static_assert(offsetof(SortParamRecord, InputFile) == 268);
static_assert(offsetof(SortParamRecord, Reserved528) == 528);
static_assert(offsetof(SortParamRecord, OutputFile) == 532);
static_assert(offsetof(SortParamRecord, Reserved792) == 792);
static_assert(offsetof(SortParamRecord, LogFile) == 796);
static_assert(offsetof(SortParamRecord, Reserved1064) == 1064);

// Status codes of the sorter calls; 0 is success.
enum SortStatus : int32_t {
    kSortOk = 0,
    kSortBadCommand = 1,  // the command text cannot be parsed
    kSortBadParams = 2,   // the parameter record is not valid
    kSortInputError = 3,  // the input file cannot be opened or read
    kSortBadInput = 4,    // the input is not a whole number of records
    kSortOutputError = 5, // the output file cannot be written (disk full, no permission)
    kSortTempError = 6,   // a file for the sorted runs cannot be made or written
    kSortNoMemory = 7,    // the sort buffers cannot be had
    kSortBadHandle = 8    // no handle, or a handle that has already sorted
};

enum class SortKeyType { Int64, Double, Int32, String };

struct SortKey {
    SortKeyType Type;
    bool Descending;
    uint32_t Offset;
    uint32_t Length; // bytes compared; 8, 8 and 4 for the number types
};

struct SortCommand {
    uint32_t RecordSize = 0;
    std::vector<SortKey> Keys;
};

// Parses a command text. On failure returns false and says what is wrong in `error`.
bool ParseSortCommand(const char* text, SortCommand& out, std::string& error);

// Three-way comparison of two records by the keys: negative, 0 or positive.
int CompareRecords(const SortCommand& cmd, const uint8_t* a, const uint8_t* b);

// Three-way comparison of two StringN fields in the character order above.
int CompareTextKeys(const uint8_t* a, const uint8_t* b, size_t length);

// Memory the sorter may use for its runs and merge buffers; default 64 MiB. Process-wide, read
// when a sort starts; values below 64 KiB count as 64 KiB.
void SetSortMemoryLimit(size_t bytes);
size_t SortMemoryLimit();

// The largest input, in bytes, that is sorted through a mapping; by default (and after
// SetSortMapLimit(SIZE_MAX)) half the physical memory. Process-wide, read when a sort starts.
void SetSortMapLimit(size_t bytes);
size_t SortMapLimit();

struct SortHandle;

// The sorter's call interface.
int32_t CreateSorter(SortHandle** handle, const char* command, const SortParamRecord* params);
int32_t RunSorter(SortHandle* handle);
int32_t FreeSorter(SortHandle* handle);
// Fills `buffer` (of *length bytes on entry) with the zero-terminated text of a status, cut to
// fit; *length becomes the length of the text. The text names the details of the last failure
// of that status on the calling thread.
void SorterMessage(int32_t status, char* buffer, int32_t* length);

// What one sort did, for the log and the benchmarks.
struct SortStats {
    int64_t Records = 0;
    int64_t Runs = 0;
    int MergePasses = 0;
    size_t MemoryUsed = 0; // bytes of buffers held at most
};
// The figures of the last successful RunSorter on the calling thread.
SortStats LastSortStats();

} // namespace skr

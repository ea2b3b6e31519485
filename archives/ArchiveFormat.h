// The one interface behind which every archive format is read: entries one after the other,
// and the data of the current entry. libarchive reads most formats; ARJ has a reader of its
// own. The archive handler does listing and safe extraction on top of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace skr {

// What kind of thing an entry is; only plain files are ever extracted.
enum class EntryType { File, Folder, Link, Other };

// One entry as a reader reports it: the full stored name (UTF-8, "/" between its folders),
// not yet cut to any record slot.
struct FormatEntry {
    std::string Name;
    int64_t Size = 0;      // bytes; 0 when the archive does not say
    bool SizeKnown = true; // false when the size is only known after reading the data
    double Modified = 0;   // date-time, local time
    uint16_t Attributes = 0;
    int32_t Mode = -1; // permission bits as stored (07777); -1 when the archive keeps none
    EntryType Type = EntryType::File;
    bool Encrypted = false; // data cannot be read without a password
    bool Readable = true;   // the reader can decode the data (method, volumes)
};

// Receives the data of an entry in pieces; answers false to stop reading.
using DataSink = std::function<bool(const uint8_t* data, size_t size)>;

class ArchiveFormat {
public:
    enum class Next { Entry, End, Error };

    virtual ~ArchiveFormat() = default;
    // Opens the file; true when it is an archive this reader can list.
    virtual bool Open(const std::string& path) = 0;
    // Moves to the next entry. Error means the rest of the archive cannot be read (a damaged
    // archive ends there; the entries before it stand).
    virtual Next NextEntry(FormatEntry& entry) = 0;
    // Passes the data of the current entry to the sink. False when the data is damaged,
    // encrypted, in an unknown method, fails its check sum, or the sink stopped.
    virtual bool ReadData(const DataSink& sink) = 0;
};

// Opens a plain file for reading: never follows a symbolic link, never blocks on a FIFO or
// device; -1 when the path is anything but a plain file.
int OpenRegularFile(const std::string& path);

// A reader for the file: libarchive's formats first, then ARJ; null when no reader knows it.
std::unique_ptr<ArchiveFormat> OpenArchiveReader(const std::string& path);

// An entry name as UTF-8: kept when it is valid UTF-8, else read as code page 437 (the DOS
// code page, in which most archives with such names were made).
std::string EntryNameToUtf8(std::string_view raw);

// Attribute bits of an entry from its Unix mode, as the walker gives them to files on disk
// (0x10 folder, 0x20 archive for a plain file, 0x01 when the owner may not write, 0x04 for
// anything else); 0x02 when the file name part starts with ".".
uint16_t AttributesFromMode(uint32_t mode, std::string_view name);

} // namespace skr

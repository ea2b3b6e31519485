// The program's own reader of ARJ archives (libarchive has none): the main header, the local
// headers with their CRC-32, stored entries and the compressed methods 1 to 4. Also finds the
// archive inside a self-extracting program.
#pragma once

#include "archives/ArchiveFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skr {

class ArjArchive : public ArchiveFormat {
public:
    ArjArchive() = default;
    ~ArjArchive() override;
    ArjArchive(const ArjArchive&) = delete;
    ArjArchive& operator=(const ArjArchive&) = delete;

    bool Open(const std::string& path) override;
    Next NextEntry(FormatEntry& entry) override;
    bool ReadData(const DataSink& sink) override;

private:
    // One parsed header at `offset`; false when there is no valid header there.
    struct Header {
        uint8_t HostOs = 0, Flags = 0, Method = 0, FileType = 0;
        uint32_t Time = 0, CompressedSize = 0, OriginalSize = 0, Crc = 0;
        uint16_t Mode = 0;
        std::string Name;
        uint64_t DataOffset = 0; // first byte after the header and its extended headers
        bool End = false;        // the end-of-archive marker
    };
    bool ReadHeader(uint64_t offset, Header& h);
    // The offset of the next valid header from `offset` on, or -1.
    int64_t FindHeader(uint64_t offset, uint64_t limit, bool mainHeader);
    size_t ReadAt(uint64_t offset, uint8_t* buf, size_t size);

    int fd_ = -1;
    uint64_t fileSize_ = 0;
    uint64_t next_ = 0; // where the next local header starts
    bool ended_ = false;
    bool haveCurrent_ = false;
    Header current_;
};

} // namespace skr

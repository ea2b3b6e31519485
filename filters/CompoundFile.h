// Reader of the compound file format (OLE2 / CFB) that holds Word, Excel and PowerPoint
// 97-2003 documents: a small file system of sectors, a sector allocation table and a
// directory of storages and streams. Every offset, chain and size is checked against the
// file, so a damaged file gives missing streams, never a read outside the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skr::filters {

class CompoundFile {
public:
    // False when the data is not a compound file or its header is unusable. The data must
    // outlive the reader.
    bool Open(const uint8_t* data, size_t size);
    // Reads a stream of the root storage by name (compared without regard to ASCII case).
    // False when there is none or its sector chain is broken.
    bool ReadStream(std::u16string_view name, std::vector<uint8_t>& out) const;

private:
    // The object types of a directory entry.
    enum : uint8_t { kStorage = 1, kStream = 2, kRootStorage = 5 };
    struct Entry {
        std::u16string name;
        uint8_t type = 0; // kStorage, kStream, kRootStorage (0 unused)
        uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
        uint32_t start = 0;
        uint64_t size = 0;
    };
    bool ReadChain(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const;
    bool ReadMiniChain(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const;
    bool SectorAt(uint32_t sector, const uint8_t*& p, size_t& n) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t fileSectors_ = 0; // no chain can be longer
    uint32_t sectorShift_ = 9;
    uint32_t sectorSize_ = 512;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<uint8_t> miniStream_;
    std::vector<Entry> entries_;
};

} // namespace skr::filters

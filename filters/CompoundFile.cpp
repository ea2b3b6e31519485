/*
 * Reads named streams from an OLE compound file held in memory. Open checks the header, gathers
 * the sectors of the allocation table, and uses that table to read the directory and then the mini
 * stream. ReadStream finds a name in the directory and follows either the normal or the mini
 * chain, depending on the stream's size. The file data is not copied, so the caller's buffer must
 * stay valid while streams are read, and Open must have succeeded first.
 */
#include "filters/CompoundFile.h"

#include "filters/FilterCommon.h"

#include <algorithm>
#include <cstring>

namespace skr::filters {

namespace {
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Folds only a to z; other characters must match exactly.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - 32 : c;
}
} // namespace

bool CompoundFile::SectorAt(uint32_t sector, const uint8_t*& p, size_t& n) const {
    if (sector > kMaxRegularSector) return false;
    // The header takes up the first sector's space, hence the + 1: with 512-byte sectors, sector 0
    // starts at 512 and sector 3 at 2048. The 64-bit type keeps large sector numbers from
    // overflowing.
    uint64_t off = (uint64_t(sector) + 1) << sectorShift_;
    if (off >= size_) return false;
    p = data_ + off;
    // n is below the sector size only when the file ends inside this sector, so callers must check
    // it before reading to the sector's end.
    n = static_cast<size_t>(std::min<uint64_t>(sectorSize_, size_ - off));
    return true;
}

bool CompoundFile::Open(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    fat_.clear();
    miniFat_.clear();
    miniStream_.clear();
    entries_.clear();
    // The size test also covers the header reads below: the last of the 109 table slots ends at
    // 0x4C + 4 * 109 = 512.
    if (size < 512 || std::memcmp(data, kSignature, 8) != 0) return false;
    uint16_t shift = Le16(data + 0x1E);
    if (shift != 9 && shift != 12) return false;
    sectorShift_ = shift;
    sectorSize_ = 1u << shift;
    // The mini sector size as a power of two: 6 means 64 bytes, the size ReadMiniChain is written
    // for.
    if (Le16(data + 0x20) != 6) return false;
    miniCutoff_ = Le32(data + 0x38);
    uint32_t fatSectors = Le32(data + 0x2C);
    uint32_t firstDir = Le32(data + 0x30);
    uint32_t firstMiniFat = Le32(data + 0x3C);
    uint32_t miniFatSectors = Le32(data + 0x40);
    uint32_t firstDifat = Le32(data + 0x44);
    uint32_t difatSectors = Le32(data + 0x48);

    // No table can hold more sectors than the file has.
    uint64_t fileSectors = size / sectorSize_ + 1;
    fileSectors_ = static_cast<size_t>(fileSectors);
    uint32_t perSector = sectorSize_ / 4;
    if (fatSectors > fileSectors) return false;

    // The sectors of the allocation table: 109 in the header, the rest in the DIFAT chain.
    std::vector<uint32_t> fatList;
    for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) {
        uint32_t s = Le32(data + 0x4C + 4 * i);
        if (s > kMaxRegularSector) break;
        fatList.push_back(s);
    }
    // A chain is never longer than the file has sectors: one that loops ends there.
    uint32_t difat = firstDifat;
    for (uint64_t k = 0; k < difatSectors && k < fileSectors && fatList.size() < fatSectors &&
                         difat <= kMaxRegularSector;
         ++k) {
        const uint8_t* p;
        size_t n;
        if (!SectorAt(difat, p, n) || n < sectorSize_) break;
        // The last number in the sector is the link to the next one, so a 512-byte sector lists
        // 127 table sectors, not 128.
        for (uint32_t i = 0; i + 1 < perSector && fatList.size() < fatSectors; ++i) {
            uint32_t s = Le32(p + 4 * i);
            if (s <= kMaxRegularSector) fatList.push_back(s);
        }
        difat = Le32(p + 4 * (perSector - 1));
    }
    for (uint32_t s : fatList) {
        const uint8_t* p;
        size_t n;
        if (!SectorAt(s, p, n)) return false;
        for (size_t i = 0; i + 4 <= n; i += 4) fat_.push_back(Le32(p + i));
        // Fills up a cut-off table sector. The index in fat_ is the sector number, so a shorter
        // piece would shift the entries of the table sectors after it.
        for (size_t i = n; i < sectorSize_; i += 4) fat_.push_back(kNoStream);
    }
    if (fat_.empty()) return false;

    // The directory.
    std::vector<uint8_t> dir;
    if (!ReadChain(firstDir, UINT64_MAX, dir)) return false;
    // Entries are kept even when unused, because left, right and child refer to them by position.
    for (size_t off = 0; off + 128 <= dir.size(); off += 128) {
        const uint8_t* e = dir.data() + off;
        Entry en;
        uint16_t nameBytes = Le16(e + 0x40);
        // The length is in bytes and the name field holds 32 characters; the cap keeps a wrong
        // length from running into the fields behind it.
        size_t chars = std::min<size_t>(nameBytes / 2, 32);
        for (size_t i = 0; i < chars; ++i) {
            char16_t c = Le16(e + 2 * i);
            if (c == 0) break;
            en.name += c;
        }
        en.type = e[0x42];
        en.left = Le32(e + 0x44);
        en.right = Le32(e + 0x48);
        en.child = Le32(e + 0x4C);
        en.start = Le32(e + 0x74);
        en.size = Le64(e + 0x78);
        if (sectorShift_ == 9) en.size &= 0xFFFFFFFF; // version 3 files use only the low half
        entries_.push_back(std::move(en));
    }
    if (entries_.empty() || entries_[0].type != kRootStorage) return false;

    // The mini stream (in the root entry's chain) and its allocation table.
    if (miniFatSectors > 0 && miniFatSectors <= fileSectors) {
        // A failure here does not fail Open: streams in normal sectors can still be read, while
        // those in the mini stream are refused by ReadMiniChain.
        std::vector<uint8_t> mf;
        if (ReadChain(firstMiniFat, uint64_t(miniFatSectors) * sectorSize_, mf))
            for (size_t i = 0; i + 4 <= mf.size(); i += 4) miniFat_.push_back(Le32(mf.data() + i));
        if (!ReadChain(entries_[0].start, entries_[0].size, miniStream_)) miniStream_.clear();
    }
    return true;
}

bool CompoundFile::ReadChain(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const {
    // `size` UINT64_MAX: read the whole chain (the directory).
    out.clear();
    uint32_t s = start;
    // A chain cannot have more sectors than the file: more steps mean a loop.
    for (size_t steps = 0; s != kEndOfChain; ++steps) {
        // Leaves the loop without an error; the size tests after it decide whether enough was
        // read.
        if (steps >= fileSectors_ || s >= fat_.size()) break;
        const uint8_t* p;
        size_t n;
        if (!SectorAt(s, p, n)) break;
        out.insert(out.end(), p, p + n);
        out.resize(out.size() + (sectorSize_ - n), 0); // a cut-off last sector reads as zeros
        // Stops once there is enough, so a bad link after the last needed sector does no harm.
        if (size != UINT64_MAX && out.size() >= size) break;
        s = fat_[s];
    }
    if (size == UINT64_MAX) return !out.empty();
    if (out.size() < size) return false;
    // Drops the rest of the last sector: 1000 bytes come from two 512-byte sectors, and 1024 is
    // cut to 1000.
    out.resize(static_cast<size_t>(size));
    return true;
}

bool CompoundFile::ReadMiniChain(uint32_t start, uint64_t size, std::vector<uint8_t>& out) const {
    out.clear();
    uint32_t s = start;
    for (size_t steps = 0; out.size() < size; ++steps) {
        // Unlike ReadChain, any break in the chain fails at once, as the loop runs only while
        // bytes are still needed.
        if (s == kEndOfChain || steps >= miniStream_.size() / 64 || s >= miniFat_.size())
            return false;
        // Positions count within the mini stream, not the file: mini sector 10 starts at byte 640.
        uint64_t off = uint64_t(s) * 64;
        if (off + 64 > miniStream_.size()) return false;
        out.insert(out.end(), miniStream_.begin() + static_cast<ptrdiff_t>(off),
                   miniStream_.begin() + static_cast<ptrdiff_t>(off + 64));
        s = miniFat_[s];
    }
    out.resize(static_cast<size_t>(size));
    return true;
}

bool CompoundFile::ReadStream(std::u16string_view name, std::vector<uint8_t>& out) const {
    if (entries_.empty()) return false;
    // Walk the tree of the root's children, guarding against loops.
    std::vector<bool> seen(entries_.size(), false);
    std::vector<uint32_t> todo = {entries_[0].child};
    while (!todo.empty()) {
        uint32_t i = todo.back();
        todo.pop_back();
        // Also drops the "no entry" mark 0xFFFFFFFF, which lies beyond the list.
        if (i >= entries_.size() || seen[i]) continue;
        seen[i] = true;
        const Entry& e = entries_[i];
        todo.push_back(e.left);
        todo.push_back(e.right);
        // The child of an entry is not followed, so only streams directly under the root are
        // found, not those inside a storage.
        if (e.type != kStream || e.name.size() != name.size()) continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = UpperAscii(e.name[k]) == UpperAscii(name[k]);
        if (!same) continue;
        if (e.size > size_ * 2 + 4096) return false; // larger than the file could hold
        // The size alone tells where a stream is stored: with a cutoff of 4096, one of 4095 bytes
        // is in the mini stream and one of 4096 in normal sectors.
        if (e.size < miniCutoff_) return ReadMiniChain(e.start, e.size, out);
        return ReadChain(e.start, e.size, out);
    }
    return false;
}

} // namespace skr::filters

#include "archives/ArjArchive.h"

#include "archives/ArjDecoder.h"
#include "base/DateTime.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {

constexpr uint8_t kId0 = 0x60, kId1 = 0xEA;
constexpr size_t kMaxBasicHeader = 2600;
constexpr size_t kMinBasicHeader = 30;
// How far into a program a self-extracting archive's main header is looked for.
constexpr uint64_t kSfxScanLimit = 2u << 20;
constexpr int kMaxExtHeaders = 64;

enum : uint8_t { kGarbled = 0x01, kVolume = 0x04, kExtFile = 0x08 };
enum : uint8_t { kBinary = 0, kText = 1, kMainHeader = 2, kDirectory = 3, kUnixSpecial = 6 };
enum : uint8_t { kHostUnix = 2, kHostNext = 8 };

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool IsUnixHost(uint8_t host) {
    return host == kHostUnix || host == kHostNext;
}

// A DOS date and time (local time) as a date-time; 1 January 1900 when a field is out of range.
double DosTimeToDateTime(uint32_t t) {
    int year = 1980 + static_cast<int>(t >> 25), month = (t >> 21) & 15, day = (t >> 16) & 31;
    int hour = (t >> 11) & 31, minute = (t >> 5) & 63, second = (t & 31) * 2;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return EncodeDate(1900, 1, 1);
    return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

} // namespace

ArjArchive::~ArjArchive() {
    if (fd_ >= 0) close(fd_);
}

size_t ArjArchive::ReadAt(uint64_t offset, uint8_t* buf, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd_, buf + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

bool ArjArchive::ReadHeader(uint64_t offset, Header& h) {
    h = Header();
    uint8_t lead[4];
    if (ReadAt(offset, lead, 4) != 4 || lead[0] != kId0 || lead[1] != kId1) return false;
    size_t size = Le16(lead + 2);
    if (size == 0) {
        h.End = true;
        h.DataOffset = offset + 4;
        return true;
    }
    if (size < kMinBasicHeader || size > kMaxBasicHeader) return false;
    uint8_t b[kMaxBasicHeader + 4];
    if (ReadAt(offset + 4, b, size + 4) != size + 4) return false;
    if (ArjCrc32(0, b, size) != Le32(b + size)) return false;
    size_t first = b[0];
    if (first < kMinBasicHeader || first > size) return false;
    h.HostOs = b[3];
    h.Flags = b[4];
    h.Method = b[5];
    h.FileType = b[6];
    h.Time = Le32(b + 8);
    h.CompressedSize = Le32(b + 12);
    h.OriginalSize = Le32(b + 16);
    h.Crc = Le32(b + 20);
    h.Mode = Le16(b + 26);
    const uint8_t* name = b + first;
    const uint8_t* nul = std::find(name, static_cast<const uint8_t*>(b + size), uint8_t{0});
    if (nul == b + size) return false;
    h.Name.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(nul - name));
    // Extended headers: a size, the data and a CRC each, until a size of 0.
    uint64_t pos = offset + 4 + size + 4;
    for (int i = 0;; ++i) {
        uint8_t es[2];
        if (i == kMaxExtHeaders || ReadAt(pos, es, 2) != 2) return false;
        pos += 2;
        uint16_t n = Le16(es);
        if (n == 0) break;
        pos += n + 4u;
    }
    if (pos > fileSize_) return false;
    h.DataOffset = pos;
    return true;
}

int64_t ArjArchive::FindHeader(uint64_t offset, uint64_t limit, bool mainHeader) {
    std::vector<uint8_t> buf(65536);
    limit = std::min(limit, fileSize_);
    while (offset + 1 < limit) {
        size_t n = ReadAt(offset, buf.data(),
                          static_cast<size_t>(std::min<uint64_t>(buf.size(), limit - offset)));
        if (n < 2) return -1;
        for (size_t i = 0; i + 1 < n; ++i) {
            if (buf[i] != kId0 || buf[i + 1] != kId1) continue;
            Header h;
            if (ReadHeader(offset + i, h) && !h.End && (h.FileType == kMainHeader) == mainHeader)
                return static_cast<int64_t>(offset + i);
        }
        offset += n - 1; // the last byte may start a signature
    }
    return -1;
}

bool ArjArchive::Open(const std::string& path) {
    fd_ = OpenRegularFile(path);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    fileSize_ = static_cast<uint64_t>(st.st_size);
    uint8_t lead[2];
    if (ReadAt(0, lead, 2) != 2) return false;
    int64_t at = -1;
    if (lead[0] == kId0 && lead[1] == kId1)
        at = 0;
    else if (lead[0] == 'M' && lead[1] == 'Z')
        at = FindHeader(0, kSfxScanLimit, true);
    Header main;
    if (at < 0 || !ReadHeader(static_cast<uint64_t>(at), main) || main.End ||
        main.FileType != kMainHeader)
        return false;
    next_ = main.DataOffset;
    return true;
}

ArchiveFormat::Next ArjArchive::NextEntry(FormatEntry& entry) {
    haveCurrent_ = false;
    while (!ended_) {
        Header h;
        if (!ReadHeader(next_, h)) {
            // A damaged header: go on at the next valid one, if any.
            int64_t at = FindHeader(next_ + 1, fileSize_, false);
            if (at < 0) {
                ended_ = true;
                return Next::Error;
            }
            next_ = static_cast<uint64_t>(at);
            continue;
        }
        if (h.End) {
            ended_ = true;
            return Next::End;
        }
        next_ = h.DataOffset + h.CompressedSize;
        if (h.FileType == kMainHeader || (h.FileType > kDirectory && h.FileType != kUnixSpecial))
            continue; // further main headers, volume and chapter labels are no entries
        std::string name = h.Name;
        if (!IsUnixHost(h.HostOs)) std::replace(name.begin(), name.end(), '\\', '/');
        entry = FormatEntry();
        entry.Name = EntryNameToUtf8(name);
        entry.Size = h.OriginalSize;
        entry.Type = h.FileType == kDirectory     ? EntryType::Folder
                     : h.FileType == kUnixSpecial ? EntryType::Link
                                                  : EntryType::File;
        if (IsUnixHost(h.HostOs)) {
            uint32_t type = entry.Type == EntryType::Folder ? S_IFDIR
                            : entry.Type == EntryType::Link ? S_IFLNK
                                                            : S_IFREG;
            entry.Attributes = AttributesFromMode(type | (h.Mode & 07777), entry.Name);
            entry.Mode = static_cast<int32_t>(h.Mode & 07777);
            entry.Modified = FileTimeToDateTime(h.Time, 0);
        } else {
            entry.Attributes = static_cast<uint16_t>(h.Mode & 0x27);
            entry.Mode = (h.Mode & 0x01) ? 0444 : 0666; // DOS attributes: read-only or not
            if (entry.Type == EntryType::Folder) entry.Attributes |= 0x10;
            entry.Modified = DosTimeToDateTime(h.Time);
        }
        entry.Encrypted = (h.Flags & kGarbled) != 0;
        entry.Readable = entry.Type == EntryType::File && h.Method <= 4 &&
                         (h.Flags & (kVolume | kExtFile)) == 0 &&
                         h.DataOffset + h.CompressedSize <= fileSize_;
        current_ = h;
        haveCurrent_ = true;
        return Next::Entry;
    }
    return Next::End;
}

bool ArjArchive::ReadData(const DataSink& sink) {
    if (!haveCurrent_) return false;
    const Header& h = current_;
    if ((h.Flags & (kGarbled | kVolume | kExtFile)) != 0 || h.Method > 4 ||
        (h.FileType != kBinary && h.FileType != kText) ||
        h.DataOffset + h.CompressedSize > fileSize_)
        return false;
    uint32_t crc = 0;
    uint64_t written = 0;
    DataSink checked = [&](const uint8_t* data, size_t size) {
        crc = ArjCrc32(crc, data, size);
        written += size;
        return sink(data, size);
    };
    uint64_t pos = h.DataOffset, end = h.DataOffset + h.CompressedSize;
    ByteSource source = [&](uint8_t* buf, size_t max) -> size_t {
        size_t want = static_cast<size_t>(std::min<uint64_t>(max, end - pos));
        size_t n = ReadAt(pos, buf, want);
        pos += n;
        return n;
    };
    if (h.Method == 0) {
        if (h.CompressedSize != h.OriginalSize) return false;
        std::vector<uint8_t> buf(65536);
        while (pos < end) {
            size_t n = source(buf.data(), buf.size());
            if (n == 0 || !checked(buf.data(), n)) return false;
        }
    } else if (!ArjDecode(h.Method, source, h.CompressedSize, h.OriginalSize, checked)) {
        return false;
    }
    return written == h.OriginalSize && crc == h.Crc;
}

} // namespace skr

#include "archives/LibarchiveFormat.h"

#include "base/DateTime.h"

#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <unistd.h>
#include <vector>

namespace skr {

namespace {
constexpr size_t kBlockSize = 65536;
// How often libarchive may ask for the same header again before the archive counts as damaged.
constexpr int kMaxRetries = 16;

// libarchive converts names stored as Unicode into the character set of the current locale,
// and loses them where that is plain ASCII. Names are UTF-8 here whatever the user's locale,
// so every call into libarchive runs with a UTF-8 character type on this thread only.
class Utf8Names {
public:
    Utf8Names() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8) old_ = uselocale(utf8);
    }
    ~Utf8Names() {
        if (old_) uselocale(old_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t old_ = static_cast<locale_t>(0);
};
} // namespace

LibarchiveFormat::~LibarchiveFormat() {
    Utf8Names names;
    if (a_) archive_read_free(a_);
    if (fd_ >= 0) close(fd_);
}

bool LibarchiveFormat::Open(const std::string& path) {
    fd_ = OpenRegularFile(path);
    if (fd_ < 0) return false;
    Utf8Names names;
    a_ = archive_read_new();
    if (!a_) return false;
    // Only the formats of the archive types, each read by libarchive's own code: no compression
    // filters that could start an outside program, and no format that takes plain text.
    archive_read_support_format_zip(a_);
    archive_read_support_format_cab(a_);
    archive_read_support_format_lha(a_);
    archive_read_support_format_rar(a_);
    archive_read_support_format_rar5(a_);
    archive_read_support_format_7zip(a_);
    archive_read_support_format_tar(a_);
    // Opening chooses the format; a file no format bids for is no archive.
    return archive_read_open_fd(a_, fd_, kBlockSize) == ARCHIVE_OK;
}

ArchiveFormat::Next LibarchiveFormat::NextEntry(FormatEntry& entry) {
    haveCurrent_ = false;
    // After data that failed fatally the archive ends: skipping the rest of a broken cabinet
    // block, for one, reads through a null pointer.
    if (broken_) return Next::Error;
    Utf8Names names;
    int retries = 0;
    for (;;) {
        struct archive_entry* e = nullptr;
        int r = archive_read_next_header(a_, &e);
        if (r == ARCHIVE_EOF) return Next::End;
        if (r == ARCHIVE_FATAL) return Next::Error;
        if (r == ARCHIVE_RETRY) {
            if (++retries > kMaxRetries) return Next::Error;
            continue;
        }
        // ARCHIVE_OK, ARCHIVE_WARN, or ARCHIVE_FAILED (this entry is damaged, the next may not be).
        const char* utf8 = archive_entry_pathname_utf8(e);
        const char* raw = utf8 ? utf8 : archive_entry_pathname(e);
        if (!raw || !*raw) {
            if (++retries > kMaxRetries) return Next::Error;
            continue; // no name to report
        }
        entry = FormatEntry();
        entry.Name = EntryNameToUtf8(raw);
        const mode_t mode = archive_entry_mode(e);
        switch (archive_entry_filetype(e)) {
        case AE_IFREG:
            entry.Type = archive_entry_hardlink(e) ? EntryType::Link : EntryType::File;
            break;
        case AE_IFDIR:
            entry.Type = EntryType::Folder;
            break;
        case AE_IFLNK:
            entry.Type = EntryType::Link;
            break;
        default:
            entry.Type = EntryType::Other;
            break;
        }
        entry.Mode = static_cast<int32_t>(mode & 07777);
        entry.Attributes = AttributesFromMode(
            entry.Type == EntryType::Link ? static_cast<mode_t>((mode & 07777) | S_IFLNK) : mode,
            entry.Name);
        entry.SizeKnown = archive_entry_size_is_set(e) != 0;
        entry.Size = entry.SizeKnown ? archive_entry_size(e) : 0;
        if (entry.Size < 0) entry.Size = 0;
        entry.Modified =
            archive_entry_mtime_is_set(e)
                ? FileTimeToDateTime(archive_entry_mtime(e), archive_entry_mtime_nsec(e))
                : EncodeDate(1900, 1, 1);
        entry.Encrypted = archive_entry_is_encrypted(e) != 0;
        entry.Readable = r != ARCHIVE_FAILED && entry.Type == EntryType::File;
        haveCurrent_ = true;
        currentReadable_ = entry.Readable && !entry.Encrypted;
        currentSize_ = entry.SizeKnown ? entry.Size : -1;
        currentSparse_ = archive_entry_sparse_count(e) > 0;
        return Next::Entry;
    }
}

bool LibarchiveFormat::ReadData(const DataSink& sink) {
    if (!haveCurrent_ || !currentReadable_) return false;
    haveCurrent_ = false; // the data can be read once
    Utf8Names names;
    static const std::vector<uint8_t> zeros(kBlockSize, 0);
    // Holes of sparse entries come out as zero bytes.
    auto fill = [&](int64_t from, int64_t to) {
        while (from < to) {
            size_t n = static_cast<size_t>(std::min<int64_t>(to - from, kBlockSize));
            if (!sink(zeros.data(), n)) return false;
            from += static_cast<int64_t>(n);
        }
        return true;
    };
    int64_t pos = 0;
    for (;;) {
        const void* buf = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int r = archive_read_data_block(a_, &buf, &size, &offset);
        // A trailing hole of a sparse entry comes out as zeros; any other entry whose data
        // ends before its size is damaged (its header may claim gigabytes that are not there).
        if (r == ARCHIVE_EOF)
            return currentSize_ < 0 || pos == currentSize_ ||
                   (currentSparse_ && fill(pos, currentSize_));
        if (r != ARCHIVE_OK) {
            // Damaged, encrypted, or an unknown method. After a fatal status libarchive allows no
            // further call, though not every format says so on its next header.
            if (r == ARCHIVE_FATAL) broken_ = true;
            return false;
        }
        if (offset < pos) return false;
        if (!fill(pos, offset)) return false;
        if (size > 0 && !sink(static_cast<const uint8_t*>(buf), size)) return false;
        pos = offset + static_cast<int64_t>(size);
        if (currentSize_ >= 0 && pos > currentSize_) return false;
    }
}

} // namespace skr

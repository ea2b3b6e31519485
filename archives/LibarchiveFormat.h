// The reader of the formats that libarchive knows: ZIP (and the ZIP-based types), Microsoft
// Cabinet, LHA/LZH, RAR (4 and 5), TAR and 7z, also inside self-extracting programs.
#pragma once

#include "archives/ArchiveFormat.h"

struct archive;

namespace skr {

class LibarchiveFormat : public ArchiveFormat {
public:
    LibarchiveFormat() = default;
    ~LibarchiveFormat() override;
    LibarchiveFormat(const LibarchiveFormat&) = delete;
    LibarchiveFormat& operator=(const LibarchiveFormat&) = delete;

    bool Open(const std::string& path) override;
    Next NextEntry(FormatEntry& entry) override;
    bool ReadData(const DataSink& sink) override;

private:
    struct archive* a_ = nullptr;
    int fd_ = -1;
    bool haveCurrent_ = false;
    bool currentReadable_ = false;
    int64_t currentSize_ = -1;   // -1 when unknown
    bool currentSparse_ = false; // the entry has holes: its data may end before its size
    bool broken_ = false;        // reading data failed fatally: no header after it is read
};

} // namespace skr

// ArchiveComparisonStore: the entries wanted from one archive when a run of equal-size files is
// loaded into the comparison store archive by archive, and the folder they were extracted into.
#pragma once

#include "archives/ArchiveReader.h"
#include "records/RecordList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class ArchiveComparisonStore {
public:
    // `archiveName` is the archive file's name without its folder.
    explicit ArchiveComparisonStore(std::string archiveName);
    ArchiveComparisonStore(const ArchiveComparisonStore&) = delete;
    ArchiveComparisonStore& operator=(const ArchiveComparisonStore&) = delete;

    // Appends an entry name (cut to 255 bytes); its index in Entries.
    int64_t AddEntry(const std::string& entryName);
    std::string EntryAt(int64_t index);
    // The distinct entry names, in the order first listed.
    std::vector<std::string> EntryNames();

    std::string ArchiveName;
    int32_t Sequence = 0;                // distinguishes archives of the same name
    std::unique_ptr<RecordList> Entries; // 256-byte records: one length-led entry name each
    // Where the listed entries were extracted (keeping their inner folders).
    Extraction Extracted;
};

} // namespace skr

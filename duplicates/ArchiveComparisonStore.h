// TArchiveVLM: the entries wanted from one archive when a run of equal-size files is loaded
// into the comparison store archive by archive, and the folder they were extracted into.
#pragma once

#include "records/RecordList.h"
#include "archives/ArchiveReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skr {

class TArchiveVLM {
public:
    // `archiveName` is the archive file's name without its folder.
    explicit TArchiveVLM(std::string archiveName);
    TArchiveVLM(const TArchiveVLM&) = delete;
    TArchiveVLM& operator=(const TArchiveVLM&) = delete;

    // Appends an entry name (cut to 255 bytes); its index in Entries.
    int64_t AddEntry(const std::string& entryName);
    std::string EntryAt(int64_t index);
    // The distinct entry names, in the order first listed.
    std::vector<std::string> EntryNames();

    std::string ArchiveName;
    int32_t Sequence = 0;          // distinguishes archives of the same name
    std::unique_ptr<TVLM> Entries; // 256-byte records: one length-led entry name each
    // Where the listed entries were extracted (keeping their inner folders).
    TExtraction Extracted;
};

} // namespace skr

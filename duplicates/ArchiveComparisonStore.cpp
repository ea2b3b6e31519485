/*
 * Keeps the entry names wanted from one archive as fixed 256-byte records. The index that AddEntry
 * returns leads back to the name through EntryAt, and EntryNames reduces the records to the
 * distinct names to extract.
 */
#include "duplicates/ArchiveComparisonStore.h"

#include "base/TextSlots.h"

#include <set>

namespace skr {

namespace {
constexpr uint16_t kEntryRecord = 256;
constexpr int64_t kEntriesInMemory = 2000;
} // namespace

ArchiveComparisonStore::ArchiveComparisonStore(std::string archiveName)
    : ArchiveName(std::move(archiveName)),
      Entries(std::make_unique<RecordList>(kEntriesInMemory, kEntryRecord)) {}

int64_t ArchiveComparisonStore::AddEntry(const std::string& entryName) {
    uint8_t rec[kEntryRecord] = {};
    SetShortString(rec, sizeof rec, entryName);
    if (!Entries->Add(rec)) return -1;
    return Entries->Count() - 1;
}

std::string ArchiveComparisonStore::EntryAt(int64_t index) {
    const uint8_t* p = Entries->Get(index);
    return p ? GetShortString(p, kEntryRecord) : std::string();
}

std::vector<std::string> ArchiveComparisonStore::EntryNames() {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (int64_t i = 0; i < Entries->Count(); ++i) {
        std::string n = EntryAt(i);
        // Repeated names keep their own records and indexes but are listed once: b, a, b gives b,
        // a.
        if (seen.insert(n).second) names.push_back(n);
    }
    return names;
}

} // namespace skr

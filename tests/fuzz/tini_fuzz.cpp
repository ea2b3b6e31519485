// The record store "SKR_V500.CFG" read from any bytes: as the command line reads it and as the
// program opens it, loading every record the program knows, then writing them back. Writes must
// never change another record, and what was written must read back as written.
#include "settings/Options.h"
#include "settings/PageStates.h"
#include "settings/SettingsStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <map>
#include <vector>

using namespace skr;

namespace {
// A fixed time in place of the clock, so that the same input gives the same calls on every run.
constexpr double kNow = 45000.5;

// The bytes each name's record may hold, as the header lays them out; only names that occur
// once and records that share their offset with no other.
std::map<std::string, std::vector<uint8_t>> Records(SettingsStore& store) {
    const StoreHeader& h = store.Header();
    std::map<std::string, int> names, offsets;
    // The first pass counts how often each name and each offset occurs among the used slots,
    // because the second pass can judge a slot only once all of them are counted. The length comes
    // from the input's bytes, so it is capped at the size of the name field.
    for (int i = 0; i < kStoreSlots; ++i) {
        if (!h.Used[i]) continue;
        names[std::string(h.Names[i].Text,
                          std::min<size_t>(h.Names[i].Length, kStoreNameLength))]++;
        offsets[std::to_string(h.Offsets[i])]++;
    }
    std::map<std::string, std::vector<uint8_t>> out;
    for (int i = 0; i < kStoreSlots; ++i) {
        if (!h.Used[i]) continue;
        std::string name(h.Names[i].Text, std::min<size_t>(h.Names[i].Length, kStoreNameLength));
        // With a name used twice, a read by name could not be tied to this slot. With a shared
        // offset, writing one record would rightly change the other.
        if (names[name] != 1 || offsets[std::to_string(h.Offsets[i])] != 1) continue;
        // The room ends at the nearest higher offset in use, or at NextFree if none lies below
        // that. With offsets 100 and 160 and NextFree 200, the record at 100 gets 60 bytes and the
        // one at 160 gets 40.
        int64_t next = h.NextFree;
        for (int j = 0; j < kStoreSlots; ++j)
            if (h.Used[j] && h.Offsets[j] > h.Offsets[i] && h.Offsets[j] < next)
                next = h.Offsets[j];
        // Room above 65536 bytes is cut to that, so a longer record is compared by its start
        // alone.
        size_t room = static_cast<size_t>(std::min<int64_t>(next - h.Offsets[i], 1 << 16));
        std::vector<uint8_t> bytes(room);
        // A record with no room or a refused read is left out, so the final check covers just what
        // could be read before the writes.
        if (room && store.ReadRec(name, bytes.data(), room)) out[name] = std::move(bytes);
    }
    return out;
}

// The results are dropped: these calls only have to survive whatever the store holds.
void LoadEverything(SettingsStore& store, PageStates& pages) {
    (void)LoadOptions(store, "/opt/seekraft/");
    (void)LoadListOptions(store);
    (void)LoadCopyFiles(store);
    for (ListKind kind :
         {ListKind::Files, ListKind::Duplicates, ListKind::Text, ListKind::DuplicateSet}) {
        pages.LoadSimpleCriteria(kind);
        pages.LoadExtendedCriteria(kind, kNow);
        (void)pages.ReadActivePage(kind);
    }
    pages.LoadDupSetPar();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteFile("SKR_V500.CFG", data, size);
    {
        // The block closes this reader before the writer opens the same path.
        SettingsStore reader(path, SettingsStore::Mode::Reader);
        PageStates pages(reader);
        LoadEverything(reader, pages);
    }

    // "before" holds the records as they were ahead of any save. "written" names the records a
    // save may have touched; an empty value there means that the contents are not compared.
    std::map<std::string, std::vector<uint8_t>> before, written;
    {
        SettingsStore store(path, SettingsStore::Mode::Writer);
        if (!store.Valid()) return 0;
        // Taken before the first load or save, so that a change made by either would show.
        before = Records(store);
        PageStates pages(store);
        LoadEverything(store, pages);
        OptionsRecord options = LoadOptions(store, "/opt/seekraft/");
        ListOptionsRecord list = LoadListOptions(store);
        if (SaveOptions(store, options, list)) {
            std::vector<uint8_t> o(sizeof options), l(sizeof list);
            std::memcpy(o.data(), &options, sizeof options);
            std::memcpy(l.data(), &list, sizeof list);
            written[kOptionsRecord] = o;
            written[kListOptionsRecord] = l;
        } else {
            // Indexing a map inserts an empty entry, so after a failed save neither loop at the
            // end checks these two records.
            written[kOptionsRecord], written[kListOptionsRecord];
        }
        CopyFilesRecord copy = LoadCopyFiles(store);
        if (SaveCopyFiles(store, copy)) {
            std::vector<uint8_t> c(sizeof copy);
            std::memcpy(c.data(), &copy, sizeof copy);
            written[kCopyFilesRecord] = c;
        } else {
            written[kCopyFilesRecord];
        }
        for (ListKind kind : {ListKind::Files, ListKind::Duplicates, ListKind::Text}) {
            pages.LoadSimpleCriteria(kind);
            pages.SaveSimpleCriteria(kind);
            pages.LoadExtendedCriteria(kind, kNow);
            pages.SaveExtendedCriteria(kind, true);
            pages.SaveActivePage(kind, kind == ListKind::Duplicates ? "pgExtended" : "pgEasy");
            // Entered without bytes, since the saved contents are not at hand here: the names are
            // merely exempt from the check for unchanged records.
            written["EasyPar" + KindName(kind)];
            written["ExtPar" + KindName(kind)];
            written["searchActivePage" + KindName(kind)];
        }
        pages.SaveDupSetPar();
        written[kDupSetRecord];
        // A record of a size the input chooses, new or over an existing one.
        std::vector<uint8_t> extra(size ? data[0] * 37u : 1u, 0x5A);
        // The size runs from 0 to 255 * 37 = 9435 bytes. A first byte of 0 gives an empty record,
        // which the last loop skips even when the write succeeds.
        if (store.WriteRec("FuzzExtra", extra.data(), extra.size()))
            written["FuzzExtra"] = extra;
        else
            written["FuzzExtra"];
    }

    // The writer's block has ended, so this opens the file afresh and sees what was really stored.
    SettingsStore reader(path, SettingsStore::Mode::Reader);
    FUZZ_CHECK(reader.Valid());
    for (const auto& [name, bytes] : before) {
        if (written.count(name)) continue;
        std::vector<uint8_t> now(bytes.size());
        // Reads as many bytes as the old layout gave the record, so a write that ran into its room
        // is noticed.
        FUZZ_CHECK(reader.ReadRec(name, now.data(), now.size()));
        FUZZ_CHECK(now == bytes);
    }
    for (const auto& [name, bytes] : written) {
        if (bytes.empty()) continue;
        std::vector<uint8_t> now(bytes.size());
        FUZZ_CHECK(reader.ReadRec(name, now.data(), now.size()));
        FUZZ_CHECK(now == bytes);
    }
    return 0;
}

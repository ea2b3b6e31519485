// WholePaths: the whole folder and name of each found-file record whose texts did not fit its
// slots (a folder of 255 bytes or more, a name of 200 or more). The record keeps its layout and
// its cut texts; its PathKey names its entry here. Keys are unique in the process, so lists
// that are joined or copied from one another can take each other's entries without a clash,
// and a key survives every sort and spill of its record.
#pragma once

#include "records/SearchRecords.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace skr {

class WholePaths {
public:
    // Writes the folder and name into the record's slots, cut where they do not fit, and keeps
    // the whole texts of a record that did not fit under a new key (the record is marked
    // truncated). A folder record has its whole path as folder and an empty name.
    void SetTexts(FoundRecord& r, std::string_view folder, std::string_view name);
    // Only the slots and the mark, for a record of no list.
    static void WriteSlots(FoundRecord& r, std::string_view folder, std::string_view name);
    // Keeps the whole texts of a record built elsewhere whose slots were cut (Truncated set);
    // nothing for a record whose texts fit.
    void Keep(FoundRecord& r, std::string_view folder, std::string_view name);

    // The record's folder (with trailing "/") and name, whole where this table holds them,
    // else as its slots hold them.
    std::string Folder(const FoundRecord& r) const;
    std::string Name(const FoundRecord& r) const;
    std::string Path(const FoundRecord& r) const { return Folder(r) + Name(r); }
    // Whether the texts Folder and Name give are the file's own: the record was not cut, or
    // its whole texts are here (and an archive entry's name was not cut). A record that is
    // neither must not be acted on.
    bool Whole(const FoundRecord& r) const;

    // Drops the record's entry (a record that goes from its list for good).
    void Forget(const FoundRecord& r);
    // Takes every entry of another table (for records copied from its list).
    void Merge(const WholePaths& other);
    size_t Size() const;

private:
    struct Texts {
        std::string Folder, Name;
        bool EntryCut; // an archive entry's name was cut all the same
    };
    const Texts* Find(const FoundRecord& r) const;
    mutable std::mutex lock_;
    std::unordered_map<int32_t, Texts> texts_;
};

} // namespace skr

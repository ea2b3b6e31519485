// The archive handler: which files are worth opening as archives, the entries of an archive
// for a callback, and extraction of single entries or lists of entries.
//
// Extraction is safe for any archive: everything goes into a private folder of its own below
// the work folder's "arch/" (made fresh for each extraction, mode 0700), under names the
// program derives from the entry names with every ".." and absolute part refused. Only plain
// files are written, never links or devices, never over an existing file, and only what was
// written is removed afterwards. Encrypted, damaged and oversized entries fail cleanly.
#pragma once

#include "archives/ArchiveFormat.h"
#include "frontend/RunSkips.h"
#include "records/ListKind.h"
#include "records/SearchRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace skr {

// An archive entry as the handler reports it.
struct ArchiveEntry {
    std::string Name; // the stored name with its folders, cut to 255 bytes
    int64_t Size = 0;
    double Modified = 0; // date-time, local time
    uint16_t Attributes = 0;
};

constexpr size_t kMaxEntryName = 255;

// The entry in the layout of the found-file record, and back.
ArchiveEntryRecord ToEntryRec(const ArchiveEntry& e);
ArchiveEntry FromEntryRec(const ArchiveEntryRecord& r);

// The file name part of an entry name: the text after its last "/" or "\\" (empty for a
// folder entry such as "docs/"). The list shows it, masks and the duplicate name rule test it,
// and a single entry is extracted under it.
std::string_view EntryFileName(std::string_view entryName);

// Entries refused since the program started because they would expand beyond what the
// tuning allows (EngineTuning::MaxEntryBytes, MaxExpansionRatio), with the last of them as
// "archive*(entry)"; so that a run can say what it left out.
struct RefusedExpansions {
    uint64_t Count = 0;
    std::string Last;
};
RefusedExpansions RefusedEntries();

// The files one extraction wrote, in a private folder of its own. Destroying it (or Remove)
// deletes exactly these files and the folders it made, and nothing else.
class Extraction {
public:
    Extraction() = default;
    ~Extraction();
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    // The private folder, with trailing "/"; empty before the first extraction into it.
    const std::string& Folder() const { return folder_; }
    // Full path of the file extracted for an entry name (as listed), or empty.
    std::string PathOf(std::string_view entryName) const;
    // The permission bits an entry's archive stores for it, -1 when it keeps none. The
    // extracted file itself is private (0600); a copy made of it takes these.
    int32_t ModeOf(const std::string& entryName) const;
    // Entry names with the full paths of their files, in the order they were extracted.
    const std::vector<std::pair<std::string, std::string>>& Files() const { return entries_; }
    // Whether the entry (its name as listed) was refused because it would expand beyond what
    // the tuning allows (RefusedEntries), rather than for being unreadable.
    bool RefusedAsTooLarge(std::string_view entryName) const;
    // What a run that could not extract the entry passed over.
    SkipReason SkipOf(std::string_view entryName) const {
        return RefusedAsTooLarge(entryName) ? SkipReason::EntryTooLarge
                                            : SkipReason::EntryUnreadable;
    }
    void Remove();
    // Deletes what was extracted but keeps the private folder for the next extraction: a
    // search that extracts entry after entry makes (and removes) one folder, not one each.
    void Clear();

private:
    friend class ArchiveReader;
    bool Begin();
    void Forget(size_t fromFile, size_t fromEntry);

    int dirFd_ = -1;
    std::string folder_;
    std::vector<std::string> files_;   // relative to the folder
    std::vector<std::string> folders_; // relative, in the order they were made
    std::vector<std::pair<std::string, std::string>> entries_;
    std::unordered_map<std::string, int32_t> modes_; // by entry name as listed
    std::vector<std::string> tooLarge_;              // entry names as listed
    // A single entry written under a name of its own until it may replace an earlier file.
    std::string replaceFrom_, replaceTo_;
};

class ArchiveReader {
public:
    // Receives each entry; `cont` comes preset to true, false stops the listing.
    using EntryCallback = std::function<void(const ArchiveEntry& entry, bool& cont)>;

    // Opens the archive; the callback may be empty when the handler only extracts.
    explicit ArchiveReader(const std::string& path, EntryCallback onEntry = {});
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // Whether the file opens as an archive (what IsArchive of a handler for it would say).
    static bool OpensAsArchive(const std::string& path);
    // Whether files with this extension (with its dot, any case) are opened as archives by a
    // search of this kind, after the archive types table of the options.
    static bool IsArchiveExtension(const OptionsRecord& options, ListKind kind,
                                   std::string_view ext);
    // The archive type of an extension (kArchiveZip also for the ZIP-based types);
    // kNotAnArchive for none.
    static ArchiveKind ArchiveType(std::string_view ext);
    // The column of the archive types table that a search kind uses; kNoArchiveFunction when
    // the kind never looks inside archives.
    static ArchiveFunction ArchiveColumn(ListKind kind);
    // The extension of a file name, with its dot; empty when it has none.
    static std::string_view ExtensionOf(std::string_view name);

    const std::string& ArchivePath() const { return path_; }
    // A reader recognised the file as an archive it can list.
    bool IsArchive() const { return isArchive_; }
    // The callback stopped the last listing.
    bool Stopped() const { return stopped_; }

    // Reports every entry, folders included, to the callback until it answers stop. True when
    // the archive was read to its end or the callback stopped it; false when the archive is
    // damaged (the entries before the damage were reported).
    bool ListEntries();

    // Extracts the one entry with this stored name as a plain file named by the file name
    // part of the entry name (after its last "/" or "\\"; the stored folders, ".." among them,
    // are not made). True when exactly one entry has the name and it was extracted.
    // Called from the listing's callback for the entry being listed, it reads the data from
    // where the listing stands, so that a search reads an archive once, not once per entry.
    bool ExtractEntry(const std::string& entryName, Extraction& out);
    // Extracts, in one pass, each listed entry whose name is the only one of its kind in the
    // archive (what ExtractEntry would extract), each under a number of its own in the
    // extraction's folder; the others are left out. Returns how many were extracted.
    size_t ExtractUniqueEntries(const std::vector<std::string>& entryNames, Extraction& out);
    // Extracts all listed entries in one pass, keeping the folders of their stored names (a
    // name with a ".." part is refused). True when every listed (distinct) name was extracted; what
    // was extracted stays in `out`.
    bool ExtractEntries(const std::vector<std::string>& entryNames, Extraction& out);

private:
    // Where an extracted entry is written in its extraction's folder: under its file name part,
    // under its stored folders, or under a number of its own (entries extracted together whose
    // file names may be alike; no folder to make and remove for each).
    enum class EntryPlace { FileName, StoredFolders, Numbered };
    bool Extract(const std::vector<std::string>& names, EntryPlace place, Extraction& out,
                 size_t& extracted, size_t& matches);
    bool ExtractOne(ArchiveFormat& reader, const FormatEntry& e, EntryPlace place, Extraction& out,
                    const std::string& listedName);

    // How many entries (folders aside) bear this name, cut as the records cut it; the names
    // are counted in one pass over the headers, the first time one is asked for.
    size_t NameCount(const std::string& entryName);

    std::string path_;
    EntryCallback onEntry_;
    std::unordered_map<std::string, size_t> nameCounts_;
    bool namesCounted_ = false;
    // During a listing: its reader and the entry it stands at, and whether that entry's data
    // was taken.
    ArchiveFormat* listing_ = nullptr;
    const FormatEntry* listed_ = nullptr;
    bool listedTaken_ = false;
    std::unique_ptr<ArchiveFormat> reader_; // open from creation until the first listing
    bool isArchive_ = false;
    bool stopped_ = false;
};

} // namespace skr

#include "archives/ArchiveReader.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/TextSlots.h"
#include "settings/SearchContext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace skr {

namespace {

std::string CutEntryName(std::string_view name) {
    return std::string(name.substr(0, Utf8CutLength(name, kMaxEntryName)));
}

// The parts of a stored name that may be written below the extraction folder: empty parts
// and "." dropped (so "/etc/x" becomes "etc/x"); nothing at all when a part is ".." or too
// long for a file name.
std::vector<std::string> SafeParts(std::string_view name) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string_view::npos) j = name.size();
        std::string_view p = name.substr(i, j - i);
        if (p == "..") return {};
        if (p.size() > NAME_MAX) return {};
        if (!p.empty() && p != ".") parts.emplace_back(p);
        i = j + 1;
    }
    return parts;
}

// The one name a single entry is extracted under: the file name part of its stored name, as
// the list shows it; empty when that is no name of a file. The stored folders
// (with any ".." in them) play no part, so nothing is written outside the extraction folder.
std::string SingleEntryName(std::string_view name) {
    std::string_view p = EntryFileName(name);
    if (p.empty() || p == "." || p == ".." || p.size() > NAME_MAX) return {};
    return std::string(p);
}

int64_t FreeSpaceOfFd(int fd) {
    struct statvfs sv;
    if (fstatvfs(fd, &sv) != 0) return -1;
    return static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
}

// A folder that is really a folder of ours (not a link, not someone else's).
bool IsOwnFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

std::mutex gRefusedMutex;
RefusedExpansions gRefused;

void NoteRefused(const std::string& archive, const std::string& entry) {
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    ++gRefused.Count;
    gRefused.Last = archive + "*(" + entry + ")";
}

// The most one entry of the archive may expand to: the tuning's bound, and beyond the floor
// no more than its ratio to the archive file's size (which is at least the entry's stored
// size, so the ratio is never stricter than the entry's own).
uint64_t ExpansionBound(const std::string& archive) {
    const EngineTuning& t = Tuning();
    uint64_t bound = static_cast<uint64_t>(t.MaxEntryBytes);
    struct stat st;
    if (stat(archive.c_str(), &st) == 0 && st.st_size > 0) {
        uint64_t byRatio =
            static_cast<uint64_t>(st.st_size) * static_cast<uint64_t>(t.MaxExpansionRatio);
        bound = std::min(bound, std::max(byRatio, static_cast<uint64_t>(t.ExpansionFloor)));
    }
    return bound;
}

} // namespace

RefusedExpansions RefusedEntries() {
    std::lock_guard<std::mutex> lock(gRefusedMutex);
    return gRefused;
}

ArchiveEntryRecord ToEntryRec(const ArchiveEntry& e) {
    ArchiveEntryRecord r = ZeroRecord<ArchiveEntryRecord>();
    SetShortString(r.Name, sizeof r.Name, e.Name);
    r.Size = e.Size;
    r.Modified = e.Modified;
    r.Attributes = e.Attributes;
    return r;
}

ArchiveEntry FromEntryRec(const ArchiveEntryRecord& r) {
    ArchiveEntry e;
    e.Name = GetShortString(r.Name, sizeof r.Name);
    e.Size = r.Size;
    e.Modified = r.Modified;
    e.Attributes = r.Attributes;
    return e;
}

std::string_view EntryFileName(std::string_view entryName) {
    auto slash = entryName.find_last_of("/\\");
    return slash == std::string_view::npos ? entryName : entryName.substr(slash + 1);
}

// ---- Extraction ----

Extraction::~Extraction() {
    Remove();
}

bool Extraction::Begin() {
    if (dirFd_ >= 0) return true;
    std::string arch = WorkFolder() + "arch/";
    std::string tmpl;
    // Twice: another copy of the program may remove "arch/" when it finds it empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mkdir(arch.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (!IsOwnFolder(arch)) return false;
        tmpl = arch + "SKRXXXXXX";
        if (mkdtemp(tmpl.data())) break;
        if (errno != ENOENT || attempt == 1) return false;
    }
    dirFd_ = open(tmpl.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd_ < 0) {
        rmdir(tmpl.c_str());
        return false;
    }
    folder_ = tmpl + "/";
    return true;
}

std::string Extraction::PathOf(std::string_view entryName) const {
    for (const auto& [name, path] : entries_)
        if (name == entryName) return path;
    return std::string();
}

int32_t Extraction::ModeOf(const std::string& entryName) const {
    auto it = modes_.find(entryName);
    return it == modes_.end() ? -1 : it->second;
}

void Extraction::Forget(size_t fromFile, size_t fromEntry) {
    for (size_t i = files_.size(); i > fromFile; --i) unlinkat(dirFd_, files_[i - 1].c_str(), 0);
    files_.resize(fromFile);
    entries_.resize(fromEntry);
}

bool Extraction::RefusedAsTooLarge(std::string_view entryName) const {
    return std::find(tooLarge_.begin(), tooLarge_.end(), entryName) != tooLarge_.end();
}

void Extraction::Clear() {
    tooLarge_.clear();
    if (dirFd_ < 0) return;
    Forget(0, 0);
    // Folders last, deepest first; one that holds something else stays.
    for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
        unlinkat(dirFd_, it->c_str(), AT_REMOVEDIR);
    folders_.clear();
}

void Extraction::Remove() {
    if (dirFd_ < 0) return;
    Clear();
    close(dirFd_);
    dirFd_ = -1;
    rmdir(folder_.c_str());
    folder_.clear();
}

// ---- ArchiveReader ----

ArchiveReader::ArchiveReader(const std::string& path, EntryCallback onEntry)
    : path_(path), onEntry_(std::move(onEntry)) {
    reader_ = OpenArchiveReader(path_);
    isArchive_ = reader_ != nullptr;
}

ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::OpensAsArchive(const std::string& path) {
    return OpenArchiveReader(path) != nullptr;
}

std::string_view ArchiveReader::ExtensionOf(std::string_view name) {
    name = EntryFileName(name);
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

ArchiveKind ArchiveReader::ArchiveType(std::string_view ext) {
    static const char* const kZipBased[] = {".ZIP", ".SXW",  ".DOCX", ".WAR", ".JAR",
                                            ".XPI", ".MMAP", ".U3I",  ".DGN", ".WMD"};
    static const std::pair<const char*, ArchiveKind> kTypes[] = {
        {".ZIP", kArchiveZip}, {".CAB", kArchiveCab}, {".ARJ", kArchiveArj}, {".LZH", kArchiveLzh},
        {".RAR", kArchiveRar}, {".TAR", kArchiveTar}, {".7Z", kArchive7z}};
    // Compared without regard to ASCII case and without copies: this runs for every entry.
    auto same = [ext](const char* upper) {
        size_t i = 0;
        for (; upper[i] != 0; ++i) {
            if (i >= ext.size()) return false;
            char c = ext[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != upper[i]) return false;
        }
        return i == ext.size();
    };
    if (ext.size() < 3 || ext.size() > 5) return kNotAnArchive;
    for (const char* z : kZipBased)
        if (same(z)) return kArchiveZip;
    for (const auto& [typeExt, type] : kTypes)
        if (same(typeExt)) return type;
    return kNotAnArchive;
}

ArchiveFunction ArchiveReader::ArchiveColumn(ListKind kind) {
    switch (kind) {
    case ListKind::Files:
        return kArchiveFileSearch;
    case ListKind::Duplicates:
        return kArchiveDuplicates;
    case ListKind::Text:
        return kArchiveTextSearch;
    // One side of a duplicates-by-set walk, and the search itself.
    case ListKind::DuplicateSetSide:
    case ListKind::DuplicateSet:
        return kArchiveDuplicates; // duplicates by set: duplicates, so the "Duplicate Files" column
    case ListKind::LargestFiles:
        return kArchiveFileSearch; // the disks page says the "Search Files" column applies
    default:
        return kNoArchiveFunction;
    }
}

bool ArchiveReader::IsArchiveExtension(const OptionsRecord& options, ListKind kind,
                                       std::string_view ext) {
    ArchiveKind type = ArchiveType(ext);
    ArchiveFunction column = ArchiveColumn(kind);
    return type != kNotAnArchive && column != kNoArchiveFunction &&
           ArchiveMatrixOn(options, column, type);
}

bool ArchiveReader::ListEntries() {
    stopped_ = false;
    std::unique_ptr<ArchiveFormat> reader = std::move(reader_);
    if (!reader && isArchive_) reader = OpenArchiveReader(path_);
    if (!reader) return false;
    FormatEntry e;
    // While the callback runs, the reader stands at its entry: ExtractEntry of that entry
    // takes its data from there instead of reading the archive again.
    struct Listing {
        ArchiveReader& self;
        Listing(ArchiveReader& r, ArchiveFormat& reader, const FormatEntry& e) : self(r) {
            self.listing_ = &reader;
            self.listed_ = &e;
        }
        ~Listing() { self.listing_ = nullptr, self.listed_ = nullptr; }
    } listing(*this, *reader, e);
    for (;;) {
        switch (reader->NextEntry(e)) {
        case ArchiveFormat::Next::End:
            return true;
        case ArchiveFormat::Next::Error:
            return false;
        case ArchiveFormat::Next::Entry:
            break;
        }
        if (!onEntry_) continue;
        listedTaken_ = false;
        ArchiveEntry entry;
        entry.Name = CutEntryName(e.Name);
        entry.Size = e.Size;
        entry.Modified = e.Modified;
        entry.Attributes = e.Attributes;
        bool cont = true;
        onEntry_(entry, cont);
        if (!cont) {
            stopped_ = true;
            return true;
        }
    }
}

size_t ArchiveReader::NameCount(const std::string& entryName) {
    if (!namesCounted_) {
        namesCounted_ = true;
        // One pass over the headers alone; a damaged archive counts the names before the
        // damage, as a pass that extracts would see them.
        if (std::unique_ptr<ArchiveFormat> reader = OpenArchiveReader(path_)) {
            FormatEntry e;
            while (reader->NextEntry(e) == ArchiveFormat::Next::Entry)
                if (e.Type != EntryType::Folder) ++nameCounts_[CutEntryName(e.Name)];
        }
    }
    auto it = nameCounts_.find(entryName);
    return it == nameCounts_.end() ? 0 : it->second;
}

bool ArchiveReader::Extract(const std::vector<std::string>& names, EntryPlace place,
                            Extraction& out, size_t& extracted, size_t& matches) {
    extracted = matches = 0;
    if (!isArchive_) return false;
    std::unique_ptr<ArchiveFormat> reader = OpenArchiveReader(path_);
    if (!reader || !out.Begin()) return false;
    const std::set<std::string> wanted(names.begin(), names.end());
    std::set<std::string> done;
    FormatEntry e;
    while (reader->NextEntry(e) == ArchiveFormat::Next::Entry) {
        if (e.Type == EntryType::Folder) continue;
        auto it = wanted.find(e.Name);
        if (it == wanted.end() && e.Name.size() > kMaxEntryName)
            it = wanted.find(CutEntryName(e.Name));
        if (it == wanted.end()) continue;
        ++matches;
        if (done.count(*it)) continue; // the first entry of a name is the one extracted
        if (ExtractOne(*reader, e, place, out, *it)) {
            done.insert(*it);
            ++extracted;
        }
        // A list ends when every name is out; a single entry reads on to see that its name is
        // the only one of its kind.
        if (place != EntryPlace::FileName && done.size() == wanted.size()) break;
    }
    return true;
}

bool ArchiveReader::ExtractOne(ArchiveFormat& reader, const FormatEntry& e, EntryPlace place,
                               Extraction& out, const std::string& listedName) {
    // Only plain files whose data can be read, under a name that stays inside the folder.
    if (e.Type != EntryType::File || e.Encrypted || !e.Readable) return false;
    // With its folders only a name that stays inside them; alone, its file name part (or, when
    // several are extracted together, a number of its own in its place).
    std::vector<std::string> parts;
    if (place == EntryPlace::StoredFolders) {
        parts = SafeParts(e.Name);
    } else if (std::string single = SingleEntryName(e.Name); !single.empty()) {
        parts.push_back(place == EntryPlace::Numbered ? std::to_string(out.entries_.size())
                                                      : std::move(single));
    }
    if (parts.empty()) return false;
    int64_t free = FreeSpaceOfFd(out.dirFd_);
    if (free >= 0 && e.Size > free) return false; // refused before anything is written
    // A decompression bomb is refused: before anything is written when its stated size says
    // so, else once it has expanded that far.
    const uint64_t bound = ExpansionBound(path_);
    if (e.Size > 0 && static_cast<uint64_t>(e.Size) > bound) {
        NoteRefused(path_, e.Name);
        out.tooLarge_.push_back(listedName);
        return false;
    }

    // The folders of the stored name, made here and never entered through a link.
    int parent = out.dirFd_;
    std::string rel;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        rel += parts[i];
        if (mkdirat(parent, parts[i].c_str(), 0700) == 0) out.folders_.push_back(rel);
        int fd = openat(parent, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (parent != out.dirFd_) close(parent);
        if (fd < 0) return false;
        parent = fd;
        rel += '/';
    }
    rel += parts.back();
    // A single entry replaces a file that an earlier extraction into this folder wrote under
    // the same name (and only such a file), but only once it is out whole and its name proved
    // unique: until then it is written under a name of its own (see ExtractEntry). Entries of
    // one list never replace each other.
    std::string fileName = parts.back();
    const bool replace = place == EntryPlace::FileName &&
                         std::find(out.files_.begin(), out.files_.end(), rel) != out.files_.end();
    int fd = -1;
    for (int i = 0; i < 100; ++i) {
        if (replace) fileName = ".SKRnew" + std::to_string(i);
        fd = openat(parent, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd >= 0 || !replace || errno != EEXIST) break;
    }
    if (parent != out.dirFd_) close(parent);
    if (fd < 0) return false; // another entry of the list already took this name
    if (replace) {
        out.replaceFrom_ = fileName; // single entries lie in the folder itself
        out.replaceTo_ = rel;
        rel = fileName;
    }
    size_t fileMark = out.files_.size();
    out.files_.push_back(rel);

    uint64_t written = 0;
    const uint64_t limit = free >= 0 ? static_cast<uint64_t>(free) : UINT64_MAX;
    bool tooLarge = false;
    bool ok = reader.ReadData([&](const uint8_t* d, size_t n) {
        written += n;
        if (written > limit) return false; // larger than the free space after all
        if (written > bound) return tooLarge = true, false;
        if (e.SizeKnown && written > static_cast<uint64_t>(e.Size)) return false;
        return WriteFull(fd, d, n);
    });
    if (ok) {
        const time_t mtime = static_cast<time_t>(DateTimeToUnix(e.Modified));
        struct timespec ts[2] = {{mtime, 0}, {mtime, 0}};
        futimens(fd, ts);
    }
    if (close(fd) != 0) ok = false;
    if (tooLarge) {
        NoteRefused(path_, e.Name);
        out.tooLarge_.push_back(listedName);
    }
    if (!ok) {
        out.Forget(fileMark, out.entries_.size());
        return false;
    }
    out.entries_.emplace_back(listedName, out.folder_ + (replace ? out.replaceTo_ : rel));
    out.modes_[listedName] = e.Mode;
    return true;
}

bool ArchiveReader::ExtractEntry(const std::string& entryName, Extraction& out) {
    size_t fileMark = out.files_.size(), entryMark = out.entries_.size();
    size_t extracted = 0, matches = 0;
    out.replaceFrom_.clear();
    bool ok = true;
    if (listing_ && !listedTaken_ && listed_->Type != EntryType::Folder &&
        CutEntryName(listed_->Name) == entryName) {
        // The entry the listing stands at: its data is read once, from there.
        listedTaken_ = true;
        matches = NameCount(entryName);
        if (matches == 1 && out.Begin() &&
            ExtractOne(*listing_, *listed_, EntryPlace::FileName, out, entryName))
            extracted = 1;
    } else {
        ok = Extract({entryName}, EntryPlace::FileName, out, extracted, matches);
    }
    if (ok && extracted == 1 && matches == 1) {
        if (out.replaceFrom_.empty()) return true;
        // Now the earlier file of that name gives way.
        const std::string to = out.replaceTo_;
        if (renameat(out.dirFd_, out.replaceFrom_.c_str(), out.dirFd_, to.c_str()) == 0) {
            out.files_.erase(std::find(out.files_.begin(), out.files_.end(), to));
            out.files_.back() = to;
            const std::string path = out.folder_ + to;
            auto last = out.entries_.back();
            std::erase_if(out.entries_, [&](const auto& f) { return f.second == path; });
            out.entries_.push_back(last);
            out.replaceFrom_.clear();
            return true;
        }
    }
    // Not extracted, or the name is not unique in the archive: nothing of it stays, and an
    // earlier file of the same name stays as it was.
    if (out.dirFd_ >= 0) out.Forget(fileMark, entryMark);
    out.replaceFrom_.clear();
    return false;
}

bool ArchiveReader::ExtractEntries(const std::vector<std::string>& entryNames, Extraction& out) {
    std::vector<std::string> names(entryNames);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    size_t extracted = 0, matches = 0;
    bool ok = Extract(names, EntryPlace::StoredFolders, out, extracted, matches);
    return ok && extracted == names.size();
}

size_t ArchiveReader::ExtractUniqueEntries(const std::vector<std::string>& entryNames,
                                           Extraction& out) {
    std::vector<std::string> names;
    for (const auto& n : entryNames)
        if (NameCount(n) == 1) names.push_back(n);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    size_t extracted = 0, matches = 0;
    if (names.empty() || !Extract(names, EntryPlace::Numbered, out, extracted, matches)) return 0;
    return extracted;
}

} // namespace skr

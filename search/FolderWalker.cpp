#include "search/FolderWalker.h"

#include "archives/ArchiveReader.h"
#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/MountTable.h"
#include "base/TextSlots.h"
#include "search/FolderReader.h"
#include "settings/SearchContext.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace skr {

namespace {
// Devices of the pseudo file systems mounted now; read once per process.
const std::set<dev_t>& PseudoDevices() {
    static const std::set<dev_t> devs = [] {
        std::set<dev_t> d;
        for (const auto& m : ReadMountTable())
            if (IsPseudoFileSystem(m.FsType)) d.insert(makedev(m.Major, m.Minor));
        return d;
    }();
    return devs;
}
} // namespace

uint32_t AttributesOf(mode_t mode, const std::string& name) {
    uint32_t a = 0;
    if (S_ISDIR(mode))
        a |= kAttrFolder;
    else if (S_ISREG(mode))
        a |= kAttrArchive;
    else
        a |= kAttrSystem; // links, devices, FIFOs, sockets
    if (!(mode & S_IWUSR)) a |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') a |= kAttrHidden;
    return a;
}

FolderWalker::FolderWalker(ListKind kind, const OptionsRecord& options, const ExtendedCriteria* ext,
                           const SimpleCriteria* simple, bool simplePage, bool singleMode,
                           const WalkListSet& walkLists)
    : kind_(kind), options_(options), ext_(ext), simple_(simple), simplePage_(simplePage),
      singleMode_(singleMode) {
    if (simple_) simpleMask_ = WildcardMask(GetZ(simple_->Mask));
    if (ext_) {
        for (const auto& m : SlotList(ext_->Masks)) masks_.emplace_back(m);
        for (const auto& m : SlotList(ext_->ExclMasks)) exclMasks_.emplace_back(m);
        asksForEmpty_ = AsksForEmptyFiles(ext_->Size);
        attrTest_ = ext_->AttrReadOnly || ext_->AttrSystem || ext_->AttrHidden || ext_->AttrArchive;
        if (ext_->AttrReadOnly) attrWanted_ |= kAttrReadOnly;
        if (ext_->AttrSystem) attrWanted_ |= kAttrSystem;
        if (ext_->AttrHidden) attrWanted_ |= kAttrHidden;
        if (ext_->AttrArchive) attrWanted_ |= kAttrArchive;
    }
    const TextSearchBlock* text =
        simplePage_ ? (simple_ ? &simple_->Text : nullptr) : (ext_ ? &ext_->Text : nullptr);
    textExclusion_ = kind_ == ListKind::Text && !(text && text->Hex);
    if (textExclusion_)
        for (const auto& m : SlotList(options_.TextExclMasks)) textExclMasks_.emplace_back(m);
    // Every slot of the excluded walk list is tried, empty ones match nothing.
    for (int i = 0; i < kSlots; ++i)
        if (!walkLists.Excluded.Folders[i].empty())
            excluded_.push_back({WithTrailingSlash(walkLists.Excluded.Folders[i]),
                                 walkLists.Excluded.Subdir[i] != 0});
    for (int i = 0; i < kSlots; ++i) {
        std::string f = GetZ(options_.ExclFolders[i]);
        if (f.empty()) break;
        if (options_.ExclActive[i])
            excluded_.push_back({WithTrailingSlash(f), options_.ExclSubdir[i] != 0});
    }
    // Only the text search's own filter: the simple page's mask, or masks without size, date
    // and attribute tests.
    auto active = [](uint8_t type) { return type == kCriterionSingle || type == kCriterionRange; };
    statusLaterAllowed_ =
        kind_ == ListKind::Text &&
        (simplePage_ ? simple_ != nullptr
                     : ext_ && !attrTest_ && !active(ext_->Size.Type) && !active(ext_->Date.Type));
    pseudoDevices_ = PseudoDevices();
    ResetCounters();
}

void FolderWalker::SetCallbacks(FolderFn onFolder, FileFn onFile, FilterFn onFilter,
                                FoundFn onFound) {
    if (onFolder) onFolder_ = std::move(onFolder);
    if (onFile) onFile_ = std::move(onFile);
    if (onFilter) onFilter_ = std::move(onFilter);
    if (onFound) onFound_ = std::move(onFound);
}

void FolderWalker::ResetCounters() {
    Counters.Reset();
}

bool FolderWalker::IsFolderExcluded(const std::string& folder) const {
    if (excluded_.empty()) return false;
    std::string slashed;
    const std::string& f =
        !folder.empty() && folder.back() == '/' ? folder : (slashed = WithTrailingSlash(folder));
    for (const auto& e : excluded_)
        if (e.folder == f || (e.subdir && IsInsideFolder(e.folder, f))) return true;
    return false;
}

bool FolderWalker::TextExcluded(const std::string& name) const {
    if (!textExclusion_) return false;
    for (const auto& m : textExclMasks_)
        if (m.Match(name)) return true;
    return false;
}

bool FolderWalker::MayBeArchive(std::string_view name) const {
    std::string_view ext = ArchiveReader::ExtensionOf(name);
    if (ArchiveReader::IsArchiveExtension(options_, kind_, ext)) return true;
    return ext.size() == 4 && (ext[1] | 0x20) == 'e' && (ext[2] | 0x20) == 'x' &&
           (ext[3] | 0x20) == 'e';
}

void FolderWalker::ListArchive(const std::string& F, const WalkEntry& rec) {
    // Only plain files: folders, links and devices are never opened.
    if (rec.Attributes & (kAttrFolder | kAttrSystem)) return;
    if (!MayBeArchive(rec.Name)) return;
    ArchiveReader* self = nullptr;
    ArchiveReader archive(F + rec.Name, [&](const ArchiveEntry& entry, bool& cont) {
        OnArchiveEntry(F, rec, *self, entry, cont);
    });
    self = &archive;
    if (archive.IsArchive()) archive.ListEntries(); // a damaged archive gives what it can
}

void FolderWalker::OnArchiveEntry(const std::string& F, const WalkEntry& archiveRec,
                                  ArchiveReader& archive, const ArchiveEntry& entry, bool& cont) {
    if (Stopped()) {
        cont = false;
        return;
    }
    cont = true;
    // The entry is matched by its own file name, size, date and attributes.
    WalkEntry w;
    w.Name.assign(EntryFileName(entry.Name));
    w.Size = entry.Size;
    w.Modified = entry.Modified;
    w.Attributes = entry.Attributes;
    if ((w.Attributes & kAttrFolder) || w.Name.empty()) return;
    if (!onFilter_ || !onFilter_(w)) return;
    if (singleMode_ && progress_) progress_(Counters.Found, Counters.Folders, false);
    // Found as the archive file's own record carrying the entry.
    WalkEntry found = archiveRec;
    found.InArchive = true;
    found.Entry = ToEntryRec(entry);
    if (onFound_) onFound_(F, found, &archive);
}

bool FolderWalker::PassedOver(const std::string& name, bool folder, uint32_t attrs, int64_t size,
                              bool& textExcluded) const {
    if (folder && !options_.SearchFolderNames) return true;
    if (options_.ExcludeHidden && (attrs & kAttrHidden) &&
        (simplePage_ || !ext_ || !ext_->AttrHidden))
        return true;
    if (options_.ExcludeSystem && (attrs & kAttrSystem) &&
        (simplePage_ || !ext_ || !ext_->AttrSystem))
        return true;
    if (options_.IgnoreZeroLength && !folder && size == 0 && (simplePage_ || !asksForEmpty_))
        return true;
    textExcluded = TextExcluded(name);
    // An archive that a mask such as "*.ZIP" names is still opened, so that its entries are
    // searched; the archive file itself stays out of the text search.
    return textExcluded &&
           !(options_.SearchArchives &&
             ArchiveReader::IsArchiveExtension(options_, kind_, ArchiveReader::ExtensionOf(name)));
}

bool FolderWalker::IncludedName(std::string_view name) const {
    if (nameRegexes_ && nameRegexes_->MatchesAny(name)) return true;
    if (simplePage_) return simpleMask_.Match(name);
    for (const auto& m : masks_)
        if (m.Match(name)) return true;
    return false;
}

bool FolderWalker::NameMayMatch(std::string_view name) const {
    if (simplePage_) return IncludedName(name);
    if (!ext_) return false;
    if (!IncludedName(name)) return false;
    for (const auto& m : exclMasks_)
        if (m.Match(name)) return false;
    return true;
}

bool FolderWalker::SimpleFilter(const WalkEntry& rec) const {
    if (Stopped()) return false;
    return IncludedName(rec.Name);
}

bool FolderWalker::ExtendedFilter(const WalkEntry& rec) const {
    if (Stopped() || !ext_) return false;
    if (!IncludedName(rec.Name)) return false;
    for (const auto& m : exclMasks_)
        if (m.Match(rec.Name)) return false;
    if (attrTest_ && !(rec.Attributes & attrWanted_)) return false;
    if (!DateTest(ext_->Date, rec.Modified)) return false;
    if (!SizeTest(ext_->Size, rec.Size)) return false;
    return true;
}

EntryNeed FolderWalker::NeedsStatus(std::string_view name, uint8_t type) const {
    if (!namePrefilter_ || type == DT_UNKNOWN) return EntryNeed::kStatus;
    bool folder = type == DT_DIR;
    if (folder && !options_.SearchFolderNames) return EntryNeed::kNothing;
    // A file that may be an archive is read whatever its name: its entries may match.
    if (!folder && options_.SearchArchives && MayBeArchive(name)) return EntryNeed::kStatus;
    if (!NameMayMatch(name)) return EntryNeed::kNothing;
    return statusLater_ && type == DT_REG ? EntryNeed::kLater : EntryNeed::kStatus;
}

FolderPrefetcher::WalkFns FolderWalker::ReadAheadFns() {
    FolderPrefetcher::WalkFns fns;
    fns.needsStatus = [this](std::string_view n, uint8_t t) { return NeedsStatus(n, t); };
    fns.isExcluded = [this](const std::string& p) { return IsFolderExcluded(p); };
    // Files the walk will try as archives are tried on the helpers first: most files with an
    // archive's extension in a large tree are none, and the walk then need not open them.
    if (options_.SearchArchives)
        fns.probe = [this](const std::string& folder, std::string_view name, uint32_t mode) {
            if (!S_ISREG(mode) || !MayBeArchive(name)) return kNotProbed;
            std::string path = folder;
            path.append(name);
            return ArchiveReader::OpensAsArchive(path) ? kProbeOpens : kProbeDoesNot;
        };
    return fns;
}

std::unique_ptr<FolderPrefetcher> FolderWalker::MakeReadAheadPool() {
    int threads = Tuning().ReadAheadThreads;
    if (threads < 0) threads = FolderPrefetcher::DefaultThreads();
    if (threads <= 0) return nullptr;
    return std::make_unique<FolderPrefetcher>(PseudoDevices(), threads);
}

namespace {
// The walk folders that are read ahead: those walked with their subfolders.
std::vector<std::string> ReadAheadRoots(const std::vector<std::pair<std::string, bool>>& folders) {
    std::vector<std::string> roots;
    for (const auto& [folder, subfolders] : folders)
        if (subfolders) roots.push_back(WithTrailingSlash(folder));
    return roots;
}
} // namespace

void FolderWalker::ShareReadAhead(FolderPrefetcher& pool,
                                  const std::vector<std::pair<std::string, bool>>& folders) {
    sharedWalk_ = pool.AddWalk(ReadAheadFns(), ReadAheadRoots(folders));
    sharedPool_ = &pool;
}

void FolderWalker::LeaveReadAhead() {
    if (sharedPool_) sharedPool_->EndWalk(sharedWalk_);
    sharedPool_ = nullptr;
}

void FolderWalker::WalkAll(const std::vector<std::pair<std::string, bool>>& folders) {
    std::vector<std::string> roots = ReadAheadRoots(folders);
    std::unique_ptr<FolderPrefetcher> own; // without a shared pool: one for this walk
    FolderPrefetcher* pool = sharedPool_;
    size_t walk = sharedWalk_;
    if (!pool && !roots.empty() && (own = MakeReadAheadPool())) {
        pool = own.get();
        walk = own->AddWalk(ReadAheadFns(), roots);
    }
    if (pool) pool->StartWalk(walk);
    size_t k = 0;
    for (const auto& [folder, subfolders] : folders) {
        if (Stopped()) break;
        std::string f = WithTrailingSlash(folder);
        FolderPrefetcher::NodePtr node;
        if (subfolders && pool) {
            node = pool->Root(walk, k++);
            if (node && node->path != f) node = nullptr; // not the list given to the pool
        }
        prefetch_ = node ? pool : nullptr;
        DirHandle root{nullptr, f.c_str()};
        WalkAt(root, f, subfolders, node.get());
        if (node) pool->Retire(std::move(node));
        prefetch_ = nullptr;
    }
    if (pool) pool->EndWalk(walk);
}

void FolderWalker::Walk(const std::string& folder, bool subfolders) {
    std::string f = WithTrailingSlash(folder);
    std::unique_ptr<FolderPrefetcher> prefetch;
    if (subfolders) prefetch = MakeReadAheadPool();
    FolderPrefetcher::NodePtr rootNode;
    if (prefetch) {
        size_t walk = prefetch->AddWalk(ReadAheadFns(), {});
        prefetch->StartWalk(walk);
        rootNode = prefetch->OwnRoot(walk, f);
    }
    prefetch_ = prefetch.get();
    DirHandle root{nullptr, f.c_str()};
    WalkAt(root, f, subfolders, rootNode.get());
    prefetch_ = nullptr;
}

int FolderWalker::DirHandle::Get() {
    if (tried) return fd;
    tried = true;
    // A walk root may be a link to a folder; folders met on the way are opened relative to
    // their parent without following links, so that no link can lead the walk elsewhere.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    if (!parent) {
        fd = open(name, flags);
    } else {
        int pfd = parent->Get();
        if (pfd >= 0) fd = openat(pfd, name, flags | O_NOFOLLOW);
    }
    return fd;
}

FolderWalker::DirHandle::~DirHandle() {
    if (fd >= 0) close(fd);
}

void FolderWalker::WalkAt(DirHandle& dir, const std::string& F, bool S,
                          FolderPrefetcher::Node* node) {
    // A listing read by a helper stays with its node; one the walk reads itself is its own.
    const FolderListing* L = node ? prefetch_->Take(*node) : nullptr;
    std::unique_ptr<FolderListing> own;
    if (!L) {
        own = std::make_unique<FolderListing>();
        int fd = dir.Get();
        if (fd >= 0 && !OnDevice(fd, pseudoDevices_))
            ReadListing(fd, *own,
                        [this](std::string_view n, uint8_t t) { return NeedsStatus(n, t); });
        if (node && S) prefetch_->MakeChildren(*node, *own);
        L = own.get();
    }
    const auto& entries = L->items;

    bool excluded = false;
    if (!entries.empty()) {
        if (Stopped()) return;
        excluded = IsFolderExcluded(F);
    }
    if (!excluded) {
        if (onFolder_) onFolder_(F);
        WalkEntry rec;
        for (const auto& e : entries) {
            if (Stopped()) return;
            if (singleMode_ && progress_) progress_(Counters.Found, Counters.Folders, false);
            // Entries whose status was not read are those that cannot be found (by their
            // listing type and name), or that vanished.
            if (!e.statted && !e.later) continue;
            rec.Name.assign(L->Name(e), e.nameLen);
            // A plain file by its listing, status unknown: no size to pass it over for.
            uint32_t attrs = AttributesOf(e.later ? S_IFREG | S_IWUSR : e.mode, rec.Name);
            int64_t size = e.folder || e.later ? 0 : e.size;
            bool textExcluded = false;
            if (PassedOver(rec.Name, e.folder, attrs, e.later ? -1 : size, textExcluded)) continue;
            if (onFile_) onFile_(F, rec.Name);
            rec.Size = size;
            rec.Attributes = attrs;
            rec.InArchive = false;
            rec.StatusLater = e.later;
            rec.Modified = e.later ? 0 : FileTimeToDateTime(e.mtimeSec, e.mtimeNsec);
            if (options_.SearchArchives && e.probe != kProbeDoesNot) {
                ListArchive(F, rec);
                if (Stopped()) return;
            }
            if (!textExcluded && onFilter_ && onFilter_(rec) && onFound_) onFound_(F, rec, nullptr);
            if (Stopped()) return;
        }
    }

    if (S) {
        size_t next = 0; // the next child node read ahead, in listing order
        std::string P;
        for (uint32_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (Stopped()) break;
            if (singleMode_ && progress_) progress_(Counters.Found, Counters.Folders, true);
            if (!e.folder) continue;
            P.assign(F).append(L->Name(e), e.nameLen).push_back('/');
            if (!IsFolderExcluded(P)) {
                FolderPrefetcher::Node* child = nullptr;
                if (node && next < node->children.size() && node->children[next]->item == i)
                    child = node->children[next++].get();
                DirHandle sub{&dir, L->Name(e)};
                WalkAt(sub, P, S, child);
                if (child) prefetch_->Retire(std::move(node->children[next - 1]));
            }
            if (Stopped()) break;
        }
    }
}

void BuildFoundRecord(const std::string& folder, const WalkEntry& r, FoundRecord& out,
                      WholePaths* paths) {
    std::memset(&out, 0, sizeof out);
    out.Reserved486 = 1;
    out.Size = r.Size;
    out.Attributes = r.Attributes;
    out.Modified = r.Modified;
    out.InArchive = r.InArchive ? 1 : 0;
    if (r.InArchive) out.Entry = r.Entry;
    out.Kind = kRecFile;
    if (r.Attributes & kAttrFolder) out.Kind = kRecFolder;
    if (r.InArchive) {
        out.Kind = kRecArchived;
        out.Size = r.Entry.Size;
        out.Attributes = r.Entry.Attributes;
        out.Modified = r.Entry.Modified;
    }
    out.Group = -1;
    out.LineColour = 0;
    out.SignatureFlag = 0;
    out.EntrySlot = -1;
    // The slots take what fits, cut at a character boundary; Truncated is set when a text was
    // cut (file operations then need the whole texts, which `paths` keeps).
    const std::string wholeFolder = out.Kind == kRecFolder ? folder + r.Name + "/" : folder;
    const std::string_view name = out.Kind == kRecFolder ? std::string_view() : r.Name;
    if (paths)
        paths->SetTexts(out, wholeFolder, name);
    else
        WholePaths::WriteSlots(out, wholeFolder, name);
}

} // namespace skr

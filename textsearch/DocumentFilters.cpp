/*
 * Converts a document to plain text by handing a plug-in library a stream record of callbacks and
 * copying what it delivers into a newly created file. The path's extension picks a kind, and the
 * kind indexes the parallel tables of library names, extensions and loaded entry points.
 * ConvertToText loads the kind's library if needed, opens source and target, and lets RunFilter
 * pump the text; the library pulls the document's bytes back through the Cb functions. The library
 * table and its flags are guarded by one reader-writer lock: conversions share it, while loading
 * and unloading take it exclusively.
 */
#include "textsearch/DocumentFilters.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/PathAt.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"
#include "filters/FilterApi.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {

struct Library {
    void* handle = nullptr;
    SkrGetFilterExtensionsFn extensions = nullptr;
    SkrCreateFilteredStreamFn create = nullptr;
    SkrReadFilteredStreamFn read = nullptr;
    SkrCloseFilteredStreamFn close = nullptr;
    // A handle alone is not enough: a library that opened but lacks an entry point keeps its
    // handle here and still counts as absent.
    bool Usable() const { return handle && extensions && create && read && close; }
};

// A conversion holds this shared from the lookup to the last filter call, so no dlclose can unmap
// code that is still running.
std::shared_mutex gMutex;
Library gLibraries[kFilterKinds];
// Set once LoadFilters chose the libraries; until then each kind's library is loaded by the
// first conversion of its kind (gTried), so that a search loads only what its documents need.
bool gChosen = false;
// Set before the attempt and kept after a failure, so a missing library is not looked for again
// with each document. Only UnloadFilters resets it.
bool gTried[kFilterKinds] = {};

const char* const kLibraryNames[kFilterKinds] = {"seekraft-filter-pdf.so", "seekraft-filter-rtf.so",
                                                 "seekraft-filter-doc.so", "seekraft-filter-ppt.so",
                                                 "seekraft-filter-xls.so"};
const char* const kExtensions[kFilterKinds] = {".PDF", ".RTF", ".DOC", ".PPT", ".XLS"};

// Upper bound of the text a filter may deliver for one document; more means a broken filter.
constexpr uint64_t kMaxTextBytes = uint64_t(4) << 30;

// The caller must hold gMutex exclusively. Resetting each slot after dlclose drops the entry
// pointers, which would otherwise point into unmapped code.
void UnloadLocked() {
    for (Library& lib : gLibraries) {
        if (lib.handle) dlclose(lib.handle);
        lib = Library{};
    }
}

// The opened document behind a stream record.
struct Document {
    int fd = -1;
    std::u16string name;
};

// The context is the Document that RunFilter keeps on its stack, so it is valid only while
// RunFilter runs.
Document* DocumentOf(SkrFilterStream* s) {
    return s ? static_cast<Document*>(s->context) : nullptr;
}

int32_t CbGetSize(SkrFilterStream* s, uint32_t* low, uint32_t* high) {
    Document* d = DocumentOf(s);
    if (!d || !low || !high) return EINVAL;
    struct stat st;
    if (fstat(d->fd, &st) != 0) return errno;
    uint64_t size = static_cast<uint64_t>(st.st_size);
    *low = static_cast<uint32_t>(size);
    *high = static_cast<uint32_t>(size >> 32);
    return 0;
}

// The 64-bit offset travels as two signed halves, which are read here and overwritten with the new
// position. Both pass through uint32_t so that a negative low half does not sign-extend over the
// high one: high 1 and low -1 give 0x1FFFFFFFF, while -1 in both gives -1, one byte back when
// origin is 1.
int32_t CbSeek(SkrFilterStream* s, int32_t* low, int32_t* high, int32_t origin) {
    Document* d = DocumentOf(s);
    if (!d || !low || !high) return EINVAL;
    int64_t pos = static_cast<int64_t>((uint64_t(uint32_t(*high)) << 32) | uint32_t(*low));
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0) return EINVAL;
    off_t r = lseek(d->fd, static_cast<off_t>(pos), whence);
    if (r < 0) return errno;
    *low = static_cast<int32_t>(uint32_t(uint64_t(r)));
    *high = static_cast<int32_t>(uint32_t(uint64_t(r) >> 32));
    return 0;
}

// Keeps reading until count bytes are there, so a count below the request means the end of the
// document. On an error got stays 0, even if some bytes had already arrived.
int32_t CbRead(SkrFilterStream* s, void* buffer, int32_t count, int32_t* got) {
    Document* d = DocumentOf(s);
    if (!d || !got || (!buffer && count > 0)) return EINVAL;
    *got = 0;
    if (count <= 0) return 0;
    size_t done = 0;
    while (done < size_t(count)) {
        ssize_t n = read(d->fd, static_cast<char*>(buffer) + done, size_t(count) - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        done += size_t(n);
    }
    *got = static_cast<int32_t>(done);
    return 0;
}

// Lengths are in UTF-16 units. The result is the full length even when the copy is cut, and a
// terminator is added only if there is room: a 10-unit name with max 4 copies 4 units, adds no
// zero and returns 10.
int32_t CbGetName(SkrFilterStream* s, uint16_t* buffer, int32_t max) {
    Document* d = DocumentOf(s);
    if (!d) return 0;
    int32_t len = static_cast<int32_t>(std::min<size_t>(d->name.size(), INT32_MAX));
    if (buffer && max > 0) {
        int32_t n = std::min(len, max);
        std::memcpy(buffer, d->name.data(), size_t(n) * 2);
        if (n < max) buffer[n] = 0;
    }
    return len;
}

int32_t CbReserved(SkrFilterStream*) {
    return -2;
}

std::u16string Utf16Of(const std::string& utf8) {
    std::u16string r;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x10000) {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
            // whose low ten bits 0x200 give DE00.
            c -= 0x10000;
            r += static_cast<char16_t>(0xD800 + (c >> 10));
            r += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            r += static_cast<char16_t>(c);
        }
    }
    return r;
}

std::string FileNamePart(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The extension of a path's file name from its last "." on, upper-cased; empty without one.
std::string UpperExtension(const std::string& path) {
    std::string name = FileNamePart(path);
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return std::string();
    std::string ext = name.substr(dot);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return ext;
}

// Whether the filter's extension list names the extension (exactly, without its dot).
bool ListNames(const uint16_t* list, const std::string& ext) {
    // Rejects an empty extension and a lone ".", neither of which can name a type.
    if (!list || ext.size() < 2) return false;
    // The list is the filter's; stop at sane bounds should it not end.
    const uint16_t* p = list;
    for (int entry = 0; entry < 256; ++entry) {
        // The list holds zero-terminated entries one after another, closed by an empty one. For
        // "PDF", 0, 0 the first pass compares ".PDF", steps 4 units on, and the second finds
        // length 0 and stops. Units outside ASCII become a byte 1, so that narrowing cannot turn
        // them into a matching letter.
        std::string name = ".";
        int len = 0;
        for (; p[len] != 0 && len < 256; ++len)
            name += p[len] < 0x80 ? static_cast<char>(p[len]) : '\x01';
        if (len == 0 || len == 256) return false;
        if (name == ext) return true;
        p += len + 1;
    }
    return false;
}

// Opens a regular file for reading without following a link or blocking on a special file.
int OpenRegular(const std::string& path) {
    PathAt at(path);
    int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // The check is made on the open descriptor, not the path, so the file tested is the very one
    // that will be read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    // Non-blocking mode was only needed to keep the open from waiting on a FIFO; reads of the
    // document should be ordinary ones.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Makes the text file: a new, exclusive file named after the document.
int CreateTarget(const std::string& folder, const std::string& source, std::string& path) {
    std::string name = FileNamePart(source);
    auto dot = name.rfind('.');
    // Only the last extension goes: "report.final.doc" becomes "SKR", six random characters and
    // "-report.final.txt".
    if (dot != std::string::npos) name.resize(dot);
    // With the stem cut to 200 bytes the whole name takes at most 3 + 6 + 1 + 200 + 4 = 214 bytes,
    // within the usual 255-byte limit for a file name.
    name.resize(Utf8CutLength(name, 200));
    std::string suffix = "-" + name + ".txt";
    std::string tmpl = WithTrailingSlash(folder) + "SKRXXXXXX" + suffix;
    // mkstemps replaces the six X characters inside the string itself, and needs the suffix length
    // to find them ahead of the document's name.
    int fd = mkstemps(tmpl.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return -1;
    path = tmpl;
    return fd;
}

// Runs the filter from the opened source into the opened target.
bool RunFilter(const Library& lib, int sourceFd, const std::string& source, int targetFd) {
    Document doc;
    doc.fd = sourceFd;
    doc.name = Utf16Of(source);
    SkrFilterStream rec;
    std::memset(&rec, 0, sizeof rec);
    rec.size = sizeof rec;
    rec.context = &doc;
    rec.getSize = CbGetSize;
    rec.seek = CbSeek;
    rec.read = CbRead;
    rec.getName = CbGetName;
    rec.reserved = CbReserved;
    // If create fails there is no stream to end, so close is not called; after it succeeds, every
    // way out below calls close once.
    if (lib.create(&rec) != 0) return false;
    // Conversions can run at the same time under the shared lock, so each thread has its own
    // buffer.
    static thread_local char buffer[SKR_FILTER_READ_BUFFER];
    uint64_t total = 0;
    for (;;) {
        int32_t got = 0;
        // The count comes from the library, so it is checked against the buffer's size before it
        // is used as a length for writing.
        if (lib.read(&rec, buffer, SKR_FILTER_READ_BUFFER, &got) != 0 || got < 0 ||
            got > SKR_FILTER_READ_BUFFER) {
            lib.close(&rec);
            return false;
        }
        if (got == 0) break;
        total += uint64_t(got);
        // The total is tested before the write, so the target never grows past the limit.
        if (total > kMaxTextBytes || !WriteFull(targetFd, buffer, size_t(got))) {
            lib.close(&rec);
            return false;
        }
    }
    lib.close(&rec);
    return true;
}

} // namespace

std::string FilterFolder() {
    return ProgramFilesFolder(ProgramFiles::Libraries) + "filters/";
}

std::string FilterLibraryName(int kind) {
    return kind >= 0 && kind < kFilterKinds ? kLibraryNames[kind] : std::string();
}

int LoadFilters() {
    return LoadFilters(FilterFolder());
}

namespace {
// Loads the library of a kind from the folder; true when it has all four entry points.
bool LoadKindLocked(const std::string& folder, int k) {
    // An absolute path: dlopen then never searches the library path.
    std::string path = WithTrailingSlash(folder) + kLibraryNames[k];
    // A relative folder is refused, since it would be resolved against the current directory.
    if (path[0] != '/') return false;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a conversion;
    // RTLD_LOCAL keeps the entry points, named alike in all the libraries, out of the global
    // symbol scope.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    Library& lib = gLibraries[k];
    // Stored before the entry points are checked, so that UnloadLocked also closes an incomplete
    // library. The slot must be empty on entry, or its old handle would be lost.
    lib.handle = h;
    lib.extensions = reinterpret_cast<SkrGetFilterExtensionsFn>(dlsym(h, "GetFilterExtensions"));
    lib.create = reinterpret_cast<SkrCreateFilteredStreamFn>(dlsym(h, "CreateFilteredStream"));
    lib.read = reinterpret_cast<SkrReadFilteredStreamFn>(dlsym(h, "ReadFilteredStream"));
    lib.close = reinterpret_cast<SkrCloseFilteredStreamFn>(dlsym(h, "CloseFilteredStream"));
    return lib.Usable();
}
} // namespace

int LoadFilters(const std::string& folder) {
    std::unique_lock lock(gMutex);
    UnloadLocked();
    // Holds even if nothing gets loaded: from here on ConvertToText no longer loads from the
    // default folder by itself.
    gChosen = true;
    int loaded = 0;
    for (int k = 0; k < kFilterKinds; ++k)
        if (LoadKindLocked(folder, k)) ++loaded;
    return loaded;
}

void UnloadFilters() {
    std::unique_lock lock(gMutex);
    UnloadLocked();
    gChosen = false;
    for (bool& t : gTried) t = false;
}

bool FilterLoaded(int kind) {
    std::shared_lock lock(gMutex);
    return kind >= 0 && kind < kFilterKinds && gLibraries[kind].Usable();
}

int FilterKindOf(const std::string& path) {
    // Asked for every file a text search meets: the extension is compared in place.
    std::string_view name(path);
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    auto dot = name.rfind('.');
    // The dot and three characters must end the name: "a.docx" leaves 5 and is refused, while a
    // file called just ".pdf" passes.
    if (dot == std::string_view::npos || name.size() - dot != 4) return -1;
    char ext[4];
    for (int i = 0; i < 4; ++i) {
        char c = name[dot + static_cast<size_t>(i)];
        ext[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    }
    for (int k = 0; k < kFilterKinds; ++k)
        if (std::memcmp(ext, kExtensions[k], 4) == 0) return k;
    return -1;
}

std::string ConvertToText(int kind, const std::string& source, const std::string& targetFolder) {
    if (kind < 0 || kind >= kFilterKinds) return std::string();
    std::shared_lock lock(gMutex);
    if (!gChosen && !gTried[kind]) {
        // A shared lock cannot be upgraded to an exclusive one, so it is given up first; keeping
        // it would deadlock this thread on the next lock.
        lock.unlock();
        {
            std::unique_lock load(gMutex);
            // Asked again because another thread may have loaded this kind, or LoadFilters may
            // have run, while no lock was held.
            if (!gChosen && !gTried[kind]) {
                gTried[kind] = true;
                LoadKindLocked(FilterFolder(), kind);
            }
        }
        lock.lock();
    }
    // Also covers an UnloadFilters that slipped in between the two locks: the conversion then
    // simply yields no text.
    if (!gLibraries[kind].Usable()) return std::string();
    const Library& lib = gLibraries[kind];
    // The kind is the caller's choice, so the library's own list must confirm the extension before
    // any file is opened or created.
    if (!ListNames(lib.extensions(), UpperExtension(source))) return std::string();
    int in = OpenRegular(source);
    if (in < 0) return std::string();
    std::string target;
    int out = CreateTarget(targetFolder.empty() ? WorkFolder() : targetFolder, source, target);
    if (out < 0) {
        close(in);
        return std::string();
    }
    bool ok = RunFilter(lib, in, source, out);
    close(in);
    // Closing can report a write error that was delayed until now, so the text counts as complete
    // only if this succeeds too.
    if (close(out) != 0) ok = false;
    if (!ok) {
        ForceDeleteFile(target);
        return std::string();
    }
    return target;
}

} // namespace skr

/*
 * Picks the reader for an archive by trial, and holds helpers that turn raw entry names into
 * UTF-8, Unix modes into attribute bits, and a path into a descriptor of a plain file. The
 * functions keep no shared state and do not call one another, apart from the UTF-8 check that
 * decides whether a name needs converting. The caller owns the descriptor or reader it gets back.
 */
#include "archives/ArchiveFormat.h"

#include "archives/ArjArchive.h"
#include "archives/LibarchiveFormat.h"
#include "base/PathAt.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {

namespace {

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Counts the continuation bytes the lead byte calls for; 9 marks a byte that cannot start
        // a character. 0xC3 gives 1, so one more byte must follow.
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (n == 9 || (n == 1 && c < 0xC2) || i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

} // namespace

std::string EntryNameToUtf8(std::string_view raw) {
    if (IsValidUtf8(raw)) return std::string(raw);
    std::string out;
    iconv_t cd = iconv_open("UTF-8", "CP437");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        // A CP437 character takes at most three bytes in UTF-8, so four per input byte always
        // suffice; the unused tail is cut off below.
        out.resize(raw.size() * 4);
        char* in = const_cast<char*>(raw.data());
        size_t inLeft = raw.size();
        char* o = out.data();
        size_t outLeft = out.size();
        size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        iconv_close(cd);
        if (r != static_cast<size_t>(-1) && inLeft == 0) {
            out.resize(out.size() - outLeft);
            return out;
        }
    }
    // No converter: every byte that is not ASCII becomes "?".
    out.assign(raw);
    for (char& c : out)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    return out;
}

uint16_t AttributesFromMode(uint32_t mode, std::string_view name) {
    uint16_t a;
    switch (mode & S_IFMT) {
    case S_IFDIR:
        a = 0x10;
        break;
    case S_IFREG:
        a = 0x20;
        break;
    default:
        a = 0x04;
        break;
    }
    if ((mode & S_IWUSR) == 0) a |= 0x01;
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    // Trailing slashes are gone by now, so "docs/.git/" is judged by ".git" and counts as hidden.
    auto slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (!name.empty() && name[0] == '.') a |= 0x02;
    return a;
}

int OpenRegularFile(const std::string& path) {
    struct stat st;
    PathAt at(path);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // O_NONBLOCK keeps the open from hanging should a FIFO have taken the name since the check; it
    // is cleared again once the descriptor proves to be a plain file.
    int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    // The name may have been replaced between the two looks.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::unique_ptr<ArchiveFormat> OpenArchiveReader(const std::string& path) {
    std::unique_ptr<ArchiveFormat> r = std::make_unique<LibarchiveFormat>();
    if (r->Open(path)) return r;
    r = std::make_unique<ArjArchive>();
    // The reader is returned already opened, standing before its first entry.
    if (r->Open(path)) return r;
    return nullptr;
}

} // namespace skr

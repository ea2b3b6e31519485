#include "results/FileOps.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/NumberTexts.h"
#include "base/PathAt.h"
#include "base/PendingFile.h"
#include "base/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace skr {

namespace {

constexpr size_t kCopyBlock = 1 << 20;

// The root "/" stays as it is, and an empty path stays empty.
std::string WithoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Falls back to a generator seeded once per process when the system gives no random bytes.
uint64_t RandomWord() {
    uint64_t v = 0;
    if (getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) {
        static std::mt19937_64 gen{std::random_device{}()};
        v = gen();
    }
    return v;
}

// Six characters for a fresh name.
std::string RandomTag() {
    // Takes base 36 digits, lowest first: 37 gives "110000". Six digits allow about 2.2 billion
    // tags, so callers still have to handle a name that is taken.
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint64_t v = RandomWord();
    std::string s(6, '0');
    for (char& c : s) {
        c = digits[v % 36];
        v /= 36;
    }
    return s;
}

// An exhausted quota and the file size limit are reported like a full disk.
bool NoSpace(int e) {
    return e == ENOSPC || e == EDQUOT || e == EFBIG;
}

bool Install(const std::string& temp, const std::string& target, bool replace) {
    return replace ? RenameReplacing(temp, target) : RenameNoReplace(temp, target);
}

// lstat and stat of a path of any length.
bool LinkStatus(const std::string& path, struct stat& st) {
    PathAt at(path);
    return fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}
bool Status(const std::string& path, struct stat& st) {
    PathAt at(path);
    return fstatat(at.Dir(), at.Name(), &st, 0) == 0;
}

// A symbolic link copied as a link (its target text is kept, never followed).
int32_t CopyLink(const std::string& source, const std::string& target, bool replace,
                 const struct stat& st) {
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    PathAt at(source);
    ssize_t n = readlinkat(at.Dir(), at.Name(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) >= text.size()) return kCopyNoSource;
    std::string linkText(text.data(), static_cast<size_t>(n));
    std::string folder = FolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/.skr-" + RandomTag();
        PathAt t(temp);
        if (symlinkat(linkText.c_str(), t.Dir(), t.Name()) != 0) {
            if (errno == EEXIST) continue;
            return NoSpace(errno) ? kCopyDiskFull : kCopyNoTarget;
        }
        struct timespec ts[2] = {st.st_atim, st.st_mtim};
        utimensat(t.Dir(), t.Name(), ts, AT_SYMLINK_NOFOLLOW);
        if (!Install(temp, target, replace)) {
            unlinkat(t.Dir(), t.Name(), 0);
            return kCopyNoTarget;
        }
        return kCopyDone;
    }
    return kCopyNoTarget;
}

// Repeats until all `n` bytes are written, as write may take only a part. `err` is set only when
// the result is false.
bool WriteAll(int fd, const char* p, size_t n, int& err) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // No progress without an error would loop forever, so it counts as a full disk.
        if (w == 0) {
            err = ENOSPC;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

int32_t CopyFileData(const std::string& source, const std::string& target, bool replace,
                     const WorkPump& pump, bool durable, int32_t mode) {
    struct stat st;
    if (!LinkStatus(source, st)) return kCopyNoSource;
    if (S_ISLNK(st.st_mode)) return CopyLink(source, target, replace, st);
    if (!S_ISREG(st.st_mode)) return kCopyNoSource;
    PathAt at(source);
    UniqueFd src(openat(at.Dir(), at.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!src.Valid()) return kCopyNoSource;
    if (fstat(src.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return kCopyNoSource;

    std::unique_ptr<char[]> buf(new (std::nothrow) char[kCopyBlock]);
    if (!buf) return kCopyNoMemory;

    // Written out of sight and named only once whole: a crash leaves no half file behind.
    PendingFile dst;
    if (!dst.Open(FolderOf(target), 0600)) return NoSpace(errno) ? kCopyDiskFull : kCopyNoTarget;
    auto fail = [&](int32_t code) {
        dst.Discard();
        return code;
    };

    int64_t total = 0;
    while (true) {
        if (pump && pump()) return fail(kCopyCancelled);
        ssize_t n = read(src.Get(), buf.get(), kCopyBlock);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(kCopyReadError);
        }
        if (n == 0) break;
        int err = 0;
        if (!WriteAll(dst.Fd(), buf.get(), static_cast<size_t>(n), err))
            return fail(NoSpace(err) ? kCopyDiskFull : kCopyWriteError);
        total += n;
    }
    // A source that ends before the size it had when it was opened was cut while being read:
    // what arrived is not the file.
    if (total < static_cast<int64_t>(st.st_size)) return fail(kCopyReadError);

    fchmod(dst.Fd(),
           mode >= 0 ? static_cast<mode_t>(mode & 07777) & ~ProcessUmask() : st.st_mode & 01777);
    struct timespec ts[2] = {st.st_atim, st.st_mtim};
    futimens(dst.Fd(), ts);
    if ((durable || replace) && fsync(dst.Fd()) != 0)
        return fail(NoSpace(errno) ? kCopyDiskFull : kCopyWriteError);
    if (!dst.Commit(target, replace)) {
        int e = errno;
        return NoSpace(e) ? kCopyDiskFull : kCopyNoTarget;
    }
    return kCopyDone;
}

int32_t MoveOrCopyFile(const std::string& source, const std::string& target, bool replace,
                       const WorkPump& pump) {
    bool moved = replace ? RenameReplacing(source, target) : RenameNoReplace(source, target);
    if (moved) return kCopyDone;
    int32_t code = CopyFileData(source, target, replace, pump, true);
    if (code != kCopyDone) return code;
    PathAt at(source);
    if (unlinkat(at.Dir(), at.Name(), 0) != 0) return kCopySourceStays;
    return kCopyDone;
}

bool SameFile(const std::string& source, const std::string& target) {
    struct stat s[2];
    bool haveS[2] = {LinkStatus(source, s[0]), Status(source, s[1])};
    struct stat t[2];
    bool haveT[2] = {LinkStatus(target, t[0]), Status(target, t[1])};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (haveS[i] && haveT[j] && s[i].st_dev == t[j].st_dev && s[i].st_ino == t[j].st_ino)
                return true;
    return false;
}

bool MatchesRecord(const std::string& path, const FoundRecord& rec) {
    struct stat st;
    if (!LinkStatus(path, st)) return false;
    if (static_cast<int64_t>(st.st_size) != rec.Size) return false;
    double modified = rec.Modified;
    return DateTimeToMs(FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec)) ==
           DateTimeToMs(modified);
}

bool EntryExists(const std::string& path) {
    struct stat st;
    return LinkStatus(path, st);
}

bool MakeFolders(const std::string& folder) {
    std::string path = WithoutTrailingSlash(folder);
    if (path.empty()) return false;
    struct stat st;
    if (Status(path, st)) return S_ISDIR(st.st_mode);
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        PathAt part(path.substr(0, pos));
        if (mkdirat(part.Dir(), part.Name(), 0777) != 0 && errno != EEXIST) return false;
    }
    return Status(path, st) && S_ISDIR(st.st_mode);
}

std::string FileInfoText(const std::string& path) {
    struct stat st;
    struct tm tm;
    if (!LinkStatus(path, st) || !localtime_r(&st.st_mtim.tv_sec, &tm))
        return "* internal Error in MyGetFileInfoStr.... *";
    char when[64];
    std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    return SizeText(static_cast<int64_t>(st.st_size)) + " - " + when;
}

// Keeps the final slash: "/a/b.txt" gives "/a/", and a name without a slash gives an empty text.
std::string PathWithoutDrive(const std::string& path) {
    size_t s = path.find_last_of('/');
    return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

bool OverwriteFileData(const std::string& path, int passes, const WorkPump& pump) {
    PathAt at(path);
    UniqueFd f(openat(at.Dir(), at.Name(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!f.Valid() && errno == EACCES) {
        // A read-only file: give the owner write permission, as the file goes anyway.
        struct stat st;
        if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            fchmodat(at.Dir(), at.Name(), (st.st_mode & 07777) | S_IWUSR, 0) == 0)
            f.Reset(openat(at.Dir(), at.Name(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    }
    if (!f.Valid()) return false;
    struct stat st;
    if (fstat(f.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int64_t length = st.st_size;

    // The values of each pass: random data, or a repeated pattern of up to three bytes.
    static const uint8_t kPatterns[kSecurePasses][3] = {
        {0, 0, 0},          {0, 0, 0},          {0, 0, 0},          {0, 0, 0},
        {0x55, 0x55, 0x55}, {0xAA, 0xAA, 0xAA}, {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92},
        {0x24, 0x92, 0x49}, {0x00, 0x00, 0x00}, {0x11, 0x11, 0x11}, {0x22, 0x22, 0x22},
        {0x33, 0x33, 0x33}, {0x44, 0x44, 0x44}, {0x55, 0x55, 0x55}, {0x66, 0x66, 0x66},
        {0x77, 0x77, 0x77}, {0x88, 0x88, 0x88}, {0x99, 0x99, 0x99}, {0xAA, 0xAA, 0xAA},
        {0xBB, 0xBB, 0xBB}, {0xCC, 0xCC, 0xCC}, {0xDD, 0xDD, 0xDD}, {0xEE, 0xEE, 0xEE},
        {0xFF, 0xFF, 0xFF}, {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49},
        {0x6D, 0xB6, 0xDB}, {0xB6, 0xDB, 0x6D}, {0xDB, 0x6D, 0xB6}, {0, 0, 0},
        {0, 0, 0},          {0, 0, 0},          {0, 0, 0}};
    auto isRandom = [](int pass) { return pass < 4 || pass >= 31; };

    std::vector<uint8_t> block(static_cast<size_t>(kSecureBlock));
    std::mt19937_64 gen(RandomWord());
    // A stop asked for through the pump ends the passes at the next block once the file's data
    // has begun to be overwritten: what is left of it is no longer the file, and a huge file
    // would otherwise keep the run going for minutes.
    bool wrote = false;
    auto stop = [&] { return pump && pump() && wrote; };
    for (int pass = 0; pass < passes; ++pass) {
        if (stop()) break;
        int p = pass % kSecurePasses;
        if (!isRandom(p))
            for (size_t i = 0; i < block.size(); ++i) block[i] = kPatterns[p][i % 3];
        bool stopped = false;
        for (int64_t off = 0; off < length; off += kSecureBlock) {
            if (off > 0 && stop()) {
                stopped = true;
                break;
            }
            size_t n = static_cast<size_t>(std::min<int64_t>(kSecureBlock, length - off));
            if (isRandom(p))
                for (size_t i = 0; i < n; i += 8) {
                    uint64_t v = gen();
                    std::memcpy(block.data() + i, &v, std::min<size_t>(8, n - i));
                }
            size_t done = 0;
            while (done < n) {
                ssize_t w = pwrite(f.Get(), block.data() + done, n - done,
                                   static_cast<off_t>(off + static_cast<int64_t>(done)));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return false;
                done += static_cast<size_t>(w);
            }
            wrote = true;
        }
        // Without a flush every pass but the last would only ever reach the page cache.
        if (fdatasync(f.Get()) != 0) return false;
        if (stopped) break;
    }
    return close(f.Release()) == 0;
}

bool SecureDeleteFile(const std::string& path, const WorkPump& pump) {
    struct stat st;
    if (!LinkStatus(path, st)) return false;
    // Another hard link shows the same data: overwriting it would destroy a file the user did
    // not choose. Such a file is left as it is.
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        errno = EMLINK;
        return false;
    }
    // The name goes first: the file is renamed to a fresh name of its folder, overwritten and
    // removed there. A kill on the way leaves the user's name whole or gone, never a
    // half-overwritten file under it; a failed overwrite gives the name back.
    std::string folder = FolderOf(path);
    std::string fresh;
    for (int attempt = 0; attempt < 100 && fresh.empty(); ++attempt) {
        std::string name = folder + "/$xxx" + RandomTag() + ".tmp";
        if (RenameNoReplace(path, name))
            fresh = name;
        else if (errno != EEXIST)
            break;
    }
    if (fresh.empty()) {
        // No rename possible (a folder without write permission fails the removal too).
        if (S_ISREG(st.st_mode) && !OverwriteFileData(path, kSecurePasses, pump)) return false;
        return ForceDeleteFile(path);
    }
    if (S_ISREG(st.st_mode) && !OverwriteFileData(fresh, kSecurePasses, pump)) {
        int e = errno;
        RenameNoReplace(fresh, path);
        errno = e;
        return false;
    }
    if (ForceDeleteFile(fresh)) return true;
    int e = errno;
    RenameNoReplace(fresh, path);
    errno = e;
    return false;
}

bool IsFolderEmpty(const std::string& folder) {
    PathAt at(WithoutTrailingSlash(folder));
    int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return false;
    }
    bool empty = true;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        empty = false;
        break;
    }
    closedir(d);
    return empty;
}

} // namespace skr

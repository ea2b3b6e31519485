/*
 * Does the file, process and mount work that tests share: temporary trees, very long paths, waits
 * with a limit, shell commands and comparable listings of a tree. TempDir, SmallFs and ActAsNobody
 * undo their setup in their destructors, so their scope decides how long it holds. Folder paths
 * carry a closing slash, and helpers that join names to them by plain concatenation depend on it.
 */
#include "tests/support/TestSupport.h"

#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "records/RecordList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace skr::test {

TempDir::TempDir() {
    // mkdtemp replaces the X letters in place, so tmpl holds the real name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "skrtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so that removal cannot fail on a test's read-only folder.
    for (auto it = fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Done before the increment that enters the folder, so even one with mode 0 can be read.
        // Links are skipped because chmod would follow them out of the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    fs::remove_all(path_, ec);
    // A tree deeper than PATH_MAX is beyond remove_all; rm goes down relative to each folder.
    if (access(path_.c_str(), F_OK) == 0) Run("rm -rf " + ShellQuote(path_));
}

// Goes down one folder descriptor at a time, since the whole path may be too long for a system
// call. base must end in a slash. With a base of 20 characters and minLength 300, the first part
// has 242 and brings the path to 263; the second has 39 and brings it to 303.
std::string DeepFolder(const std::string& base, size_t minLength, char letter) {
    std::string path = base;
    // The result is ignored because base may already exist; the open below finds out whether it is
    // a usable folder.
    mkdir(base.c_str(), 0700);
    int fd = open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && path.size() < minLength; ++level) {
        const std::string part =
            std::string(1, letter) + std::to_string(level) +
            std::string(std::min<size_t>(240, minLength - path.size()), letter);
        mkdirat(fd, part.c_str(), 0700);
        const int sub = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // The parent is released as soon as the child is open, so depth costs no descriptors. A
        // failed openat leaves -1, which ends the loop and leads to the throw.
        close(fd);
        fd = sub;
        path += part + "/";
    }
    if (fd < 0) throw std::runtime_error("cannot make the folders of " + path);
    close(fd);
    return path;
}

void WriteAt(const std::string& path, const std::string& content) {
    // Splitting the path into a folder descriptor and a name lets openat reach files whose full
    // path is too long.
    PathAt at(path);
    const int fd = openat(at.Dir(), at.Name(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
        throw std::runtime_error("cannot write " + path.substr(0, 200) + "...");
    close(fd);
}

std::string ReadAt(const std::string& path) {
    PathAt at(path);
    const int fd = openat(at.Dir(), at.Name(), O_RDONLY | O_CLOEXEC);
    // Any failure to open gives this text, not just an absent file.
    if (fd < 0) return "(missing)";
    return ReadToEnd(fd);
}

// Takes over fd and closes it. A read error ends the loop just as the end of the data does, so the
// text may then be partial.
std::string ReadToEnd(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    close(fd);
    return s;
}

// Gives the raw wait status, to be taken apart with WIFEXITED and the like, or -1 at the limit,
// when the child has not been reaped. The child is asked before the clock, so a limit of 0 still
// checks once.
int WaitAtMost(pid_t pid, std::chrono::milliseconds limit) {
    for (auto until = std::chrono::steady_clock::now() + limit;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {
// The state letter of a /proc stat file ("pid (comm) state ...": the name may hold blanks and
// parentheses); empty when it cannot be read.
std::string StateIn(const fs::path& stat) {
    std::ifstream in(stat);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last parenthesis closes the name. In "12 (a b) S 1" it is at index 7, and the state is
    // two further on, at 9.
    size_t p = s.rfind(')');
    return p == std::string::npos || p + 2 >= s.size() ? std::string() : s.substr(p + 2, 1);
}
} // namespace

std::string MainThreadState(pid_t pid) {
    return StateIn("/proc/" + std::to_string(pid) + "/stat");
}

// Threads are read one after another, so false means none was seen in state R, not that all were
// idle at one moment.
bool AnyThreadRunnable(pid_t pid) {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        if (StateIn(task.path() / "stat") == "R") return true;
    return false;
}

std::string TempDir::File(const std::string& rel, const std::string& content) {
    // rel must be relative: joining an absolute path would discard path_.
    fs::path p = fs::path(path_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
}

std::string TempDir::Folder(const std::string& rel) {
    fs::path p = fs::path(path_) / rel;
    fs::create_directories(p);
    return p.string() + "/";
}

void SetMTime(const std::string& path, int64_t unixSeconds) {
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = static_cast<time_t>(unixSeconds);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    // Sets access and modification time alike, and on a link itself rather than its target.
    utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// Returns the exit code, or -1 when the shell could not be started or did not exit normally.
// Output comes through the pipe and errors through a temporary file, so there are never two pipes
// to drain at once.
int Run(const std::string& command, std::string* out, std::string* err) {
    std::string errFile;
    std::string cmd = command;
    if (err) {
        char tmpl[] = "/tmp/skrtest-err-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        errFile = tmpl;
        // The redirection is appended to the text, so in "a; b" it catches the errors of b alone.
        cmd += " 2>" + ShellQuote(errFile);
    }
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    int status = pclose(p);
    if (out) *out = text;
    if (err) {
        std::ifstream in(errFile, std::ios::binary);
        err->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        unlink(errFile.c_str());
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A quote inside the text closes the quoting, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += "'\\''";
        else
            r += c;
    }
    return r + "'";
}

bool HaveTool(const std::string& name) {
    return Run("command -v " + ShellQuote(name) + " >/dev/null 2>&1") == 0;
}

SmallFs::SmallFs(const std::string& size) {
    path_ = dir_.Folder("vol");
    // When the mount is refused, path_ is still there as an ordinary folder, so mounted_ has to be
    // looked at before relying on the size limit.
    mounted_ = mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallFs::~SmallFs() {
    // Runs before the members are destroyed, so dir_ no longer has a mount inside it when its turn
    // comes. Detaching works even while files are open.
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
}

ActAsNobody::ActAsNobody(const std::string& tree) {
    if (geteuid() != 0) return;
    Run("chown -R 65534:65534 " + ShellQuote(tree));
    // The group goes first, because once the user is no longer root the group cannot be changed;
    // the destructor goes the other way round. The chown above needs root too.
    active_ = setegid(65534) == 0 && seteuid(65534) == 0;
}

ActAsNobody::~ActAsNobody() {
    // Going on as the wrong user would distort every later test, so the process stops.
    if (active_ && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
}

// Asks for the free space anew before each write. With 40,960 bytes free, 4096-byte blocks and
// leave 8192, eight full writes are made and the loop stops at 8192.
void SmallFs::Fill(int64_t leave) {
    // Appending lets a second call extend the filler instead of overwriting it.
    int fd = open((path_ + ".filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string block(4096, 'f');
    for (;;) {
        struct statvfs sv;
        if (fstatvfs(fd, &sv) != 0) break;
        int64_t free = static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
        if (free <= leave) break;
        size_t n = static_cast<size_t>(std::min<int64_t>(free - leave, 4096));
        if (write(fd, block.data(), n) <= 0) break;
    }
    close(fd);
}

void SmallFs::Unfill() {
    unlink((path_ + ".filler").c_str());
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root(folder);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = fs::relative(it->path(), root, ec).string();
        if (it->is_directory(ec) && !it->is_symlink(ec)) rel += "/";
        // The filler at the top of a SmallFs is left out, so filling a volume does not change its
        // listing.
        if (rel != ".filler") out.push_back(rel);
    }
    // Directory order is unspecified; sorting makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// One line per entry, so equal strings mean no difference in names, modes, sizes, times or content
// hashes. The folder itself has no line.
std::string State(const std::string& folder) {
    std::string s;
    for (const auto& rel : Entries(folder)) {
        std::string p = folder + rel;
        struct stat st;
        if (lstat(p.c_str(), &st) != 0) continue;
        s += rel + " " + std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(p, std::ios::binary);
            std::string c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // std::hash promises equal values only within one run, so these texts must not be
            // stored for a later one.
            s += " " + std::to_string(std::hash<std::string>()(c));
        }
        s += "\n";
    }
    return s;
}

FoundRecord RecordAt(RecordList& list, int64_t i) {
    FoundRecord r;
    // Copies the bytes out, so the result does not depend on the list's memory afterwards.
    std::memcpy(&r, list.Get(i), sizeof r);
    return r;
}

std::string RecordPath(const FoundRecord& r) {
    // Nothing is put between the two fields, so Folder must bring its own closing slash.
    return GetShortString(r.Folder, sizeof r.Folder) + GetShortString(r.Name, sizeof r.Name);
}

} // namespace skr::test

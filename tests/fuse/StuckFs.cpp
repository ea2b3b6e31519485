// A small FUSE file system for the tests of a worker stuck in the kernel: it serves a fixed
// tree, and one of its calls never answers (until the process is killed and the mount goes):
//
//   /hit0.txt .. /hit4.txt   "a needle\n"
//   /twin-a.bin, /twin-b.bin 4096 bytes of 'x'
//   /z/stuck.bin             4096 bytes; with "read" its read never returns
//   /z/deep/                 with "readdir" its listing never returns (empty otherwise)
//   /pairs/pNNNN-a.bin, -b.bin  with --pairs N: N pairs of equal files of 8192+NNNN bytes
//
// Usage: skr-stuck-fs [--interruptible] [--pairs N] read|readdir MOUNTPOINT (stays in the
// foreground).
// Interrupts are left unanswered, as by a server that hangs: then only killing this process
// ends the stuck call, and the kernel holds the caller until then, even against SIGKILL. With
// --interruptible the stuck call ends with EINTR when its caller is interrupted (a signal).
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

enum class Stuck { Read, Readdir };
Stuck gStuck = Stuck::Read;
bool gInterruptible = false;

constexpr off_t kBinSize = 4096;
const char kHit[] = "a needle\n";

struct Node {
    std::string path;
    bool dir;
    off_t size;
};

// The tree, in listing order, and each node by its path; made before the mount.
std::vector<Node> gNodes = {
    {"/", true, 0},
    {"/hit0.txt", false, sizeof kHit - 1},
    {"/hit1.txt", false, sizeof kHit - 1},
    {"/hit2.txt", false, sizeof kHit - 1},
    {"/hit3.txt", false, sizeof kHit - 1},
    {"/hit4.txt", false, sizeof kHit - 1},
    {"/twin-a.bin", false, kBinSize},
    {"/twin-b.bin", false, kBinSize},
    {"/z", true, 0},
    {"/z/stuck.bin", false, kBinSize},
    {"/z/deep", true, 0},
};
std::unordered_map<std::string, size_t> gByPath;

void AddPairs(int n) {
    gNodes.push_back({"/pairs", true, 0});
    for (int i = 0; i < n; ++i) {
        char name[64];
        for (char side : {'a', 'b'}) {
            std::snprintf(name, sizeof name, "/pairs/p%04d-%c.bin", i, side);
            gNodes.push_back({name, false, 8192 + i});
        }
    }
}

const Node* Find(const char* path) {
    auto it = gByPath.find(path);
    return it == gByPath.end() ? nullptr : &gNodes[it->second];
}

// Whether `child` lies directly in the folder `dir`.
bool InFolder(const char* dir, const char* child) {
    std::string d = dir, c = child;
    if (c == d || c.compare(0, d.size(), d) != 0) return false;
    std::string rest = c.substr(d == "/" ? 1 : d.size() + 1);
    if (d != "/" && c[d.size()] != '/') return false;
    return !rest.empty() && rest.find('/') == std::string::npos;
}

// Waits for ever, or until the caller is interrupted when interrupts are answered.
int NeverAnswer() {
    // Said on standard error, so that a test knows the stuck call has come.
    const char text[] = "stuck\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    // The library marks the call interrupted and then signals this thread; the signal may
    // come before a wait would begin, so the mark is looked at every few milliseconds (the
    // signal cuts a sleep short).
    for (;;) {
        if (gInterruptible && fuse_interrupted()) return -EINTR;
        usleep(5000);
    }
}

int GetAttr(const char* path, struct stat* st, struct fuse_file_info*) {
    const Node* n = Find(path);
    if (!n) return -ENOENT;
    std::memset(st, 0, sizeof *st);
    st->st_mode = n->dir ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    st->st_nlink = n->dir ? 2 : 1;
    st->st_size = n->size;
    st->st_uid = getuid();
    st->st_gid = getgid();
    st->st_mtime = 1700000000;
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, struct fuse_file_info*,
            enum fuse_readdir_flags) {
    const Node* n = Find(path);
    if (!n || !n->dir) return -ENOENT;
    if (gStuck == Stuck::Readdir && std::strcmp(path, "/z/deep") == 0) return NeverAnswer();
    fill(buf, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buf, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    for (const Node& c : gNodes)
        if (InFolder(path, c.path.c_str()))
            fill(buf, std::strrchr(c.path.c_str(), '/') + 1, nullptr, 0,
                 static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

int Open(const char* path, struct fuse_file_info* fi) {
    const Node* n = Find(path);
    if (!n) return -ENOENT;
    if (n->dir) return -EISDIR;
    if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EACCES;
    fi->direct_io = 1; // every read reaches this process, none is served from the cache
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t off, struct fuse_file_info*) {
    const Node* n = Find(path);
    if (!n || n->dir) return -ENOENT;
    if (gStuck == Stuck::Read && std::strcmp(path, "/z/stuck.bin") == 0) return NeverAnswer();
    if (off >= n->size) return 0;
    size_t len = std::min<size_t>(size, static_cast<size_t>(n->size - off));
    if (std::strstr(path, ".txt"))
        std::memcpy(buf, kHit + off, len);
    else
        std::memset(buf, 'x', len);
    return static_cast<int>(len);
}

// Every look-up and attribute reaches this process (no cache in the kernel); with interrupts
// answered, the library wakes the thread of an interrupted call with a signal of its own.
void* Init(struct fuse_conn_info*, struct fuse_config* cfg) {
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->intr = gInterruptible ? 1 : 0;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    int a = 1;
    if (a < argc && std::strcmp(argv[a], "--interruptible") == 0) {
        gInterruptible = true;
        ++a;
    }
    if (a + 1 < argc && std::strcmp(argv[a], "--pairs") == 0) {
        AddPairs(std::atoi(argv[a + 1]));
        a += 2;
    }
    for (size_t i = 0; i < gNodes.size(); ++i) gByPath[gNodes[i].path] = i;
    if (argc - a != 2 ||
        (std::strcmp(argv[a], "read") != 0 && std::strcmp(argv[a], "readdir") != 0)) {
        const char usage[] =
            "usage: skr-stuck-fs [--interruptible] [--pairs N] read|readdir MOUNTPOINT\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, usage, sizeof usage - 1);
        return 2;
    }
    gStuck = std::strcmp(argv[a], "read") == 0 ? Stuck::Read : Stuck::Readdir;
    struct fuse_operations ops = {};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    // The library wakes the thread of an interrupted call with SIGUSR1; its handler is set up
    // before the configuration asks for it, so it is set here.
    struct sigaction sa = {};
    sa.sa_handler = [](int) {};
    sigaction(SIGUSR1, &sa, nullptr);
    // In the foreground (the tests kill it), read-only.
    char* args[] = {argv[0],
                    const_cast<char*>("-f"),
                    const_cast<char*>("-o"),
                    const_cast<char*>("ro"),
                    argv[a + 1],
                    nullptr};
    return fuse_main(5, args, &ops, nullptr);
}

#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace skr::test {

TempDir::TempDir() {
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
        if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    chmod(path_.c_str(), 0700);
    fs::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& rel, const std::string& content) {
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
    utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

int Run(const std::string& command, std::string* out, std::string* err) {
    std::string errFile;
    std::string cmd = command;
    if (err) {
        char tmpl[] = "/tmp/skrtest-err-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd >= 0) close(fd);
        errFile = tmpl;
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

} // namespace skr::test

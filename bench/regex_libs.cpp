// The two regular-expression libraries of Debian measured on one tree, one thread, warm cache:
// RE2 alone, RE2 behind a literal scan (memmem for the given literal, then RE2 on each line
// that holds it, as the text search does), and vectorscan (Hyperscan's block mode). For each
// pattern: seconds spent matching (reading the files is not counted) and the lines found.
// Not built with the project (vectorscan is no dependency of it); by hand:
//   apt-get install libre2-dev libvectorscan-dev
//   g++ -O2 -std=c++20 bench/regex_libs.cpp -o /tmp/regex_libs -lre2 -lhs
//   /tmp/regex_libs TREE 'mutex_(un)?lock\(@@mutex_' '(?i)heisen\w+' ...
// A pattern may end in "@@LITERAL": the literal every match holds, for the second column.
#include <hs/hs.h>
#include <re2/re2.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> files;

int AddFile(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_F) files.push_back(path);
    return 0;
}

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct HsLines {
    const char* data;
    long size;
    long lineEnd = -1;
    long lines = 0;
};

int OnHsMatch(unsigned, unsigned long long, unsigned long long to, unsigned, void* ctx) {
    auto* c = static_cast<HsLines*>(ctx);
    if (static_cast<long>(to) <= c->lineEnd) return 0; // a line is counted once
    ++c->lines;
    const void* e = memchr(c->data + to, '\n', static_cast<size_t>(c->size - to));
    c->lineEnd = e ? static_cast<const char*>(e) - c->data : c->size;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TREE PATTERN[@@LITERAL]...\n", argv[0]);
        return 2;
    }
    nftw(argv[1], AddFile, 64, FTW_PHYS);
    std::vector<char> buf(64 << 20);
    for (int a = 2; a < argc; ++a) {
        std::string arg = argv[a];
        size_t at = arg.find("@@");
        std::string pat = arg.substr(0, at);
        std::string lit = at == std::string::npos ? "" : arg.substr(at + 2);
        RE2::Options o;
        o.set_never_nl(true);
        o.set_log_errors(false);
        RE2 block("(?m)" + pat, o);
        RE2::Options lo;
        lo.set_log_errors(false);
        RE2 line(pat, lo);
        hs_database_t* db = nullptr;
        hs_compile_error_t* err = nullptr;
        if (hs_compile(pat.c_str(), HS_FLAG_MULTILINE | HS_FLAG_UTF8 | HS_FLAG_SOM_LEFTMOST,
                       HS_MODE_BLOCK, nullptr, &db, &err) != HS_SUCCESS) {
            std::printf("%-24s vectorscan refuses it: %s\n", pat.c_str(), err->message);
            hs_free_compile_error(err);
            continue;
        }
        hs_scratch_t* scratch = nullptr;
        hs_alloc_scratch(db, &scratch);
        double tRe2 = 0, tLit = 0, tHs = 0;
        long nRe2 = 0, nLit = 0, nHs = 0, bytes = 0;
        for (const auto& f : files) {
            int fd = open(f.c_str(), O_RDONLY);
            if (fd < 0) continue;
            ssize_t n = read(fd, buf.data(), buf.size());
            close(fd);
            if (n <= 0) continue;
            bytes += n;
            const char* d = buf.data();
            const char* end = d + n;

            auto t = std::chrono::steady_clock::now();
            re2::StringPiece text(d, static_cast<size_t>(n)), m;
            size_t pos = 0;
            while (block.Match(text, pos, static_cast<size_t>(n), RE2::UNANCHORED, &m, 1)) {
                ++nRe2;
                const char* e = static_cast<const char*>(memchr(
                    m.data() + m.size(), '\n', static_cast<size_t>(end - m.data() - m.size())));
                if (!e) break;
                pos = static_cast<size_t>(e - d + 1);
            }
            tRe2 += Since(t);

            if (!lit.empty()) {
                t = std::chrono::steady_clock::now();
                for (const char* p = d;
                     p < end && (p = static_cast<const char*>(memmem(
                                     p, static_cast<size_t>(end - p), lit.data(), lit.size())));) {
                    const char* ls =
                        static_cast<const char*>(memrchr(d, '\n', static_cast<size_t>(p - d)));
                    ls = ls ? ls + 1 : d;
                    const char* le =
                        static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
                    if (!le) le = end;
                    if (RE2::PartialMatch(re2::StringPiece(ls, static_cast<size_t>(le - ls)), line))
                        ++nLit;
                    p = le + 1;
                }
                tLit += Since(t);
            }

            t = std::chrono::steady_clock::now();
            HsLines c{d, static_cast<long>(n)};
            hs_scan(db, d, static_cast<unsigned>(n), 0, scratch, OnHsMatch, &c);
            nHs += c.lines;
            tHs += Since(t);
        }
        std::printf("%-24s RE2 %6.3f s %7ld | RE2 after %-9s %6.3f s %7ld | vectorscan %6.3f s "
                    "%7ld | %.0f MB\n",
                    pat.c_str(), tRe2, nRe2, lit.empty() ? "-" : lit.c_str(), tLit, nLit, tHs, nHs,
                    static_cast<double>(bytes) / 1e6);
        hs_free_scratch(scratch);
        hs_free_database(db);
    }
}

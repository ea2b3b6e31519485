// Benchmark helper for the record sorter: makes a file of found-file records, sorts a file by a
// sort order and reports time and peak memory, checks a sorted file.
//   sort_bench gen FILE COUNT
//   sort_bench sort IN OUT ORDER [MEMORY_MIB]
//   sort_bench check FILE ORDER
#include "engine/SearchRecords.h"
#include "engine/SortFile.h"
#include "engine/SortSol.h"
#include "engine/TextSlots.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace skr;

namespace {

int Gen(const char* path, long count) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return std::perror(path), 1;
    std::mt19937_64 rng(20240601);
    const char* stems[] = {"readme",          "Makefile", "index",  "main", "IMG_",
                           "report",          "Untitled", "config", "data", "test",
                           "\xC3\x84nderung", "notes",    "backup", "lib"};
    const char* exts[] = {".txt", ".c", ".h", ".JPG", ".jpg", ".pdf", ".md", "", ".tar.gz", ".so"};
    const char* tops[] = {"/home/user/", "/usr/share/", "/srv/data/", "/var/lib/", "/opt/"};
    std::vector<TFoundRec> buf(4096);
    long done = 0;
    while (done < count) {
        size_t n = static_cast<size_t>(std::min<long>(4096, count - done));
        for (size_t i = 0; i < n; ++i) {
            TFoundRec& r = buf[i];
            r = ZeroRecord<TFoundRec>();
            std::string name = stems[rng() % 14];
            if (rng() % 3 == 0) name += std::to_string(rng() % 100000);
            name += exts[rng() % 10];
            std::string folder = tops[rng() % 5];
            int depth = static_cast<int>(rng() % 5);
            for (int d = 0; d < depth; ++d) folder += "dir" + std::to_string(rng() % 50) + "/";
            SetShortString(r.Name, sizeof r.Name, name);
            SetShortString(r.Folder, sizeof r.Folder, folder);
            r.Size = static_cast<int64_t>(rng() % (1u << (rng() % 31)));
            r.Modified = 40000.0 + static_cast<double>(rng() % 10000000) / 1000.0;
            r.Attributes = 0x20;
            r.Kind = kRecFile;
            r.Group = static_cast<int32_t>(done + static_cast<long>(i));
        }
        if (std::fwrite(buf.data(), sizeof(TFoundRec), n, f) != n) return std::perror(path), 1;
        done += static_cast<long>(n);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int Sort(const char* in, const char* out, int order, long mib) {
    if (mib > 0) SetSortMemoryLimit(static_cast<size_t>(mib) << 20);
    SetSortDataFolder("/tmp/");
    auto t0 = std::chrono::steady_clock::now();
    bool ok = SortFile(in, out, order, kFoundRecSize);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    SortStats st = LastSortStats();
    std::printf("%s %.3f %ld %lld %lld %d\n", ok ? "ok" : "FAILED", secs, ru.ru_maxrss,
                static_cast<long long>(st.Records), static_cast<long long>(st.Runs),
                st.MergePasses);
    return ok ? 0 : 1;
}

int Check(const char* path, int order) {
    SortCommand cmd;
    std::string err;
    if (!ParseSortCommand(SortCommandText(order, kFoundRecSize).c_str(), cmd, err)) return 1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::perror(path), 1;
    TFoundRec prev, cur;
    long n = 0;
    std::vector<bool> seen;
    while (std::fread(&cur, sizeof cur, 1, f) == 1) {
        if (n > 0 && CompareRecords(cmd, reinterpret_cast<uint8_t*>(&prev),
                                    reinterpret_cast<uint8_t*>(&cur)) > 0) {
            std::printf("out of order at record %ld\n", n);
            return 1;
        }
        size_t id = static_cast<size_t>(cur.Group);
        if (id >= seen.size()) seen.resize(id + 1);
        if (seen[id]) return std::printf("record %zu twice\n", id), 1;
        seen[id] = true;
        prev = cur;
        ++n;
    }
    std::fclose(f);
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) return std::printf("record %zu missing\n", i), 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && !std::strcmp(argv[1], "gen")) return Gen(argv[2], std::atol(argv[3]));
    if (argc >= 5 && !std::strcmp(argv[1], "sort"))
        return Sort(argv[2], argv[3], std::atoi(argv[4]), argc > 5 ? std::atol(argv[5]) : 0);
    if (argc >= 4 && !std::strcmp(argv[1], "check")) return Check(argv[2], std::atoi(argv[3]));
    std::fputs("usage: sort_bench gen FILE COUNT | sort IN OUT ORDER [MIB] | check FILE ORDER\n",
               stderr);
    return 2;
}

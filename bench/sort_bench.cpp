// Benchmark helper for the record sorter: makes a file of found-file records, sorts a file by a
// sort order and reports time and peak memory, checks a sorted file.
//   sort_bench gen FILE COUNT
//   sort_bench sort IN OUT ORDER [MEMORY_MIB]
//   sort_bench check FILE ORDER
//   sort_bench list WORK_DIR COUNT ORDER [MEMORY_MIB]   (cp of a record list's file, then the
//                                                        list sorted by Sort)
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "records/ExternalSorter.h"
#include "records/RecordList.h"
#include "records/SearchRecords.h"
#include "records/SortOrders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace skr;

namespace {

// Makes `count` found-file records, 4096 at a time, and hands each batch to `put`; false when
// `put` fails. Every record's Group is its number.
template <class Put> bool MakeRecords(long count, Put&& put) {
    std::mt19937_64 rng(20240601);
    const char* stems[] = {"readme",          "Makefile", "index",  "main", "IMG_",
                           "report",          "Untitled", "config", "data", "test",
                           "\xC3\x84nderung", "notes",    "backup", "lib"};
    const char* exts[] = {".txt", ".c", ".h", ".JPG", ".jpg", ".pdf", ".md", "", ".tar.gz", ".so"};
    const char* tops[] = {"/home/user/", "/usr/share/", "/srv/data/", "/var/lib/", "/opt/"};
    std::vector<FoundRecord> buf(4096);
    long done = 0;
    while (done < count) {
        size_t n = static_cast<size_t>(std::min<long>(4096, count - done));
        for (size_t i = 0; i < n; ++i) {
            FoundRecord& r = buf[i];
            r = ZeroRecord<FoundRecord>();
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
        if (!put(buf.data(), n)) return false;
        done += static_cast<long>(n);
    }
    return true;
}

int Gen(const char* path, long count) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return std::perror(path), 1;
    bool ok = MakeRecords(count, [f](const FoundRecord* recs, size_t n) {
        return std::fwrite(recs, sizeof(FoundRecord), n, f) == n;
    });
    if (!ok) std::perror(path);
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

// Resident memory of the process that is not a mapping of a file, in KiB.
long PrivateKiB() {
    long size = 0, resident = 0, shared = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld %ld", &size, &resident, &shared) != 3) resident = shared = 0;
    std::fclose(f);
    return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
}

int Sort(const char* in, const char* out, int order, long mib) {
    if (mib > 0) SetSortMemoryLimit(static_cast<size_t>(mib) << 20);
    SetSortDataFolder("/tmp/");
    // The peak of private memory, sampled every millisecond while the sort runs; the maximum
    // resident set also counts the pages of the mapped input, which belong to the page cache.
    std::atomic<bool> done{false};
    std::atomic<long> peak{PrivateKiB()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), PrivateKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto t0 = std::chrono::steady_clock::now();
    bool ok = SortFile(in, out, order, kFoundRecSize);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    done = true;
    sampler.join();
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    SortStats st = LastSortStats();
    std::printf("%s %.3f %ld %ld %lld %lld %d\n", ok ? "ok" : "FAILED", secs, ru.ru_maxrss,
                peak.load(), static_cast<long long>(st.Records), static_cast<long long>(st.Runs),
                st.MergePasses);
    return ok ? 0 : 1;
}

// A record list of `count` records in the work folder `dir`, as a search leaves it (5000
// records in memory, the rest in its spill file), sorted as the result list sorts it.
int SortList(const char* dir, long count, int order, long mib) {
    if (mib > 0) SetSortMemoryLimit(static_cast<size_t>(mib) << 20);
    SetSortDataFolder("/tmp/");
    SetWorkFolder(dir);
    RecordList list(5000, kFoundRecSize);
    bool made = MakeRecords(count, [&list](const FoundRecord* recs, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!list.Add(&recs[i])) return false;
        return true;
    });
    if (!made || !list.Flush()) return std::perror(dir), 1;
    // The list's file on disk, as a search that ended a while ago leaves it.
    int fd = open(list.FileName().c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0) return std::perror(list.FileName().c_str()), 1;
    close(fd);
    // First the peer: cp of the list's file, to a new file that is deleted again.
    std::string copy = std::string(dir) + "/copy";
    std::string cp = "cp '" + list.FileName() + "' '" + copy + "'";
    auto c0 = std::chrono::steady_clock::now();
    if (std::system(cp.c_str()) != 0) return std::perror("cp"), 1;
    double cpSecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
    unlink(copy.c_str());
    std::atomic<bool> done{false};
    std::atomic<long> peak{PrivateKiB()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), PrivateKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto t0 = std::chrono::steady_clock::now();
    bool ok = list.Sort(order);
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    done = true;
    sampler.join();
    SortCommand cmd;
    std::string err;
    ParseSortCommand(SortCommandText(order, kFoundRecSize).c_str(), cmd, err);
    for (int64_t i = 1; ok && i < list.Count(); ++i) {
        FoundRecord prev;
        std::memcpy(&prev, list.Get(i - 1), sizeof prev);
        const uint8_t* cur = list.Get(i);
        int c = CompareRecords(cmd, reinterpret_cast<uint8_t*>(&prev), cur);
        int32_t group;
        std::memcpy(&group, cur + offsetof(FoundRecord, Group), 4);
        // The sorter's input holds the spilled records first and then the 5000 of the block.
        auto input = [&](int64_t g) { return g >= 5000 ? g - 5000 : list.Count() - 5000 + g; };
        if (c > 0 || (c == 0 && input(prev.Group) >= input(group))) ok = false;
    }
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%s %.3f %ld %ld %.3f\n", ok ? "ok" : "FAILED", secs, ru.ru_maxrss, peak.load(),
                cpSecs);
    return ok ? 0 : 1;
}

int Check(const char* path, int order) {
    SortCommand cmd;
    std::string err;
    if (!ParseSortCommand(SortCommandText(order, kFoundRecSize).c_str(), cmd, err)) return 1;
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::perror(path), 1;
    FoundRecord prev, cur;
    long n = 0;
    std::vector<bool> seen;
    while (std::fread(&cur, sizeof cur, 1, f) == 1) {
        // In key order, and records with equal keys in their input order (their Group holds
        // their input position): that leaves one correct result.
        int c = n > 0 ? CompareRecords(cmd, reinterpret_cast<uint8_t*>(&prev),
                                       reinterpret_cast<uint8_t*>(&cur))
                      : -1;
        if (c > 0 || (c == 0 && prev.Group >= cur.Group)) {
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
    if (argc >= 5 && !std::strcmp(argv[1], "list"))
        return SortList(argv[2], std::atol(argv[3]), std::atoi(argv[4]),
                        argc > 5 ? std::atol(argv[5]) : 0);
    std::fputs("usage: sort_bench gen FILE COUNT | sort IN OUT ORDER [MIB] | check FILE ORDER |"
               " list DIR COUNT ORDER [MIB]\n",
               stderr);
    return 2;
}

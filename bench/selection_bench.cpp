// Times the bulk selections of the result list over a list of N found-file records (most of
// them in the record list's spill file, as after a real search): invert (the first pass reads
// every record's kind, later ones use what it learnt), select all by range, count, and the
// selections that must read every record (all files in a folder, all but the newest of each
// group).
//   selection_bench N WORK_DIR
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "records/RecordList.h"
#include "results/ResultList.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace skr;

namespace {
double Seconds(const std::chrono::steady_clock::time_point& t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: selection_bench N WORK_DIR\n");
        return 2;
    }
    const int64_t n = std::atoll(argv[1]);
    SetWorkFolder(WithTrailingSlash(argv[2]));
    RecordList list(5000, kFoundRecSize);
    FoundRecord r;
    std::memset(&r, 0, sizeof r);
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) {
        r.Kind = i % 10 == 9 ? kRecFolder : kRecFile;
        r.Group = static_cast<int32_t>(i / 4);
        r.Modified = 40000.0 + static_cast<double>(i % 7);
        r.Size = i;
        SetShortString(r.Name, sizeof r.Name, "file" + std::to_string(i % 1000) + ".txt");
        SetShortString(r.Folder, sizeof r.Folder, "/data/folder" + std::to_string(i % 1000) + "/");
        if (!list.Add(&r)) {
            std::fprintf(stderr, "cannot add record %lld\n", static_cast<long long>(i));
            return 1;
        }
    }
    list.Flush();
    std::printf("records: %lld (list built in %.2f s)\n", static_cast<long long>(n), Seconds(t0));

    ResultList h(ListKind::Duplicates, nullptr, &list);
    t0 = std::chrono::steady_clock::now();
    h.InvertSelection();
    std::printf("invert, first (reads every kind): %.3f s, %lld selected\n", Seconds(t0),
                static_cast<long long>(h.SelectedCount()));
    for (int k = 0; k < 3; ++k) {
        t0 = std::chrono::steady_clock::now();
        h.InvertSelection();
        std::printf("invert: %.3f s, %lld selected\n", Seconds(t0),
                    static_cast<long long>(h.SelectedCount()));
    }
    t0 = std::chrono::steady_clock::now();
    h.SelectRange(0, n - 1, true);
    std::printf("select all rows: %.3f s, %lld selected\n", Seconds(t0),
                static_cast<long long>(h.SelectedCount()));
    t0 = std::chrono::steady_clock::now();
    h.ClearSelection();
    std::printf("clear: %.3f s\n", Seconds(t0));
    t0 = std::chrono::steady_clock::now();
    h.SelectFolderFiles(1, true, false);
    std::printf("all files in a folder (reads every record): %.3f s, %lld selected\n", Seconds(t0),
                static_cast<long long>(h.SelectedCount()));
    t0 = std::chrono::steady_clock::now();
    h.SelectGroupsExcept(true);
    std::printf("all but the newest of each group (reads every record): %.3f s, %lld selected\n",
                Seconds(t0), static_cast<long long>(h.SelectedCount()));
    return 0;
}

// Archive listing and extraction through the archive handler, from any bytes (every format
// that libarchive or the ARJ reader knows). Extraction must write only plain files inside its
// own folder, and removing it must leave nothing behind.
#include "archives/ArchiveReader.h"
#include "base/FileSystem.h"
#include "tests/fuzz/FuzzSupport.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace skr;
namespace fs = std::filesystem;

namespace {
// Everything below the fuzz folder but the archive itself and the work folder's "arch/".
bool OnlyExpectedLeft(const std::string& archive) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fuzz::Folder(), ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string p = it->path().string();
        if (p == archive || p + "/" == WorkFolder() || p + "/" == WorkFolder() + "arch/") continue;
        std::fprintf(stderr, "left behind: %s\n", p.c_str());
        return false;
    }
    return true;
}

void CheckFiles(const Extraction& out) {
    for (const auto& [entry, path] : out.Files()) {
        FUZZ_CHECK(path.compare(0, out.Folder().size(), out.Folder()) == 0);
        FUZZ_CHECK(path.find("/../") == std::string::npos);
        struct stat st;
        FUZZ_CHECK(lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A decompression bomb ends at 64 MiB per file: writes beyond fail as on a full disk (the
    // signal that would end the process is ignored on the first input, as libFuzzer installs
    // its own handler after this).
    struct rlimit rl = {64u << 20, 64u << 20};
    setrlimit(RLIMIT_FSIZE, &rl);
    std::string work = fuzz::Folder() + "work/";
    mkdir(work.c_str(), 0700);
    SetWorkFolder(work);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool xfszIgnored = signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    FUZZ_CHECK(xfszIgnored);
    std::string path = fuzz::WriteFile("archive.bin", data, size);
    std::vector<std::string> names;
    ArchiveReader reader(path, [&](const ArchiveEntry& e, bool& cont) {
        FUZZ_CHECK(e.Name.size() <= kMaxEntryName);
        FUZZ_CHECK(e.Size >= 0);
        names.push_back(e.Name);
        cont = names.size() < 1000;
    });
    if (!reader.IsArchive()) return 0;
    reader.ListEntries();
    size_t first = names.size();
    names.clear();
    reader.ListEntries(); // a second listing opens the archive again and sees the same
    FUZZ_CHECK(names.size() == first);
    {
        Extraction out;
        reader.ExtractEntries(names, out);
        CheckFiles(out);
        if (!names.empty()) {
            reader.ExtractEntry(names.back(), out);
            CheckFiles(out);
        }
    }
    FUZZ_CHECK(OnlyExpectedLeft(path));
    return 0;
}

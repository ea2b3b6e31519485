/*
 * Gives the archive tests their private work folder, shell commands, listings and file contents.
 * SetUp points the program's work folder into the test's own tree before the test body runs, and
 * TearDown puts the default back. ListAll drives an ArchiveReader and hands its entries to Names
 * and Find, which only read the vector they are given. The byte and text makers depend on nothing
 * but size and seed, so contents can be made again.
 */
#include "tests/archives/ArchiveFixture.h"

#include "base/FileSystem.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace skr::test {

void ArchiveTest::SetUp() {
    work = tmp.Folder("work");
    SetWorkFolder(work);
}

void ArchiveTest::TearDown() {
    SetWorkFolder(DefaultWorkFolder());
}

void ArchiveTest::Sh(const std::string& command) {
    std::string out, err;
    int rc = test::Run("cd " + ShellQuote(tmp.Path()) + " && " + command, &out, &err);
    // A failed ASSERT leaves only this function; the calling test is marked as failed but goes on.
    ASSERT_EQ(rc, 0) << command << "\n" << out << err;
}

std::vector<std::string> ArchiveTest::ArchLeftovers() const {
    std::vector<std::string> names;
    DIR* d = opendir((work + "arch").c_str());
    // A missing "arch/" counts as no leftovers.
    if (!d) return names;
    while (struct dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
}

std::vector<ArchiveEntry> ListAll(const std::string& path, bool* ok) {
    std::vector<ArchiveEntry> entries;
    ArchiveReader h(path, [&](const ArchiveEntry& e, bool&) { entries.push_back(e); });
    // Entries collected before a failure are still returned; only `ok` tells.
    bool r = h.IsArchive() && h.ListEntries();
    if (ok) *ok = r;
    return entries;
}

std::vector<std::string> Names(const std::vector<ArchiveEntry>& entries) {
    std::vector<std::string> n;
    for (const auto& e : entries) n.push_back(e.Name);
    return n;
}

// The pointer leads into the caller's vector, so that must stay alive and unchanged. Of equal
// names the first wins.
const ArchiveEntry* Find(const std::vector<ArchiveEntry>& entries, const std::string& name) {
    for (const auto& e : entries)
        if (e.Name == name) return &e;
    return nullptr;
}

std::string Shipped(const std::string& name) {
    return std::string(SEEKRAFT_SOURCE_DIR) + "/tests/fixtures/archives/" + name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link exists too.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty()) return files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_directory follows links; the second test keeps links to folders in the result.
        if (!it->is_directory(ec) || it->is_symlink(ec)) files.push_back(it->path().string());
    }
    return files;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

std::string WordText(size_t size, uint32_t seed) {
    static const char* const words[] = {"archive", "entry", "folder", "search", "the", "of",
                                        "size",    "date",  "name",   "\n",     "a",   "found"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) {
        s += words[rng() % 12];
        s += ' ';
    }
    // The last word may overshoot; this cuts to the exact size.
    s.resize(size);
    return s;
}

} // namespace skr::test

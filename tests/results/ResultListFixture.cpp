/*
 * Supplies what the result list tests work on: records made from given fields or from real entries
 * on disk, record lists filled with them, and files or a tmpfs volume to act on. RecOf() leaves
 * whole path texts in the one FixturePaths() object and ListOf() merges that object into the list
 * it makes, so records have to be built before their list.
 */
#include "tests/results/ResultListFixture.h"

#include "base/DateTime.h"
#include "base/PathAt.h"
#include "base/TextSlots.h"
#include "search/FolderWalker.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace skr::rtest {

std::vector<std::string> FakeUiPlus::With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : Log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

FoundRecord Rec(uint8_t kind, const std::string& name, const std::string& folder, int64_t size,
                double modified, uint32_t attributes, int32_t group) {
    FoundRecord r;
    // Fields not set below, and any padding, start as zero, because ListOf() later copies the
    // record as raw bytes.
    std::memset(&r, 0, sizeof r);
    r.Kind = kind;
    SetShortString(r.Name, sizeof r.Name, name);
    SetShortString(r.Folder, sizeof r.Folder, folder);
    r.Size = size;
    r.Modified = modified;
    r.Attributes = kind == kRecFolder ? (attributes | kAttrFolder) : attributes;
    r.Group = group;
    return r;
}

FoundRecord RecOf(const std::string& rawPath) {
    // A trailing "/" would leave the name after the last slash empty. "/t/d/" becomes "/t/d",
    // which splits below into folder "/t/" and name "d"; a lone "/" is kept.
    std::string path = rawPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat st;
    PathAt at(path);
    if (fstatat(at.Dir(), at.Name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("no such entry: " + path);
    size_t s = path.find_last_of('/');
    WalkEntry w;
    w.Name = path.substr(s + 1);
    w.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    w.Modified = FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    w.Attributes = AttributesOf(st.st_mode, w.Name);
    FoundRecord r;
    BuildFoundRecord(path.substr(0, s + 1), w, r, &FixturePaths());
    return r;
}

// Nothing here clears the object, so texts gathered in one test also reach the lists of later
// tests in the same process.
WholePaths& FixturePaths() {
    static WholePaths paths;
    return paths;
}

std::unique_ptr<RecordList> ListOf(const std::vector<FoundRecord>& recs, int64_t capacity,
                                   uint16_t recordSize) {
    auto list = std::make_unique<RecordList>(capacity, recordSize);
    list->Paths().Merge(FixturePaths());
    // Only the first sizeof(FoundRecord) bytes are overwritten for a record, so the tail of a
    // longer one stays zero; recordSize must not be below that size.
    std::vector<uint8_t> buf(recordSize, 0);
    for (const auto& r : recs) {
        std::memcpy(buf.data(), &r, sizeof r);
        if (!list->Add(buf.data())) throw std::runtime_error("Add failed");
    }
    return list;
}

FoundRecord At(RecordList& list, int64_t i) {
    FoundRecord r;
    const uint8_t* p = list.Get(i);
    if (!p) throw std::runtime_error("no record " + std::to_string(i));
    std::memcpy(&r, p, sizeof r);
    return r;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Bytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

SmallVolume::SmallVolume(const std::string& sizeOption) {
    char tmpl[] = "/tmp/skrvol-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    path_ = std::string(tmpl) + "/";
    std::string opts = "size=" + sizeOption + ",mode=0755";
    // A refused mount leaves ok_ false but path_ set, so the destructor skips the unmount and
    // still removes the folder.
    ok_ = mount("tmpfs", tmpl, "tmpfs", 0, opts.c_str()) == 0;
}

SmallVolume::~SmallVolume() {
    if (path_.empty()) return;
    std::string p = path_.substr(0, path_.size() - 1);
    if (ok_) umount2(p.c_str(), MNT_DETACH);
    rmdir(p.c_str());
}

bool SmallVolume::MakeReadOnly() {
    std::string p = path_.substr(0, path_.size() - 1);
    return mount(nullptr, p.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace skr::rtest

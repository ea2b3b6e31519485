#include "records/WholePaths.h"

#include "base/TextSlots.h"

#include <atomic>
#include <limits>

namespace skr {

namespace {
// Keys count up from 1 for the whole process; 0 and -1 (what records are built with) say "none".
// Past the last key a cut record stays cut and is refused where it would be acted on.
int32_t NextKey() {
    static std::atomic<int64_t> next{1};
    int64_t k = next.fetch_add(1, std::memory_order_relaxed);
    return k <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(k) : -1;
}
// An archive entry's name fills its slot: the entry is known only by its cut name.
bool EntryCut(const FoundRecord& r) {
    return r.Kind == kRecArchived && r.Entry.Name[0] >= sizeof r.Entry.Name - 1;
}
} // namespace

void WholePaths::SetTexts(FoundRecord& r, std::string_view folder, std::string_view name) {
    WriteSlots(r, folder, name);
    Keep(r, folder, name);
}

void WholePaths::WriteSlots(FoundRecord& r, std::string_view folder, std::string_view name) {
    // The last byte of each slot stays zero, so a text that fills its slot is cut one byte
    // (one character) shorter.
    SetShortString(r.Name, sizeof r.Name - 1, name);
    SetShortString(r.Folder, sizeof r.Folder - 1, folder);
    r.Name[sizeof r.Name - 1] = 0;
    r.Folder[sizeof r.Folder - 1] = 0;
    r.PathKey = -1;
    const bool cut = name.size() >= sizeof r.Name - 1 || folder.size() >= sizeof r.Folder - 1;
    r.Truncated = cut || EntryCut(r) ? 1 : 0;
}

void WholePaths::Keep(FoundRecord& r, std::string_view folder, std::string_view name) {
    if (name.size() < sizeof r.Name - 1 && folder.size() < sizeof r.Folder - 1) return;
    const int32_t key = NextKey();
    r.PathKey = key;
    if (key <= 0) return;
    std::lock_guard<std::mutex> lock(lock_);
    texts_[key] = Texts{std::string(folder), std::string(name), EntryCut(r)};
}

const WholePaths::Texts* WholePaths::Find(const FoundRecord& r) const {
    const int32_t key = r.PathKey; // a packed field: read, never bound to a reference
    if (key <= 0) return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
    auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second; // entries stay where they are
}

std::string WholePaths::Folder(const FoundRecord& r) const {
    if (const Texts* t = Find(r)) return t->Folder;
    return GetShortString(r.Folder, sizeof r.Folder);
}

std::string WholePaths::Name(const FoundRecord& r) const {
    if (const Texts* t = Find(r)) return t->Name;
    return GetShortString(r.Name, sizeof r.Name);
}

bool WholePaths::Whole(const FoundRecord& r) const {
    if (const Texts* t = Find(r)) return !t->EntryCut;
    return !r.Truncated;
}

void WholePaths::Forget(const FoundRecord& r) {
    const int32_t key = r.PathKey;
    if (key <= 0) return;
    std::lock_guard<std::mutex> lock(lock_);
    texts_.erase(key);
}

void WholePaths::Merge(const WholePaths& other) {
    if (&other == this) return;
    std::unordered_map<int32_t, Texts> copy;
    {
        std::lock_guard<std::mutex> lock(other.lock_);
        copy = other.texts_;
    }
    std::lock_guard<std::mutex> lock(lock_);
    texts_.merge(copy);
}

size_t WholePaths::Size() const {
    std::lock_guard<std::mutex> lock(lock_);
    return texts_.size();
}

} // namespace skr

/*
 * Pairs sit in a vector in order, and a hash map from each upper-cased name to a position answers
 * lookups. Appending extends the vector and adds new names to the map, while deleting and sorting
 * shift positions and so rebuild it. Duplicate names may coexist, but lookups by name reach the
 * first one.
 */
#include "records/KeyedList.h"

#include "base/TextCase.h"

#include <algorithm>

namespace skr {

int KeyedList::AddObject(const std::string& name, void* object) {
    int idx = Count();
    std::string key = UpperUtf8(name);
    // Copies the key before the next line moves it; a repeated name keeps its first index.
    index_.try_emplace(key, idx);
    items_.push_back(Item{name, std::move(key), object});
    return idx;
}

int KeyedList::AddUnique(const std::string& name, void* object) {
    if (IndexOf(name) >= 0) return -1;
    return AddObject(name, object);
}

int KeyedList::IndexOf(const std::string& name) const {
    auto it = index_.find(UpperUtf8(name));
    return it == index_.end() ? -1 : it->second;
}

void* KeyedList::Find(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : items_[static_cast<size_t>(i)].object;
}

void KeyedList::Remove(const std::string& name) {
    int i = IndexOf(name);
    if (i >= 0) Delete(i);
}

void KeyedList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Reindex();
}

void KeyedList::Clear() {
    items_.clear();
    index_.clear();
}

void KeyedList::FreeAll() {
    // An object stored under two names would be deleted twice.
    if (deleter_)
        for (auto& it : items_)
            if (it.object) deleter_(it.object);
    Clear();
}

void KeyedList::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    Reindex();
}

void KeyedList::Reindex() {
    index_.clear();
    for (int i = 0; i < Count(); ++i) index_.try_emplace(items_[static_cast<size_t>(i)].key, i);
}

} // namespace skr

// KeyedList: an ordered dictionary of (name, object) pairs in insertion order with a hash
// index on the names, compared without regard to case. It does not own its objects: only
// FreeAll deletes them.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace skr {

class KeyedList {
public:
    using Deleter = std::function<void(void*)>;
    KeyedList() = default;
    // `deleter` frees an object in FreeAll.
    explicit KeyedList(Deleter deleter) : deleter_(std::move(deleter)) {}

    int AddObject(const std::string& name, void* object);
    int AddUnique(const std::string& name, void* object); // -1 when the name exists
    int Add(const std::string& name) { return AddObject(name, nullptr); }
    int Count() const { return static_cast<int>(items_.size()); }
    int IndexOf(const std::string& name) const;
    void* Find(const std::string& name) const;
    void* Objects(int index) const { return items_.at(static_cast<size_t>(index)).object; }
    const std::string& Names(int index) const { return items_.at(static_cast<size_t>(index)).name; }
    void Remove(const std::string& name);
    void Delete(int index);
    void Clear();
    void FreeAll();
    void Sort();

    template <class T> T* FindAs(const std::string& name) const {
        return static_cast<T*>(Find(name));
    }
    template <class T> T* ObjectAs(int index) const { return static_cast<T*>(Objects(index)); }

private:
    struct Item {
        std::string name;
        std::string key;
        void* object;
    };
    void Reindex();

    std::vector<Item> items_;
    // Key -> index of the first pair with that key.
    std::unordered_map<std::string, int> index_;
    Deleter deleter_;
};

} // namespace skr

// The progress counters of a search: what it has found so far and how far its walk has come.
// The progress window and the result labels show them.
#pragma once

#include <cstdint>

namespace skr {

struct SearchCounters {
    uint64_t Found = 0;     // entries found (a text search: files with hits)
    uint64_t FoundSize = 0; // bytes of the found files (found folders add nothing)
    uint64_t Examined = 0;  // entries the walk looked at, past the options' exclusions
    uint64_t Folders = 0;   // folders walked

    SearchCounters& operator+=(const SearchCounters& o) {
        Found += o.Found;
        FoundSize += o.FoundSize;
        Examined += o.Examined;
        Folders += o.Folders;
        return *this;
    }
    bool operator==(const SearchCounters&) const = default;
};

} // namespace skr

// The kinds of search. A search's list and the result list that shows it have its kind, and
// the search pages, the progress window and the list writers arrange themselves by it.
#pragma once

#include <cstdint>

namespace skr {

enum class ListKind : uint32_t {
    DuplicateSetSide = 0, // one side (source or search folders) of a duplicates-by-set search
    Files = 1,            // "Search Files"
    Duplicates = 2,       // duplicates within the chosen drives and folders
    Text = 3,             // "Search Text"
    DuplicateSet = 4,     // duplicates against another set of folders
    Disks = 5,            // "Disks Overview"
    LargestFiles = 6      // the largest files of a folder, from the disks overview
};

// The kinds with the pages "Search Parameters" and "Ext.Parameters": files, duplicates, text.
constexpr bool HasSearchPages(ListKind kind) {
    return kind >= ListKind::Files && kind <= ListKind::Text;
}

} // namespace skr

/*
 * Looks up message texts by number in one static table and fills in at most one placeholder.
 * FormatMessage goes through MessageText, so both treat large and unknown numbers alike, and an
 * unknown number gives an empty string.
 */
#include "engine/Messages.h"

#include <map>

namespace skr {

namespace {
// Keep sorted by number; add the texts of a subsystem where they belong.
const std::map<int, const char*>& Table() {
    static const std::map<int, const char*> table = {
        {0, "Max. number of Drives/folders reached (%d)"},
        {2, "Smaller than 0 bytes doesn't make any sense..."},
        {3, "Size needs to be equal or larger"},
        {4, "Date needs to be equal or later"},
        {5, "No files found."},
        {6, "%s - Cannot open %s."},
        {8, "Enter a name."},
        {9, "Max. number of parameter names reached."},
        {10, "Parameters saved."},
        {11, "Parameters loaded."},
        {13, "Cannot delete: %s"},
        {14, "Parameter name doesn't exist."},
        {15, "Sorting found files..."},
        {17, "No duplicate files founds."},
        {18, "Comparing files..."},
        {19, "Cannot allocate buffers for csame."},
        {20, "Init. failed."},
        {22, "No text found."},
        {29, "Comparing files of size:"},
        {46, "Sorting could take a long time, sort list?"},
        {48, "Error in sorting file (TSameFilesThread.Execute)"},
        {49, "Error in sorting file (TSameFilesThread.Execute)"},
        {52, "Save Parameters"},
        {53, "Load Parameters"},
    };
    return table;
}
} // namespace

std::string MessageText(int n) {
    // Numbers from 10000 up are folded once: 10005 finds text 5, but 20005 becomes 10005 and finds
    // nothing.
    if (n >= 10000) n -= 10000;
    auto it = Table().find(n);
    return it == Table().end() ? std::string() : std::string(it->second);
}

std::string FormatMessage(int n, const std::string& arg) {
    std::string t = MessageText(n);
    // "%s" is looked for before "%d", and the first hit ends the call. Text 6 has two "%s": one
    // call fills the first and leaves the second as it stands.
    for (const char* ph : {"%s", "%d"}) {
        auto pos = t.find(ph);
        if (pos != std::string::npos) return t.replace(pos, 2, arg);
    }
    return t;
}

} // namespace skr

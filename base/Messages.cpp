#include "base/Messages.h"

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
        {7, "Enter and select at least one drive/folder to be searched."},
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
        {26, "Enter text to be searched."},
        {27, "Invalid hex-character entered."},
        {28, "Hex text has invalid length (needs to even number)."},
        {29, "Comparing files of size:"},
        {30, "Enter number of lines to be shown."},
        {31, "Searching file of size:"},
        {32, "Enter at least a file or a folder name."},
        {33, "Disk is full!"},
        {34, "Please select at least one file."},
        {35, "Please enter or select target folder."},
        {36, "Cannot write into selected folder."},
        {37, "Cannot create target folder."},
        {38, "Please select a drive or folder."},
        {46, "Sorting could take a long time, sort list?"},
        {47, "Folders does not exist or cannot be accessed."},
        {48, "Error in sorting file (TSameFilesThread.Execute)"},
        {49, "Error in sorting file (TSameFilesThread.Execute)"},
        {50, "Cannot allocate memory in TText.Go"},
        {52, "Save Parameters"},
        {53, "Load Parameters"},
        {54, "File saved."},
        {55, "File not saved."},
        {56, "Must be on same drive."},
        {57, "directory"},
        {58, "file"},
        {59, "Deleted files: %d, size: %s"},
        {60, "Cannot rename this file."},
        {61, "Deleted files:"},
        {62, "Seekraft cannot search in this folder."},
        {63, "Target folder does not exist, create it?"},
        {64, "Enter and select at least one source folder."},
        {65, "Enter and select at least one search folder."},
        {66, "Search folder %s and excluded folder %s are contradicting."},
        {67, "Search file %s and excluded file %s are contradicting."},
        {68, "Search file %s and excluded file %s are contradicting (from Options-Window)."},
        {69, "Source file filter %s and Exclude file %s are contradicting."},
    };
    return table;
}
} // namespace

std::string MessageText(int n) {
    if (n >= 10000) n -= 10000;
    auto it = Table().find(n);
    return it == Table().end() ? std::string() : std::string(it->second);
}

std::string FormatMessage(int n, const std::string& arg) {
    std::string t = MessageText(n);
    for (const char* ph : {"%s", "%d"}) {
        auto pos = t.find(ph);
        if (pos != std::string::npos) return t.replace(pos, 2, arg);
    }
    return t;
}

std::string FormatMessage(int n, std::initializer_list<std::string> args) {
    std::string t = MessageText(n), out;
    auto arg = args.begin();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == 's' || t[i + 1] == 'd') &&
            arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

} // namespace skr

/*
 * Turns message numbers into texts and fills in their placeholders. The texts sit in one constant
 * map, and both forms of FormatMessage fetch theirs through MessageText, so a number without an
 * entry gives an empty string all the way through, not an error. Arguments arrive as finished
 * strings: "%s" and "%d" only mark places and are not handed to printf, so a count has to be
 * turned into text by the caller.
 */
#include "base/Messages.h"

#include <map>

namespace skr {

namespace {
// Keep sorted by number; add the texts of a subsystem where they belong.
const std::map<Msg, const char*>& Table() {
    // Built on the first call and kept until the program ends, so a message can be asked for even
    // while other static objects are still being set up. The values point at string literals, so
    // nothing has to be freed.
    static const std::map<Msg, const char*> table = {
        {Msg::TooManyFolders, "Max. number of Drives/folders reached (%d)"},
        {Msg::SizeBelowZero, "Smaller than 0 bytes doesn't make any sense..."},
        {Msg::UpperSizeTooSmall, "Size needs to be equal or larger"},
        {Msg::LastDateTooEarly, "Date needs to be equal or later"},
        {Msg::NoFilesFound, "No files found."},
        {Msg::CannotOpen, "%s - Cannot open %s."},
        {Msg::NoFolderChosen, "Enter and select at least one drive/folder to be searched."},
        {Msg::EnterName, "Enter a name."},
        {Msg::TooManyParamNames, "Max. number of parameter names reached."},
        {Msg::ParamsSaved, "Parameters saved."},
        {Msg::ParamsLoaded, "Parameters loaded."},
        {Msg::CannotDelete, "Cannot delete: %s"},
        {Msg::NoSuchParamName, "Parameter name doesn't exist."},
        {Msg::SortingFoundFiles, "Sorting found files..."},
        {Msg::NoDuplicatesFound, "No duplicate files founds."},
        {Msg::ComparingFiles, "Comparing files..."},
        {Msg::NoCompareBuffers, "Cannot allocate buffers for csame."},
        {Msg::InitFailed, "Init. failed."},
        {Msg::NoTextFound, "No text found."},
        {Msg::EnterSearchText, "Enter text to be searched."},
        {Msg::InvalidHexCharacter, "Invalid hex-character entered."},
        {Msg::OddHexLength, "Hex text has invalid length (needs to even number)."},
        {Msg::ComparingFilesOfSize, "Comparing files of size:"},
        {Msg::EnterLineCount, "Enter number of lines to be shown."},
        {Msg::SearchingFileOfSize, "Searching file of size:"},
        {Msg::EnterFileOrFolderName, "Enter at least a file or a folder name."},
        {Msg::DiskFull, "Disk is full!"},
        {Msg::SelectAFile, "Please select at least one file."},
        {Msg::EnterTargetFolder, "Please enter or select target folder."},
        {Msg::CannotWriteFolder, "Cannot write into selected folder."},
        {Msg::CannotCreateTargetFolder, "Cannot create target folder."},
        {Msg::SelectDriveOrFolder, "Please select a drive or folder."},
        {Msg::AskSortLongList, "Sorting could take a long time, sort list?"},
        {Msg::FolderNotAccessible, "Folders does not exist or cannot be accessed."},
        {Msg::SortBySizeFailed, "Error in sorting file (TSameFilesThread.Execute)"},
        {Msg::SortByNameFailed, "Error in sorting file (TSameFilesThread.Execute)"},
        {Msg::NoTextSearchMemory, "Cannot allocate memory in TText.Go"},
        {Msg::SaveParamsCaption, "Save Parameters"},
        {Msg::LoadParamsCaption, "Load Parameters"},
        {Msg::FileSaved, "File saved."},
        {Msg::FileNotSaved, "File not saved."},
        {Msg::MustBeOnSameDrive, "Must be on same drive."},
        {Msg::WordDirectory, "directory"},
        {Msg::WordFile, "file"},
        {Msg::DeletedFilesAndSize, "Deleted files: %d, size: %s"},
        {Msg::CannotRename, "Cannot rename this file."},
        {Msg::DeletedFiles, "Deleted files:"},
        {Msg::CannotSearchFolder, "Seekraft cannot search in this folder."},
        {Msg::AskCreateTargetFolder, "Target folder does not exist, create it?"},
        {Msg::NoSourceFolderChosen, "Enter and select at least one source folder."},
        {Msg::NoSearchFolderChosen, "Enter and select at least one search folder."},
        {Msg::FolderContradiction, "Search folder %s and excluded folder %s are contradicting."},
        {Msg::MaskContradiction, "Search file %s and excluded file %s are contradicting."},
        {Msg::TextMaskContradiction,
         "Search file %s and excluded file %s are contradicting (from Options-Window)."},
        {Msg::SourceMaskContradiction,
         "Source file filter %s and Exclude file %s are contradicting."},
    };
    return table;
}
} // namespace

// Looks the number up with find, so an unknown one gives an empty string and the table stays as it
// is.
std::string MessageText(Msg m) {
    auto it = Table().find(m);
    return it == Table().end() ? std::string() : std::string(it->second);
}

std::string MessageText(int n) {
    // Both numberings meet here: 10005 becomes 5, while 5 stays 5. A gap in the numbering, such as
    // 1, still converts to a Msg, because the enum is based on int, and then simply isn't found.
    if (n >= kStringBase) n -= kStringBase;
    return MessageText(static_cast<Msg>(n));
}

std::string FormatMessage(Msg m, const std::string& arg) {
    std::string t = MessageText(m);
    // "%s" is tried over the whole text before "%d", wherever they stand, and only the first place
    // found is filled. A text with both, such as DeletedFilesAndSize, therefore needs the list
    // form below. Returning at once also keeps a "%d" inside the argument from being taken for a
    // place.
    for (const char* ph : {"%s", "%d"}) {
        auto pos = t.find(ph);
        if (pos != std::string::npos) return t.replace(pos, 2, arg);
    }
    return t;
}

// Copies the text from left to right and puts the next argument at each place, whichever of the
// two marks stands there. CannotOpen with "a" and "b" gives "a - Cannot open b."
std::string FormatMessage(Msg m, std::initializer_list<std::string> args) {
    std::string t = MessageText(m), out;
    auto arg = args.begin();
    for (size_t i = 0; i < t.size(); ++i) {
        // Once the arguments run out, further marks are copied as they stand; arguments left over
        // at the end are ignored. The arguments go straight to the output and are not scanned, so
        // a file name containing "%s" comes through unchanged.
        if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == 's' || t[i + 1] == 'd') &&
            arg != args.end()) {
            out += *arg++;
            // Steps over the letter of the mark; the loop itself steps over the "%".
            ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

} // namespace skr

/*
 * Builds a file's own found-list record, which then serves as the template for its text-line
 * records.
 */
#include "textsearch/TextRecords.h"

#include "base/TextSlots.h"
#include "search/FolderWalker.h"

#include <cstring>

namespace skr {

void BuildTextFileRecord(const std::string& folder, const WalkEntry& rec, TextFoundRecord& out,
                         WholePaths* paths) {
    // BuildFoundRecord is given only the File part, so the line text is emptied here.
    std::memset(out.Line, 0, sizeof out.Line);
    BuildFoundRecord(folder, rec, out.File, paths);
}

void BuildTextLineRecord(const TextFoundRecord& file, const TextScanSetup& setup, bool found,
                         std::string_view text, TextFoundRecord& out) {
    std::memcpy(&out.File, &file.File, sizeof out.File);
    // Kind and colour must follow the copy, which would overwrite them.
    out.File.Kind = kRecTextLine;
    const bool context = setup.Before > 0 || setup.After > 0;
    out.File.LineColour = found && context ? kFoundLineColour : kContextLineColour;
    SetShortString(out.Line, sizeof out.Line, text);
}

} // namespace skr

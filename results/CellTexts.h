// The cell texts of a result list row: the grid paints them and the list export writes them.
#pragma once

#include "records/SearchRecords.h"
#include "records/WholePaths.h"

#include <string>

namespace skr {

// " File": "*Folder*" for a folder, "entry*(archive)" for a file inside an archive, else the name;
// and the folder. Whole where `paths` (the table of the record's list) holds them.
std::string NameText(const FoundRecord& r, const WholePaths& paths);
std::string FolderText(const FoundRecord& r, const WholePaths& paths);
// The size as a count text in bytes, or the short size text when `shortSize`.
std::string SizeCellText(const FoundRecord& r, bool shortSize);
// The local date and time; the time is left out when it is exactly midnight.
std::string ModifiedText(double dt);
// Four characters from "----": "a" archive, "s" system, "r" read-only, "h" hidden.
std::string AttributesText(uint32_t attributes);
// The text after the last "/", "\" or ":" of an archive entry name.
std::string EntryFileNamePart(const std::string& entryName);

// Date format of the Modified column (strftime form); ISO order until the front end sets it.
void SetModifiedFormat(const std::string& dateFormat, const std::string& timeFormat);

} // namespace skr

// The rules of the Options page's two grids over the options record, so that the page only
// copies cells: the excluded folders ("Excl.", "Drive/Folder", "Subdir.") and the file masks
// left out of text searches.
#pragma once

#include "records/SearchRecords.h"
#include "settings/PageStates.h"

#include <string>
#include <string_view>
#include <vector>

namespace skr {

// The excluded folders of the record as grid rows (Search = "Excl.").
std::vector<FolderRow> ExcludedFolderRows(const OptionsRecord& o);
// Grid row r goes to entry r - 1; the record's list is cleared first.
void PutExcludedFolderRows(OptionsRecord& o, const std::vector<FolderRow>& rows);
// "Add": the folder (with trailing "/") with both check boxes set, unless it is listed
// already (exact comparison); the grid is then sorted by folder. At 100 rows shows
// TooManyFolders with 100 and returns false.
bool AddExcludedFolder(std::vector<FolderRow>& rows, const std::string& folder);

// An edited text-search exclusion mask is refused when it holds "*" and, as a pattern,
// matches the literal text "*" or "*.*" (it would leave out every file).
bool ExclusionMaskRefused(std::string_view mask);
// The non-empty trimmed cells, in order.
void PutTextExclusionMasks(OptionsRecord& o, const std::vector<std::string>& cells);
std::vector<std::string> TextExclusionMasks(const OptionsRecord& o);

} // namespace skr

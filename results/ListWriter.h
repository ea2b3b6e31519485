// The list writer of the result list export: a header line and one line per record, fields
// separated by a given character, CR LF line ends, the cell texts exactly as the grid shows them.
#pragma once

#include "engine/TVLM.h"

#include <ostream>
#include <string>

namespace skr {

// `listKind` is the kind of the search that made the list (text-line records are written as
// their line alone in text lists, an empty line separates duplicate groups in duplicate lists).
void WriteList(std::ostream& out, TVLM& records, int listKind, char separator, bool shortSize);
bool WriteListFile(const std::string& fileName, TVLM& records, int listKind, char separator,
                   bool shortSize);

} // namespace skr

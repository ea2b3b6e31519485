// The name rule of the duplicate searches: the comparison name of a found-file record (its
// name, or the file-name part of an archive entry), optionally without its extension, and the
// equality of two such names without regard to case.
#pragma once

#include "records/SearchRecords.h"
#include "records/WholePaths.h"

#include <string>
#include <string_view>

namespace skr {

// The name without its last "." and what follows ("a.b.txt" -> "a.b", ".profile" -> "").
std::string WithoutExtension(std::string_view name);

// The comparison name of a record as the user sees it, whole where `paths` (the table of the
// record's list) holds it.
std::string ComparisonName(const FoundRecord& r, const WholePaths& paths, bool ignoreExtension);

// The comparison name in upper case: two records have equal comparison names exactly when
// their keys are equal.
std::string ComparisonKey(const FoundRecord& r, const WholePaths& paths, bool ignoreExtension);

} // namespace skr

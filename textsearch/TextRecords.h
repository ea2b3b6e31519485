// The records a text search puts into its found list: a file's own record and its text-line
// records. Made in one place, whether the file was searched on the walk's thread or a helper.
#pragma once

#include "records/SearchRecords.h"
#include "records/WholePaths.h"
#include "textsearch/TextScanner.h"

#include <string>
#include <string_view>

namespace skr {

struct WalkEntry;

// Line colours of text-line records (0x00BBGGRR): found lines when context lines are shown,
// and context lines or found lines without context.
constexpr int32_t kFoundLineColour = 0x0000FF;
constexpr int32_t kContextLineColour = 0xFF0000;

// The file's own record, from the walk's data of the entry found in `folder`; a cut record's
// whole path goes into `paths` when given.
void BuildTextFileRecord(const std::string& folder, const WalkEntry& rec, TextFoundRecord& out,
                         WholePaths* paths);

// A text-line record of the file: its own record with the line's kind, colour and text.
void BuildTextLineRecord(const TextFoundRecord& file, const TextScanSetup& setup, bool found,
                         std::string_view text, TextFoundRecord& out);

} // namespace skr

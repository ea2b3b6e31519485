// The records a text search puts into its found list: a file's own record and its text-line
// records. Made in one place, whether the file was searched on the walk's thread or a helper.
#pragma once

#include "textsearch/TextScanner.h"
#include "records/SearchRecords.h"

#include <string>
#include <string_view>

namespace skr {

struct TWalkRec;

// Line colours of text-line records (0x00BBGGRR): found lines when context lines are shown,
// and context lines or found lines without context.
constexpr int32_t kFoundLineColour = 0x0000FF;
constexpr int32_t kContextLineColour = 0xFF0000;

// The file's own record, from the walk's data of the entry found in `folder`.
void BuildTextFileRecord(const std::string& folder, const TWalkRec& rec, TTextFoundRec& out);

// A text-line record of the file: its own record with the line's kind, colour and text.
void BuildTextLineRecord(const TTextFoundRec& file, const TTextScanSetup& setup, bool found,
                         std::string_view text, TTextFoundRec& out);

} // namespace skr

// The checks the search pages make before a search starts, over their page records: the pages
// only show the message these give.
#pragma once

#include "base/Messages.h"
#include "records/ListKind.h"
#include "records/SearchRecords.h"

#include <optional>
#include <string>

namespace skr {

// "Search Parameters": none when the search may start, else the message to show (no folder
// checked; a text search without text).
std::optional<Msg> CheckSimplePage(const SimpleCriteria& rec, ListKind kind);

// "Ext.Parameters": every problem on a line of its own (each line ending in "\n"), empty when
// there is none. `lists` are the walk lists built from the record; `options` give the masks
// left out of text searches. With `masksAreRegex` (the page's "Regular expression") the search
// masks are regular expressions: each must compile (the library's reason is the problem), and
// they are not compared with the wildcard masks left out.
std::string CheckExtendedPage(const ExtendedCriteria& rec, const WalkListSet& lists, ListKind kind,
                              const OptionsRecord& options, bool masksAreRegex = false);

// "Dup.Files by Set", collected in the same way.
std::string CheckDupSetPage(const DuplicateSetCriteria& rec);

// Whether the text search block holds a text to search (the hex codes in hex mode).
bool HasSearchText(const TextSearchBlock& t);

} // namespace skr

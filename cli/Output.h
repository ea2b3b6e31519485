// Writing a record list to standard output in the formats of the command line.
#pragma once

#include "cli/CliArgs.h"
#include "engine/TVLM.h"

#include <ostream>
#include <string>
#include <string_view>

namespace skr::cli {

// A JSON string literal of UTF-8 bytes; bytes that are not valid UTF-8 become \udcXX.
std::string JsonString(const std::string& s);
void AppendJsonString(std::string& out, std::string_view s);
// ISO 8601 local time to the second, e.g. 2011-03-01T14:30:00.
std::string IsoDateTime(double dt);

void WriteRecords(std::ostream& out, TVLM& records, int listKind, Format format);

} // namespace skr::cli

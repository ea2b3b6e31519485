// Settings of the process that both programs make at start, before any thread runs.
#pragma once

namespace skr {

// Raises the open-file limit to what the system allows: a deep walk keeps one open folder per
// level.
void PrepareProcess();

} // namespace skr

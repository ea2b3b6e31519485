// Settings of the process that both programs make at start, before any thread runs.
#pragma once

namespace skr {

// Raises the open-file limit to what the system allows: a deep walk keeps one open folder per
// level. Sets up the C library's allocator for the helper threads of the searches: each
// thread's heap grows in large steps and keeps what it freed, instead of growing page by page
// (a system call under the process's memory lock, which stalls the page faults of every other
// thread) and giving memory back only to grow again.
void PrepareProcess();

} // namespace skr

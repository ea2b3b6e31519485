// Settings of the process that both programs make at start, before any thread runs or any
// file is opened.
#pragma once

namespace skr {

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null, read-only, before any
// other file is opened: a file the program opens later (a list's spill file) must never take
// the number of standard output and receive what is written there, and writing to an output
// that was closed still fails. Called first by PrepareProcess.
void OpenStandardDescriptors();

// Raises the open-file limit to what the system allows: a deep walk keeps one open folder per
// level. Sets up the C library's allocator for the helper threads of the searches: each
// thread's heap grows in large steps and keeps what it freed, instead of growing page by page
// (a system call under the process's memory lock, which stalls the page faults of every other
// thread) and giving memory back only to grow again.
void PrepareProcess();

// For a process that runs search after search, each on helper threads of its own (the window
// program): the C library's allocator shares at most four heaps among all threads, unless
// MALLOC_ARENA_MAX says how many. Each heap keeps what it freed (above), and a new thread takes
// the heap of one that ended or makes another (up to eight for each processor), so with a heap
// for each thread the memory kept grows with every search that spreads over more of them.
// Called before the first search: the C library fixes the limit once it has made eight heaps.
// A heap then keeps at most 8 MB free at its top, not 64 MB.
void ShareFewHeaps();
// At the end of a run in such a process: gives the free memory inside the heaps back to the
// system (what a search freed below memory still in use stays resident otherwise).
void GiveBackFreeMemory();

} // namespace skr

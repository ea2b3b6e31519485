/*
 * Makes sure that a found list is written by one thread only, the main thread or the stop
 * watchdog. The constructor registers WriteFound as the pending output and the destructor takes it
 * back, since the callback holds `this`. Both sides swap the same flag, and whoever finds it unset
 * writes.
 */
#include "cli/FoundListOutput.h"

#include "cli/Output.h"
#include "frontend/CoreUi.h"
#include "search/SearchOperation.h"

#include <iostream>
#include <thread>
#include <unistd.h>

namespace skr::cli {

FoundListOutput::FoundListOutput(SearchOperation& op, ListKind kind, Format format)
    : op_(op), kind_(kind), format_(format) {
    SetPendingOutput([this](std::chrono::milliseconds patience) { return WriteFound(patience); });
}

FoundListOutput::~FoundListOutput() {
    SetPendingOutput(nullptr);
}

void FoundListOutput::Claim() {
    // The exchange returns the old value, so false means this thread was first.
    if (!taken_.exchange(true)) return;
    // The watchdog writes and then ends the program.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int64_t FoundListOutput::WriteAtEnd(RecordList* list) {
    Claim();
    return list ? WriteRecords(std::cout, *list, kind_, format_) : 0;
}

bool FoundListOutput::WriteFound(std::chrono::milliseconds patience) {
    if (taken_.exchange(true)) return true; // the main thread writes the list
    Ui().Progress->Close();                 // the progress line goes, as at the run's end
    const auto until = std::chrono::steady_clock::now() + patience;
    SeizedLists found = op_.SeizeFound(until);
    int64_t all = 0;
    // Counted before writing, so that a list cut short by the deadline or an output error shows as
    // a difference.
    for (RecordList* list : found.Lists) all += list->Count();
    const bool whole = WriteRecords(std::cout, found.Lists, kind_, format_, until) == all;
    if (!found.Whole || !whole) {
        const char text[] = "seekraft-cli: part of what was found could not be written in time\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, sizeof text - 1);
    }
    return found.Whole && whole;
}

} // namespace skr::cli

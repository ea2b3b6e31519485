// FoundListOutput: how a search function of seekraft-cli writes the list it found. Normally
// the main thread writes it once the run is over; when the run does not end after a stop (a
// walk or a comparison stuck in a call that never returns), the stop watchdog writes what the
// run has found so far instead, before it ends the program. Whichever comes first writes; the
// other writes nothing.
#pragma once

#include "cli/CliArgs.h"
#include "records/ListKind.h"
#include "records/RecordList.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace skr {
class SearchOperation;
}

namespace skr::cli {

class FoundListOutput {
public:
    // From here on the watchdog may write what `op` has found, as `kind` in `format`.
    FoundListOutput(SearchOperation& op, ListKind kind, Format format);
    ~FoundListOutput();
    FoundListOutput(const FoundListOutput&) = delete;
    FoundListOutput& operator=(const FoundListOutput&) = delete;

    // On the main thread, once the run is over and before anything is written for it: the
    // output is this thread's from now on. Never returns when the watchdog has taken it (the
    // watchdog ends the program).
    void Claim();
    // Claims the output and writes `list` (none: nothing); returns the records written.
    int64_t WriteAtEnd(RecordList* list);

private:
    // The watchdog's part: takes what the run found, within `patience`, and writes it.
    bool WriteFound(std::chrono::milliseconds patience);

    SearchOperation& op_;
    ListKind kind_;
    Format format_;
    std::atomic<bool> taken_{false};
};

} // namespace skr::cli

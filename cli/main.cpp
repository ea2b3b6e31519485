// seekraft-cli: the command-line front end over the search core.
#include "archives/ArchiveReader.h"
#include "base/FileSystem.h"
#include "base/ProcessSetup.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "frontend/CoreUi.h"
#include "search/SearchOperation.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

const char* kUsage = "Usage: seekraft-cli FUNCTION [options] ...\n"
                     "Functions:\n"
                     "  find   [criteria] FOLDER...      file search\n"
                     "  dups   [criteria] FOLDER...      duplicate files\n"
                     "  dupset --source DIR... --search DIR...  duplicates by set\n"
                     "  large  [-n N] [criteria] FOLDER  the largest files\n"
                     "  text   [criteria] (--text T | --hex H) [...] FOLDER...  text in files\n"
                     "  params list | show NAME          the saved parameter sets\n"
                     "  disks                            the drive list\n"
                     "Run 'seekraft-cli FUNCTION --help' for the options of a function.\n";

// With TZ unset, every local-time conversion (libarchive converts each ZIP and CAB entry's
// time) makes the C library look at /etc/localtime again; naming that same zone once, before
// any thread starts, saves two stat calls per archive entry and changes no result.
void PinLocalTimeZone() {
    if (!std::getenv("TZ")) setenv("TZ", ":/etc/localtime", 0);
}

} // namespace

int main(int argc, char** argv) {
    using namespace skr;
    using namespace skr::cli;
    PrepareProcess(); // first: descriptors 0, 1 and 2 open before any other file
    std::ios::sync_with_stdio(false);
    PinLocalTimeZone();
    TerminalMessages messages;
    TerminalProgress progress;
    TerminalMainView totals;
    TerminalEvents events;
    SetUi(&messages, &progress, &totals, &events);
    InstallStopSignals();
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return kExitFailure;
    }
    std::string fn = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    int rc = kExitFailure;
    try {
        if (fn == "find")
            rc = RunFind(args);
        else if (fn == "dups")
            rc = RunDups(args);
        else if (fn == "dupset")
            rc = RunDupSet(args);
        else if (fn == "text")
            rc = RunText(args);
        else if (fn == "large")
            rc = RunLarge(args);
        else if (fn == "params")
            rc = RunParams(args);
        else if (fn == "disks")
            rc = RunDisks(args);
        else if (fn == "-h" || fn == "--help" || fn == "help") {
            std::fputs(kUsage, stdout);
            rc = kExitOk;
        } else {
            std::fprintf(stderr, "seekraft-cli: unknown function '%s'\n%s", fn.c_str(), kUsage);
            rc = kExitFailure;
        }
    } catch (const UsageError& e) {
        std::fprintf(stderr, "seekraft-cli: %s\n", e.what());
        rc = kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seekraft-cli: %s\n", e.what());
        rc = kExitFailure;
    }
    errno = 0;
    if (!std::cout.flush()) NoteOutputError();
    if (StopRequested() && rc != kExitFailure && !OutputError()) {
        // What was found until the stop has been written; the status says it is not all.
        std::fputs("Search stopped.\n", stderr);
        rc = kExitStopped;
    }
    // What the run passed over is said with its count.
    SearchOperation* op = CurrentSearch();
    if (op && op->Skips.Any())
        std::fprintf(stderr, "seekraft-cli: %s\n", op->Skips.Summary().c_str());
    const RefusedExpansions refused = RefusedEntries();
    if (refused.Count > 0 && op &&
        op->Skips.Count(SkipReason::EntryTooLarge) == static_cast<int64_t>(refused.Count))
        // Counted in the sentence above: only why, and the last one.
        std::fprintf(stderr,
                     "seekraft-cli: %s beyond the bound of [ARCHIVE] in skr.ini (last: %s)\n",
                     refused.Count == 1 ? "it expands" : "they expand", refused.Last.c_str());
    else if (refused.Count > 0)
        std::fprintf(stderr,
                     "seekraft-cli: %llu archive entr%s left out: %s expand%s beyond the bound "
                     "of [ARCHIVE] in skr.ini (last: %s)\n",
                     static_cast<unsigned long long>(refused.Count),
                     refused.Count == 1 ? "y was" : "ies were", refused.Count == 1 ? "it" : "they",
                     refused.Count == 1 ? "s" : "", refused.Last.c_str());
    // The totals the window would show, last, on a terminal only.
    if (std::string summary = totals.Summary();
        !summary.empty() && isatty(STDERR_FILENO) && !OutputError())
        std::fprintf(stderr, "%s\n", summary.c_str());
    // The search's files (its list, extracted copies) go before the program ends.
    FreeCurrentSearch();
    EndWorkFolder();
    SetUi(nullptr, nullptr, nullptr, nullptr);
    if (int e = OutputError()) {
        if (e == EPIPE) {
            // The reader went (as with head): the program ends as by the signal, as usual.
            signal(SIGPIPE, SIG_DFL);
            raise(SIGPIPE);
        }
        std::fprintf(stderr, "seekraft-cli: the output could not be written: %s\n",
                     std::strerror(e));
        return kExitFailure;
    }
    return rc;
}

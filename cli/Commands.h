// The functions of seekraft-cli; each returns the exit status.
#pragma once

#include "cli/CliArgs.h"
#include "records/ListKind.h"

#include <string>
#include <vector>

namespace skr::cli {

// The exit statuses of seekraft-cli.
enum ExitStatus : int {
    kExitOk = 0,           // something found, or what was asked for shown
    kExitNothingFound = 1, // the search or list is empty
    kExitFailure = 2,      // bad usage, or input or output that could not be read or written
    kExitPartFailed = 3,   // the run failed part-way: what was done is written, with what failed
    kExitStopped = 130     // stopped by Ctrl-C or SIGTERM (what was found until then is written)
};

int RunFind(const std::vector<std::string>& args);
int RunText(const std::vector<std::string>& args);
int RunLarge(const std::vector<std::string>& args);
int RunDisks(const std::vector<std::string>& args);
int RunDups(const std::vector<std::string>& args);
int RunDupSet(const std::vector<std::string>& args);

// Loads the stored options of the data folder (defaults when there is no record store), then
// applies the command line's option flags; also sets the tuning values from "skr.ini".
void PrepareOptions(const CommonArgs& args);

// With --param-set, the criteria of that saved set of the data folder, with those given on
// the command line in place of the set's; adds the set's folders to args.Folders when the
// command line gives none. Duplicates also take the set's duplicate flags.
void ApplyParamSet(CommonArgs& args, ListKind kind);

// "params list" and "params show NAME": the saved parameter sets.
int RunParams(const std::vector<std::string>& args);

// Prints the outcome of a search that found nothing and returns kExitNothingFound.
int NothingFound(const std::string& text);

} // namespace skr::cli

// The functions of seekraft-cli; each returns the exit status.
#pragma once

#include "cli/CliArgs.h"
#include "records/ListKind.h"

#include <string>
#include <vector>

namespace skr {
class SearchOperation;
} // namespace skr

namespace skr::cli {

// The exit statuses of seekraft-cli.
enum ExitStatus : int {
    kExitOk = 0,           // something found, or what was asked for shown
    kExitNothingFound = 1, // the search or list is empty
    kExitFailure = 2,      // bad usage, or input or output that could not be read or written
    kExitIncomplete = 3,   // the run failed part-way: what was found is written, not all of it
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
// the command line in place of the set's; the set's folders when the command line gives none.
// Duplicates also take the set's duplicate flags. An empty or unknown name is a UsageError.
void ApplyParamSet(CommonArgs& args, ListKind kind);

// What every search function does before its search, after its own flags: the parameter set,
// the folders (each must exist; one folder once), the stored options and the walk lists, then
// the checks of the "Ext.Parameters" page for `kind`. Any problem is a UsageError.
void PrepareSearch(CommonArgs& args, ListKind kind, const std::string& function);

// The exit status at the end of a search that wrote `written` records: kExitIncomplete with
// a message when the run lost part of what it found, else kExitOk, or NothingFound(nothing)
// when nothing was written.
int SearchOutcome(const SearchOperation& op, int64_t written, const std::string& nothing);

// "params list" and "params show NAME": the saved parameter sets.
int RunParams(const std::vector<std::string>& args);

// Prints the outcome of a search that found nothing and returns kExitNothingFound.
int NothingFound(const std::string& text);

} // namespace skr::cli

// The steps every search function of seekraft-cli shares: what it checks before the search
// (parameter set, folders, options, the page checks) and how its end becomes the exit status.
#include "base/NumberTexts.h"
#include "cli/Commands.h"
#include "search/SearchOperation.h"
#include "settings/SearchChecks.h"
#include "settings/SearchContext.h"

#include <cstdio>

namespace skr::cli {

int NothingFound(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return kExitNothingFound;
}

void PrepareSearch(CommonArgs& args, ListKind kind, const std::string& function) {
    ApplyParamSet(args, kind);
    if (!args.Extended.Folders[0][0]) throw UsageError(function + " needs at least one FOLDER");
    PrepareOptions(args);
    CheckSearchFolders(args.Extended, Tuning().OptimizeSearchList);
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, args.Extended, Tuning().OptimizeSearchList, WalkLists());
    std::string problems = CheckExtendedPage(args.Extended, WalkLists(), kind, Options());
    if (!problems.empty()) {
        problems.pop_back(); // each line ends in "\n"; the message gets its own
        throw UsageError(problems);
    }
}

int SearchOutcome(const SearchOperation& op, int64_t written, const std::string& nothing) {
    std::string loss = op.Loss();
    if (!loss.empty()) {
        std::fprintf(stderr,
                     "seekraft-cli: the run failed part-way (%s): %s records written, the rest "
                     "of what it found is missing\n",
                     loss.c_str(), CountText(written).c_str());
        return kExitIncomplete;
    }
    if (written == 0) return NothingFound(nothing);
    return kExitOk;
}

} // namespace skr::cli

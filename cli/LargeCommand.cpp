// seekraft-cli large: the largest files below a folder, with the criteria of the file search.
#include "base/Messages.h"
#include "cli/Commands.h"
#include "cli/FoundListOutput.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "disks/LargestFiles.h"

#include <iostream>

namespace skr::cli {

// The same course as a file search, with a LargestFiles operation that is given the wanted count.
int RunLarge(const std::vector<std::string>& argv) {
    CommonArgs args;
    int wanted = 10;
    OptionTable table("large");
    table.Group("Largest files");
    table.Add(
        {{"-n"}, "N", "how many files to list, 1 to 1000 (default 10)", [&](const std::string& v) {
             // The handler runs during parsing, so `wanted` keeps its 10 unless -n is given.
             wanted = ParseCount("-n", v, 1, 1000);
         }});
    AddCriteria(table, args, CriteriaSet::Extended);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, true);
    ParseSearchArgs(table, args, argv);
    if (args.Help) {
        std::cout << "Usage: seekraft-cli large [-n N] [options] FOLDER\n"
                     "Finds the N largest plain files below the folder, largest first (files of\n"
                     "equal size in the order they were met). The criteria choose among them.\n\n"
                  << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    if (args.Folders.size() > 1) throw UsageError("large takes one FOLDER");
    // No folder is fine with --param-set, as the saved set can supply it; PrepareSearch does that
    // below. Otherwise this gives a clearer message before any settings are loaded.
    if (args.Folders.empty() && !args.ParamSet)
        throw UsageError(MessageText(Msg::SelectDriveOrFolder));
    PrepareSearch(args, ListKind::LargestFiles, "large");

    auto op = std::make_unique<LargestFiles>(wanted, args.Extended);
    op->NameRegexes = NameRegexesOf(args);
    // Kept because the ownership moves to SetCurrentSearch.
    SearchOperation* f = op.get();
    SetCurrentSearch(std::move(op));
    // Registered before the run, so that a stuck run can still have its files written.
    FoundListOutput output(*f, f->Kind, args.OutFormat);
    RunToEnd(*f);
    Ui().Progress->Close();
    int64_t written = output.WriteAtEnd(f->Records.get());
    // The fixed text is used only when no record was written.
    return SearchOutcome(*f, written, MessageText(Msg::NoFilesFound));
}

} // namespace skr::cli

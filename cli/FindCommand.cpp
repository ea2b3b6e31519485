// seekraft-cli find: the file search.
#include "cli/Commands.h"
#include "cli/FoundListOutput.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "search/SearchOperation.h"

#include <iostream>

namespace skr::cli {

// The saved set, folders and options are settled by PrepareSearch before the operation is made,
// because the search is built from args.Extended.
int RunFind(const std::vector<std::string>& argv) {
    CommonArgs args;
    OptionTable table("find");
    AddCriteria(table, args, CriteriaSet::Extended);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, true);
    ParseSearchArgs(table, args, argv);
    if (args.Help) {
        std::cout << "Usage: seekraft-cli find [options] FOLDER...\n"
                     "Finds files (and folders with --folders) below the folders.\n\n"
                  << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    PrepareSearch(args, ListKind::Files, "find");

    // Null when the progress object is of another type; the fixed text is then used at the end.
    auto* progress = dynamic_cast<TerminalProgress*>(Ui().Progress);
    auto op = std::make_unique<FileSearch>(false, &args.Extended, nullptr);
    op->NameRegexes = NameRegexesOf(args);
    // SetCurrentSearch takes the ownership, so the rest works through this pointer.
    SearchOperation* f = op.get();
    SetCurrentSearch(std::move(op));
    FoundListOutput output(*f, f->Kind, args.OutFormat);
    RunToEnd(*f);
    Ui().Progress->Close();
    int64_t written = output.WriteAtEnd(f->Records.get());
    // When nothing was written, the last information the progress received is the better answer,
    // as it may say why; an empty one falls back to the fixed text.
    return SearchOutcome(*f, written,
                         progress && !progress->LastInfo.empty() ? progress->LastInfo
                                                                 : "No files found.");
}

} // namespace skr::cli

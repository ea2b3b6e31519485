#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "search/SearchOperation.h"
#include "settings/SearchContext.h"

#include <cstdio>
#include <iostream>

namespace skr::cli {

int NothingFound(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return kExitNothingFound;
}

int RunFind(const std::vector<std::string>& argv) {
    CommonArgs args = ParseCommon(argv, nullptr, nullptr);
    if (args.Help) {
        std::cout << "Usage: seekraft-cli find [criteria] FOLDER...\n"
                     "Finds files (and folders with --folders) below the folders.\n\n"
                  << CommonHelp();
        return kExitOk;
    }
    ApplyParamSet(args, ListKind::Files);
    if (args.Folders.empty()) throw UsageError("find needs at least one FOLDER");
    PrepareOptions(args);
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, args.Extended, Tuning().OptimizeSearchList, WalkLists());

    TerminalProgress* progress = dynamic_cast<TerminalProgress*>(Ui().Progress);
    auto op = std::make_unique<FileSearch>(false, &args.Extended, nullptr);
    op->NameRegexes = NameRegexesOf(args);
    SearchOperation* f = op.get();
    SetCurrentSearch(std::move(op));
    RunToEnd(*f);
    Ui().Progress->Close();
    if (!f->Records || f->Records->Count() == 0)
        return NothingFound(progress && !progress->LastInfo.empty() ? progress->LastInfo
                                                                    : "No files found.");
    WriteRecords(std::cout, *f->Records, f->Kind, args.OutFormat);
    return kExitOk;
}

} // namespace skr::cli

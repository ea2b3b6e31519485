#include "base/Messages.h"
#include "base/TextSlots.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "disks/LargestFiles.h"
#include "settings/SearchContext.h"

#include <iostream>
#include <sys/stat.h>

namespace skr::cli {

namespace {
struct LargeArgs {
    int Wanted = 10;
};

int ParseLarge(void* ctx, const std::vector<std::string>& a, size_t i) {
    auto* la = static_cast<LargeArgs*>(ctx);
    if (a[i] != "-n") return 0;
    if (i + 1 >= a.size()) throw UsageError("-n needs a number");
    const std::string& v = a[i + 1];
    if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("-n needs a number from 1 to 1000");
    int n = std::stoi(v);
    if (n < 1 || n > 1000) throw UsageError("-n needs a number from 1 to 1000");
    la->Wanted = n;
    return 2;
}
} // namespace

int RunLarge(const std::vector<std::string>& argv) {
    LargeArgs la;
    CommonArgs args = ParseCommon(argv, ParseLarge, &la);
    if (args.Help) {
        std::cout << "Usage: seekraft-cli large [-n N] FOLDER\n"
                     "Finds the N largest files (default 10) below the folder, largest first.\n"
                     "Takes -m MASK, --regex REGEX and the option flags of 'find'.\n";
        return kExitOk;
    }
    if (args.Folders.empty()) throw UsageError(MessageText(Msg::SelectDriveOrFolder));
    if (args.Folders.size() > 1) throw UsageError("large takes one FOLDER");
    std::string folder = AbsoluteFolder(args.Folders[0]);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw UsageError(MessageText(Msg::FolderNotAccessible));
    PrepareOptions(args);
    SimpleCriteria criteria = LargeFilesCriteria(folder);
    std::string mask = GetZ(args.Extended.Masks[0]);
    // Regular expressions without a mask choose the names alone.
    if (!mask.empty() || !args.NameRegexes.empty()) SetZ(criteria.Mask, mask);
    MakeWalkLists(true, criteria, EmptyExtendedCriteria(), Tuning().OptimizeSearchList,
                  WalkLists());
    auto op = std::make_unique<LargestFiles>(la.Wanted, criteria);
    op->NameRegexes = NameRegexesOf(args);
    SearchOperation* f = op.get();
    SetCurrentSearch(std::move(op));
    RunToEnd(*f);
    Ui().Progress->Close();
    if (!f->Records || f->Records->Count() == 0)
        return NothingFound(MessageText(Msg::NoFilesFound));
    WriteRecords(std::cout, *f->Records, f->Kind, args.OutFormat);
    return kExitOk;
}

} // namespace skr::cli

// seekraft-cli dups and dupset: duplicate files among the found files, and files of search
// folders that duplicate files of source folders.
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "settings/SearchContext.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace skr::cli {

namespace {

struct DupFlags {
    bool Content = false, Name = false, IgnoreExt = false;
    std::vector<std::string> Source, Search;
    bool SetMode = false;
};

// The duplicate options, and for dupset the two folder lists.
int ParseDupArg(void* ctx, const std::vector<std::string>& a, size_t i) {
    auto* f = static_cast<DupFlags*>(ctx);
    const std::string& s = a[i];
    if (s == "--content") return f->Content = true, 1;
    if (s == "--name") return f->Name = true, 1;
    if (s == "--ignore-ext") return f->IgnoreExt = true, 1;
    if (f->SetMode && (s == "--source" || s == "--search")) {
        auto& list = s == "--source" ? f->Source : f->Search;
        size_t j = i + 1;
        while (j < a.size() && !a[j].empty() && a[j][0] != '-') list.push_back(a[j++]);
        if (j == i + 1) throw UsageError(s + " needs at least one FOLDER");
        return static_cast<int>(j - i);
    }
    return 0;
}

void CheckFlags(const DupFlags& f, bool sameName) {
    if (f.IgnoreExt && !sameName) throw UsageError("--ignore-ext needs --name");
}

const char* kDupsUsage =
    "Usage: seekraft-cli dups [criteria] [--content] [--name] [--ignore-ext] FOLDER...\n"
    "Finds duplicate files among the files found below the folders: --content the same size\n"
    "and bytes (the default), --name the same name (without regard to case), both together\n"
    "the same name and content; --ignore-ext compares names without their extensions.\n"
    "Symbolic links and special files are never compared, and two paths of one file (hard\n"
    "links, the same file reached twice) are never taken for two copies.\n\n";

const char* kDupSetUsage =
    "Usage: seekraft-cli dupset --source FOLDER... --search FOLDER... [-m MASK] [-x MASK]\n"
    "                           [--no-subdirs] [--content] [--name] [--ignore-ext] [options]\n"
    "Lists the files below the search folders that duplicate files below the source folders.\n"
    "Only search-set files are listed (never a source file, never a file that is also in the\n"
    "source set), grouped by the source file they duplicate. -m masks (Source File Filters)\n"
    "and -x masks (Exclude Files) apply to both sets.\n\n";

int WriteDuplicates(RecordList* list, ListKind kind, Format format) {
    if (!list || list->Count() == 0) return NothingFound(MessageText(Msg::NoDuplicatesFound));
    // The list writer puts an empty line between groups of a duplicate list.
    ListKind layout =
        (format == Format::Csv || format == Format::Tab) ? ListKind::Duplicates : kind;
    WriteRecords(std::cout, *list, layout, format);
    return kExitOk;
}

} // namespace

int RunDups(const std::vector<std::string>& argv) {
    DupFlags flags;
    CommonArgs args = ParseCommon(argv, ParseDupArg, &flags);
    if (args.Help) {
        std::cout << kDupsUsage << CommonHelp();
        return kExitOk;
    }
    if (flags.Content) args.Extended.SameContent = 1;
    if (flags.Name) args.Extended.SameFilename = 1;
    if (flags.IgnoreExt) args.Extended.IgnoreExtension = 1;
    ApplyParamSet(args, ListKind::Duplicates);
    if (!args.Extended.SameContent && !args.Extended.SameFilename) args.Extended.SameContent = 1;
    CheckFlags(flags, args.Extended.SameFilename != 0);
    if (args.Folders.empty()) throw UsageError("dups needs at least one FOLDER");
    PrepareOptions(args);
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, args.Extended, Tuning().OptimizeSearchList, WalkLists());

    auto op = std::make_unique<DuplicateSearch>(false, &args.Extended, nullptr);
    op->NameRegexes = NameRegexesOf(args);
    DuplicateSearch* s = op.get();
    SetCurrentSearch(std::move(op));
    RunToEnd(*s);
    Ui().Progress->Close();
    return WriteDuplicates(s->Shown, ListKind::Duplicates, args.OutFormat);
}

int RunDupSet(const std::vector<std::string>& argv) {
    DupFlags flags;
    flags.SetMode = true;
    CommonArgs args = ParseCommon(argv, ParseDupArg, &flags, false);
    if (args.Help) {
        std::cout << kDupSetUsage << CommonHelp();
        return kExitOk;
    }
    const ExtendedCriteria& x = args.Extended;
    if (x.Size.Type != kCriterionNone || x.Date.Type != kCriterionNone || x.AttrReadOnly ||
        x.AttrSystem || x.AttrHidden || x.AttrArchive || x.ExclFolders[0][0])
        throw UsageError("dupset takes masks (-m, -x) but no --size, --date, --attr or "
                         "--exclude-folder");
    if (!args.ParamSet.empty()) throw UsageError("dupset takes no --param-set");
    if (flags.Source.empty()) throw UsageError("dupset needs --source FOLDER...");
    if (flags.Search.empty()) throw UsageError("dupset needs --search FOLDER...");
    if (!flags.Content && !flags.Name) flags.Content = true;
    CheckFlags(flags, flags.Name);

    auto rec = std::make_unique<DuplicateSetCriteria>(EmptyDupSet());
    std::memcpy(rec->SourceMasks, x.Masks, sizeof rec->SourceMasks);
    std::memcpy(rec->ExclMasks, x.ExclMasks, sizeof rec->ExclMasks);
    // Both lists go through the folder parser of the criteria: absolute, with trailing "/".
    bool subdirs = true;
    for (const auto& a : argv)
        if (a == "--no-subdirs") subdirs = false;
    auto put = [&](const std::vector<std::string>& folders, char(*slots)[kFolderSlot],
                   uint8_t* search, uint8_t* subdir) {
        ExtendedCriteria tmp = EmptyExtendedCriteria();
        PutFolders(tmp, folders, subdirs);
        std::memcpy(slots, tmp.Folders, sizeof tmp.Folders);
        std::memcpy(search, tmp.FolderSearch, kSlots);
        std::memcpy(subdir, tmp.FolderSubdir, kSlots);
    };
    put(flags.Source, rec->SourceFolders, rec->SourceSearch, rec->SourceSubdir);
    put(flags.Search, rec->SearchFolders, rec->SearchSearch, rec->SearchSubdir);
    rec->SameContent = flags.Content;
    rec->SameFilename = flags.Name;
    rec->IgnoreExtension = flags.IgnoreExt;
    PrepareOptions(args);

    auto op = std::make_unique<DuplicateSetSearch>(*rec);
    DuplicateSetSearch* d = op.get();
    SetCurrentSearch(std::move(op));
    d->Go();
    // Multi-threaded walks (and the comparison after them) go on on threads of their own:
    // Ctrl-C is watched here until they are done.
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        d->WaitForWalks();
        done = true;
    });
    for (bool told = false; !done; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (!told && StopRequested()) {
            d->Stop();
            told = true;
        }
    waiter.join();
    Ui().Progress->Close();
    return WriteDuplicates(d->Shown, ListKind::DuplicateSet, args.OutFormat);
}

} // namespace skr::cli

// seekraft-cli dups and dupset: duplicate files among the found files, and files of search
// folders that duplicate files of source folders.
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "settings/SearchChecks.h"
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
};

void AddDupFlags(OptionTable& t, DupFlags& f) {
    t.Group("Duplicates");
    t.Add({{"--content"}, "", "the same size and bytes (the default)", [&](const std::string&) {
               f.Content = true;
           }});
    t.Add({{"--name"},
           "",
           "the same name, without regard to case (with --content: both)",
           [&](const std::string&) { f.Name = true; }});
    t.Add({{"--ignore-ext"},
           "",
           "with --name: names without their last extension",
           [&](const std::string&) { f.IgnoreExt = true; }});
}

void CheckFlags(const DupFlags& f, bool sameName) {
    if (f.IgnoreExt && !sameName) throw UsageError("--ignore-ext needs --name");
}

const char* kDupsUsage =
    "Usage: seekraft-cli dups [options] FOLDER...\n"
    "Finds duplicate files among the files found below the folders. Symbolic links and\n"
    "special files are never compared, and two paths of one file (hard links, the same file\n"
    "reached twice) are never taken for two copies.\n\n";

const char* kDupSetUsage =
    "Usage: seekraft-cli dupset --source FOLDER... --search FOLDER... [options]\n"
    "Lists the files below the search folders that duplicate files below the source folders.\n"
    "Only search-set files are listed (never a source file, never a file that is also in the\n"
    "source set), grouped by the source file they duplicate. -m masks (Source File Filters)\n"
    "and -x masks (Exclude Files) apply to both sets.\n\n";

// Writes the duplicate list and gives the exit status.
int WriteDuplicates(const SearchOperation& op, RecordList* list, ListKind kind, Format format) {
    int64_t written = list ? WriteRecords(std::cout, *list, kind, format) : 0;
    return SearchOutcome(op, written, MessageText(Msg::NoDuplicatesFound));
}

// Both folder lists of dupset, as the criteria's folder slots: absolute, with trailing "/",
// each an existing folder, one folder once.
void PutSetFolders(const std::vector<std::string>& folders, bool subdirs,
                   char (*slots)[kFolderSlot], uint8_t* search, uint8_t* subdir) {
    auto tmp = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    PutFolders(*tmp, folders, subdirs);
    CheckSearchFolders(*tmp, Tuning().OptimizeSearchList);
    std::memcpy(slots, tmp->Folders, sizeof tmp->Folders);
    std::memcpy(search, tmp->FolderSearch, kSlots);
    std::memcpy(subdir, tmp->FolderSubdir, kSlots);
}

} // namespace

int RunDups(const std::vector<std::string>& argv) {
    DupFlags flags;
    CommonArgs args;
    OptionTable table("dups");
    AddDupFlags(table, flags);
    AddCriteria(table, args, CriteriaSet::Extended);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, true);
    ParseSearchArgs(table, args, argv);
    if (args.Help) {
        std::cout << kDupsUsage << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    if (flags.Content) args.Extended.SameContent = 1;
    if (flags.Name) args.Extended.SameFilename = 1;
    if (flags.IgnoreExt) args.Extended.IgnoreExtension = 1;
    PrepareSearch(args, ListKind::Duplicates, "dups");
    if (!args.Extended.SameContent && !args.Extended.SameFilename) args.Extended.SameContent = 1;
    CheckFlags(flags, args.Extended.SameFilename != 0);

    auto op = std::make_unique<DuplicateSearch>(false, &args.Extended, nullptr);
    op->NameRegexes = NameRegexesOf(args);
    DuplicateSearch* s = op.get();
    SetCurrentSearch(std::move(op));
    RunToEnd(*s);
    Ui().Progress->Close();
    // The list writer puts an empty row between the groups of a duplicate list.
    return WriteDuplicates(*s, s->Shown, ListKind::Duplicates, args.OutFormat);
}

int RunDupSet(const std::vector<std::string>& argv) {
    DupFlags flags;
    CommonArgs args;
    OptionTable table("dupset");
    table.Group("Folders");
    table.Add({{"--source"},
               "FOLDER",
               "the source folders, whose files are looked for",
               [&](const std::string& v) { flags.Source.push_back(v); },
               true});
    table.Add({{"--search"},
               "FOLDER",
               "the folders searched for duplicates of them",
               [&](const std::string& v) { flags.Search.push_back(v); },
               true});
    AddDupFlags(table, flags);
    AddCriteria(table, args, CriteriaSet::MasksOnly);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, false);
    ParseSearchArgs(table, args, argv);
    if (args.Help) {
        std::cout << kDupSetUsage << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    if (!args.Folders.empty())
        throw UsageError("unexpected argument " + args.Folders[0] +
                         " (dupset takes its folders after --source and --search)");
    if (flags.Source.empty()) throw UsageError("dupset needs --source FOLDER...");
    if (flags.Search.empty()) throw UsageError("dupset needs --search FOLDER...");
    if (!flags.Content && !flags.Name) flags.Content = true;
    CheckFlags(flags, flags.Name);
    PrepareOptions(args);

    const ExtendedCriteria& x = args.Extended;
    auto rec = std::make_unique<DuplicateSetCriteria>(EmptyDupSet());
    std::memcpy(rec->SourceMasks, x.Masks, sizeof rec->SourceMasks);
    std::memcpy(rec->ExclMasks, x.ExclMasks, sizeof rec->ExclMasks);
    PutSetFolders(flags.Source, args.Subfolders, rec->SourceFolders, rec->SourceSearch,
                  rec->SourceSubdir);
    PutSetFolders(flags.Search, args.Subfolders, rec->SearchFolders, rec->SearchSearch,
                  rec->SearchSubdir);
    rec->SameContent = flags.Content;
    rec->SameFilename = flags.Name;
    rec->IgnoreExtension = flags.IgnoreExt;
    std::string problems = CheckDupSetPage(*rec);
    if (!problems.empty()) {
        problems.pop_back();
        throw UsageError(problems);
    }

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
    return WriteDuplicates(*d, d->Shown, ListKind::DuplicateSet, args.OutFormat);
}

} // namespace skr::cli

// seekraft-cli dups and dupset: duplicate files among the found files, and files of search
// folders that duplicate files of source folders.
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "cli/Commands.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "results/DuplicateReplacement.h"
#include "results/ResultList.h"
#include "settings/SearchContext.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <thread>
#include <unordered_map>

namespace skr::cli {

namespace {

struct DupFlags {
    bool Content = false, Name = false, IgnoreExt = false;
    std::vector<std::string> Source, Search;
    bool SetMode = false;
    // --replace-with, --keep, --dry-run (dups only).
    std::optional<ShareMethod> ReplaceWith;
    std::optional<KeepRule> Keep;
    bool DryRun = false;
};

// The value after flag a[i], one of the words of `choices`, or a usage error.
template <class T>
T Choice(const std::vector<std::string>& a, size_t i,
         std::initializer_list<std::pair<const char*, T>> choices) {
    std::string words;
    for (const auto& [word, value] : choices) {
        if (i + 1 < a.size() && a[i + 1] == word) return value;
        words += std::string(words.empty() ? "" : ", ") + word;
    }
    if (i + 1 >= a.size()) throw UsageError(a[i] + " needs one of " + words);
    throw UsageError(a[i] + " takes one of " + words + ", not \"" + a[i + 1] + "\"");
}

// The duplicate options, and for dupset the two folder lists.
int ParseDupArg(void* ctx, const std::vector<std::string>& a, size_t i) {
    auto* f = static_cast<DupFlags*>(ctx);
    const std::string& s = a[i];
    if (s == "--content") return f->Content = true, 1;
    if (s == "--name") return f->Name = true, 1;
    if (s == "--ignore-ext") return f->IgnoreExt = true, 1;
    if (!f->SetMode && s == "--replace-with") {
        f->ReplaceWith = Choice(
            a, i,
            {std::pair{"hardlink", ShareMethod::HardLink}, std::pair{"clone", ShareMethod::Clone}});
        return 2;
    }
    if (!f->SetMode && s == "--keep") {
        f->Keep =
            Choice(a, i,
                   {std::pair{"first", KeepRule::First}, std::pair{"newest", KeepRule::Newest},
                    std::pair{"oldest", KeepRule::Oldest}});
        return 2;
    }
    if (!f->SetMode && s == "--dry-run") return f->DryRun = true, 1;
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
    "links, the same file reached twice) are never taken for two copies.\n\n"
    "  --replace-with hardlink|clone  (with --content) in each group, keep one file and make\n"
    "                  the others share its data: hard links (one file under every name; a\n"
    "                  change through one name changes all, and every name has the kept\n"
    "                  file's owner, permissions and time) or copy-on-write clones (each name\n"
    "                  stays a file of its own with its own owner, permissions and time; needs\n"
    "                  a file system that clones: XFS with reflink, Btrfs, bcachefs, OCFS2)\n"
    "  --keep first|newest|oldest  the file each group keeps (default first: the group's\n"
    "                  first file, the largest, then by name)\n"
    "  --dry-run       check everything, say what would be done, change nothing\n"
    "Files that changed since the search, lie on another file system, inside an archive,\n"
    "are read-only or in a read-only folder, or that the file system cannot clone are\n"
    "skipped with the reason; exit status 3 when a file was skipped for an error.\n\n";

const char* kDupSetUsage =
    "Usage: seekraft-cli dupset --source FOLDER... --search FOLDER... [-m MASK] [-x MASK]\n"
    "                           [--no-subdirs] [--content] [--name] [--ignore-ext] [options]\n"
    "Lists the files below the search folders that duplicate files below the source folders.\n"
    "Only search-set files are listed (never a source file, never a file that is also in the\n"
    "source set), grouped by the source file they duplicate. -m masks (Source File Filters)\n"
    "and -x masks (Exclude Files) apply to both sets.\n\n";

// The list writer puts an empty line between groups of a duplicate list.
ListKind LayoutOf(ListKind kind, Format format) {
    return (format == Format::Csv || format == Format::Tab) ? ListKind::Duplicates : kind;
}

int WriteDuplicates(RecordList* list, ListKind kind, Format format) {
    if (!list || list->Count() == 0) return NothingFound(MessageText(Msg::NoDuplicatesFound));
    WriteRecords(std::cout, *list, LayoutOf(kind, format), format);
    return kExitOk;
}

// --replace-with: every group of the duplicate list keeps one file and the others share its
// data. Each skip (and in a dry run each planned replacement) is said on standard error, then
// the summary; JSON records carry "replaced" (or "would_replace") and "kept".
int ReplaceDuplicates(RecordList& dups, RecordList* identities, const DupFlags& flags,
                      Format format) {
    ResultList list(ListKind::Duplicates, nullptr, &dups);
    list.SetIdentities(identities);
    DuplicateReplacement run(list, *flags.ReplaceWith);
    run.DryRun = flags.DryRun;
    run.PlanAll(flags.Keep.value_or(KeepRule::First));
    const bool link = *flags.ReplaceWith == ShareMethod::HardLink;
    const std::string how = link ? "hardlink" : "clone";
    std::unordered_map<int64_t, std::string> keys;
    for (const ReplaceGroup& g : run.Groups())
        if (g.Kept >= 0) keys[g.Kept] = ",\"kept\":true";
    run.OnFile = [&](int64_t index, int64_t kept, const ShareOutcome& out) {
        if (StopRequested()) run.RequestStop();
        if (out.Result == ShareResult::Replaced) {
            keys[index] =
                (flags.DryRun ? ",\"would_replace\":" : ",\"replaced\":") + JsonString(how);
            if (flags.DryRun)
                std::cerr << "would " << (link ? "hard-link " : "clone ") << run.PathOf(index)
                          << " to " << run.PathOf(kept) << "\n";
        } else if (out.Result != ShareResult::Stopped) {
            std::cerr << "skipped " << run.PathOf(index) << ": " << ShareResultText(out.Result)
                      << "\n";
        }
    };
    run.Run();
    RecordWriter writer(std::cout, LayoutOf(ListKind::Duplicates, format), format, false);
    for (int64_t i = 0; i < dups.Count(); ++i) {
        const uint8_t* p = dups.Get(i);
        if (!p) break;
        auto it = keys.find(i);
        writer.Add(p, it == keys.end() ? std::string_view() : std::string_view(it->second));
    }
    writer.Finish();
    std::cerr << run.SummaryText() << "\n";
    return run.ErrorCount() > 0 ? kExitPartFailed : kExitOk;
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
    if ((flags.Keep || flags.DryRun) && !flags.ReplaceWith)
        throw UsageError("--keep and --dry-run need --replace-with");
    if (flags.ReplaceWith && !args.Extended.SameContent)
        throw UsageError("--replace-with needs --content: only files of the same content may "
                         "share their data");
    if (args.Folders.empty()) throw UsageError("dups needs at least one FOLDER");
    PrepareOptions(args);
    SimpleCriteria simple = EmptySimpleCriteria();
    MakeWalkLists(false, simple, args.Extended, Tuning().OptimizeSearchList, WalkLists());

    auto op = std::make_unique<DuplicateSearch>(false, &args.Extended, nullptr);
    DuplicateSearch* s = op.get();
    SetCurrentSearch(std::move(op));
    RunToEnd(*s);
    Ui().Progress->Close();
    if (flags.ReplaceWith && s->Shown && s->Shown->Count() > 0 && !StopRequested())
        return ReplaceDuplicates(*s->Shown, s->Handed.Identities, flags, args.OutFormat);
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

// seekraft-cli dups and dupset: duplicate files among the found files, and files of search
// folders that duplicate files of source folders.
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "cli/Commands.h"
#include "cli/FoundListOutput.h"
#include "cli/Output.h"
#include "cli/TerminalUi.h"
#include "duplicates/DuplicateSearch.h"
#include "duplicates/DuplicateSetSearch.h"
#include "results/DuplicateReplacement.h"
#include "results/ResultList.h"
#include "settings/SearchChecks.h"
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

// What the option handlers of dups and dupset fill in while the table parses. Source and Search
// are filled by dupset alone. The optional members tell "not given" from "given with the default",
// which RunDups needs to refuse --keep without --replace-with.
struct DupFlags {
    bool Content = false, Name = false, IgnoreExt = false;
    std::vector<std::string> Source, Search;
    // --replace-with, --keep, --dry-run (dups only).
    std::optional<ShareMethod> ReplaceWith;
    std::optional<KeepRule> Keep;
    bool DryRun = false;
};

// The value given to `option`, one of the words of `choices`, or a usage error.
template <class T>
T Choice(const std::string& option, const std::string& value,
         std::initializer_list<std::pair<const char*, T>> choices) {
    // Gathers the words passed over so far, so that a value matching none is answered with the
    // full list: "symlink" for --replace-with gives: --replace-with takes one of hardlink, clone,
    // not "symlink".
    std::string words;
    for (const auto& [word, v] : choices) {
        if (value == word) return v;
        words += std::string(words.empty() ? "" : ", ") + word;
    }
    throw UsageError(option + " takes one of " + words + ", not \"" + value + "\"");
}

// The handlers hold a reference to `f`, so `f` must live until the table has parsed. A repeated
// flag overwrites the earlier value, so the last one counts.
void AddReplaceFlags(OptionTable& t, DupFlags& f) {
    t.Group("Sharing the data of duplicates (with --content)");
    t.Add({{"--replace-with"},
           "hardlink|clone",
           "in each group, keep one file and make the others share its data",
           [&](const std::string& v) {
               f.ReplaceWith = Choice("--replace-with", v,
                                      {std::pair{"hardlink", ShareMethod::HardLink},
                                       std::pair{"clone", ShareMethod::Clone}});
           }});
    t.Add({{"--keep"},
           "first|newest|oldest",
           "the file each group keeps (default first: the largest, then by name)",
           [&](const std::string& v) {
               f.Keep = Choice("--keep", v,
                               {std::pair{"first", KeepRule::First},
                                std::pair{"newest", KeepRule::Newest},
                                std::pair{"oldest", KeepRule::Oldest}});
           }});
    t.Add({{"--dry-run"},
           "",
           "check everything, say what would be done, change nothing",
           [&](const std::string&) { f.DryRun = true; }});
}

// Shared by both functions. The handlers only record what was typed; the default of comparing
// content is applied later by each caller, since dups must first see what a saved parameter set
// brings.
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

// `sameName` is passed apart from the flags because in dups the name comparison may also come from
// a saved set, while in dupset it is just the --name flag.
void CheckFlags(const DupFlags& f, bool sameName) {
    if (f.IgnoreExt && !sameName) throw UsageError("--ignore-ext needs --name");
}

const char* kDupsUsage =
    "Usage: seekraft-cli dups [options] FOLDER...\n"
    "Finds duplicate files among the files found below the folders. Symbolic links and\n"
    "special files are never compared, and two paths of one file (hard links, the same file\n"
    "reached twice) are never taken for two copies.\n\n"
    "With --replace-with, each group keeps one file and the others share its data, so that\n"
    "every name stays and the space of the copies is freed. hardlink: each copy becomes\n"
    "another name of the kept file; a change through one name shows under every name, and\n"
    "every name has the kept file's owner, permissions and time. clone: each copy stays a\n"
    "file of its own (its owner, permissions and time kept) sharing the kept file's blocks\n"
    "until one of them changes; only XFS with reflink, Btrfs, bcachefs and OCFS2 can clone.\n"
    "Files that changed since the search, lie on another file system or inside an archive,\n"
    "are read-only or in a read-only folder, or that cannot be cloned are skipped with the\n"
    "reason on standard error; the summary follows there. Exit status 3 when a file was\n"
    "skipped for an error.\n\n";

const char* kDupSetUsage =
    "Usage: seekraft-cli dupset --source FOLDER... --search FOLDER... [options]\n"
    "Lists the files below the search folders that duplicate files below the source folders.\n"
    "Only search-set files are listed (never a source file, never a file that is also in the\n"
    "source set), grouped by the source file they duplicate. -m masks (Source File Filters)\n"
    "and -x masks (Exclude Files) apply to both sets.\n\n";

// Writes the duplicate list and gives the exit status.
int WriteDuplicates(const SearchOperation& op, FoundListOutput& output, RecordList* list) {
    // WriteAtEnd also claims the output and takes a null list as nothing written, which
    // SearchOutcome then turns into the "nothing found" answer.
    int64_t written = output.WriteAtEnd(list);
    return SearchOutcome(op, written, MessageText(Msg::NoDuplicatesFound));
}

// Both folder lists of dupset, as the criteria's folder slots: absolute, with trailing "/",
// each an existing folder, one folder once.
void PutSetFolders(const std::vector<std::string>& folders, bool subdirs,
                   char (*slots)[kFolderSlot], uint8_t* search, uint8_t* subdir) {
    // A scratch criteria record lets dupset use the folder handling of the other searches. The
    // three arrays are copied out whole, so the caller's arrays must hold as many slots as those
    // of the criteria.
    auto tmp = std::make_unique<ExtendedCriteria>(EmptyExtendedCriteria());
    PutFolders(*tmp, folders, subdirs);
    CheckSearchFolders(*tmp, Tuning().OptimizeSearchList);
    std::memcpy(slots, tmp->Folders, sizeof tmp->Folders);
    std::memcpy(search, tmp->FolderSearch, kSlots);
    std::memcpy(subdir, tmp->FolderSubdir, kSlots);
}

// --replace-with: every group of the duplicate list keeps one file and the others share its
// data. Each skip (and in a dry run each planned replacement) is said on standard error, then
// the summary; JSON records carry "replaced" (or "would_replace") and "kept". Returns the
// records written; `errors` gets the skips for an error.
int64_t ReplaceDuplicates(RecordList& dups, RecordList* identities, const DupFlags& flags,
                          Format format, int64_t& errors) {
    ResultList list(ListKind::Duplicates, nullptr, &dups);
    list.SetIdentities(identities);
    DuplicateReplacement run(list, *flags.ReplaceWith);
    run.DryRun = flags.DryRun;
    // The plan decides which file each group keeps, so it must come before Groups() is read and
    // before Run(). Without --keep the rule is First.
    run.PlanAll(flags.Keep.value_or(KeepRule::First));
    const bool link = *flags.ReplaceWith == ShareMethod::HardLink;
    const std::string how = link ? "hardlink" : "clone";
    // Extra JSON text by record index. Each text starts with a comma because it is put after the
    // record's last key, right before the closing brace.
    std::unordered_map<int64_t, std::string> keys;
    // A group with a negative Kept has no kept file, so none of its records is marked.
    for (const ReplaceGroup& g : run.Groups())
        if (g.Kept >= 0) keys[g.Kept] = ",\"kept\":true";
    // Gets the outcome of a file during Run(): `index` is the duplicate, `kept` the file whose
    // data it shares. A stop request is passed on from here, so Ctrl-C takes effect between files.
    run.OnFile = [&](int64_t index, int64_t kept, const ShareOutcome& out) {
        if (StopRequested()) run.RequestStop();
        // A dry run reports Replaced as well, for what would have been done; the key and the
        // message therefore depend on DryRun.
        if (out.Result == ShareResult::Replaced) {
            keys[index] =
                (flags.DryRun ? ",\"would_replace\":" : ",\"replaced\":") + JsonString(how);
            if (flags.DryRun)
                std::cerr << "would " << (link ? "hard-link " : "clone ") << run.PathOf(index)
                          << " to " << run.PathOf(kept) << "\n";
        } else if (out.Result != ShareResult::Stopped) {
            // Files left over after a stop are not reported as skipped; their records are still
            // written below, without a "replaced" key.
            std::cerr << "skipped " << run.PathOf(index) << ": " << ShareResultText(out.Result)
                      << "\n";
        }
    };
    run.Run();
    // The records are written only after Run(), when the outcome of each file is known. The list
    // itself is written in full, replaced or not.
    RecordWriter writer(std::cout, ListKind::Duplicates, format, false);
    for (int64_t i = 0; i < dups.Count(); ++i) {
        const uint8_t* p = dups.Get(i);
        if (!p) break;
        auto it = keys.find(i);
        // An empty view means no extra keys. Only the JSON format uses them; csv, tab and text
        // rows look the same as without --replace-with.
        writer.Add(p, it == keys.end() ? std::string_view() : std::string_view(it->second));
    }
    writer.Finish();
    std::cerr << run.SummaryText() << "\n";
    errors = run.ErrorCount();
    return writer.Written();
}

} // namespace

// Parses, settles the criteria, runs the search, then either writes the list or first replaces the
// duplicates. Usage errors are thrown before the search is made, so a bad combination of flags
// costs no walk and changes no file.
int RunDups(const std::vector<std::string>& argv) {
    DupFlags flags;
    CommonArgs args;
    OptionTable table("dups");
    AddDupFlags(table, flags);
    AddReplaceFlags(table, flags);
    AddCriteria(table, args, CriteriaSet::Extended);
    AddOptionFlags(table, args);
    AddOutputAndSettings(table, args, true);
    ParseSearchArgs(table, args, argv);
    if (args.Help) {
        std::cout << kDupsUsage << table.Help() << ExitStatusHelp();
        return kExitOk;
    }
    // The flags only switch comparisons on, never off, so whatever PrepareSearch adds from a saved
    // set stays in force beside them.
    if (flags.Content) args.Extended.SameContent = 1;
    if (flags.Name) args.Extended.SameFilename = 1;
    if (flags.IgnoreExt) args.Extended.IgnoreExtension = 1;
    PrepareSearch(args, ListKind::Duplicates, "dups");
    // The default comes after PrepareSearch: set earlier, it would add a content comparison to a
    // saved set that compares names only.
    if (!args.Extended.SameContent && !args.Extended.SameFilename) args.Extended.SameContent = 1;
    CheckFlags(flags, args.Extended.SameFilename != 0);
    if ((flags.Keep || flags.DryRun) && !flags.ReplaceWith)
        throw UsageError("--keep and --dry-run need --replace-with");
    // Tested after the default above, so "--replace-with clone" alone is accepted, while "--name
    // --replace-with clone" is refused unless the set asks for content.
    if (flags.ReplaceWith && !args.Extended.SameContent)
        throw UsageError("--replace-with needs --content: only files of the same content may "
                         "share their data");

    auto op = std::make_unique<DuplicateSearch>(false, &args.Extended, nullptr);
    op->NameRegexes = NameRegexesOf(args);
    // A plain pointer is kept because the ownership moves to SetCurrentSearch on the next line,
    // which leaves `op` empty.
    DuplicateSearch* s = op.get();
    SetCurrentSearch(std::move(op));
    // Made before the run starts, so that the watchdog can write the list if the run does not end
    // after a stop.
    FoundListOutput output(*s, ListKind::Duplicates, args.OutFormat);
    RunToEnd(*s);
    Ui().Progress->Close();
    // After a stop no file is replaced, as the groups may be incomplete; what was found is then
    // just listed.
    if (flags.ReplaceWith && s->Shown && s->Shown->Count() > 0 && !StopRequested()) {
        // Claimed before the first file is touched. ReplaceDuplicates writes with its own
        // RecordWriter instead of WriteAtEnd, and without the claim the watchdog could write the
        // same list a second time.
        output.Claim();
        int64_t errors = 0;
        int64_t written =
            ReplaceDuplicates(*s->Shown, s->Handed.Identities, flags, args.OutFormat, errors);
        int status = SearchOutcome(*s, written, MessageText(Msg::NoDuplicatesFound));
        // Skips for an error only turn a good status into kExitIncomplete; a status that already
        // tells of something else is passed on as it is.
        return status == kExitOk && errors > 0 ? kExitIncomplete : status;
    }
    // The list writer puts an empty row between the groups of a duplicate list.
    return WriteDuplicates(*s, output, s->Shown);
}

// Unlike dups it calls PrepareOptions rather than PrepareSearch: there are two folder lists to
// check and no saved set to merge, so the criteria record is filled here by hand.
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
    // Plain arguments land in args.Folders; they are refused because nothing would tell which of
    // the two sets they belong to.
    if (!args.Folders.empty())
        throw UsageError("unexpected argument " + args.Folders[0] +
                         " (dupset takes its folders after --source and --search)");
    if (flags.Source.empty()) throw UsageError("dupset needs --source FOLDER...");
    if (flags.Search.empty()) throw UsageError("dupset needs --search FOLDER...");
    // With no saved set involved, the default can be applied at once. "--ignore-ext" alone thus
    // becomes a content comparison and is then refused by CheckFlags.
    if (!flags.Content && !flags.Name) flags.Content = true;
    CheckFlags(flags, flags.Name);
    PrepareOptions(args);

    // Of the common criteria only the two mask lists go into the record. The copy sizes are those
    // of the destination, so the fields on both sides must keep the same layout.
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
        // Cuts the last character off the problem text before it becomes the message; the test for
        // empty is what allows pop_back here.
        problems.pop_back();
        throw UsageError(problems);
    }

    auto op = std::make_unique<DuplicateSetSearch>(*rec);
    DuplicateSetSearch* d = op.get();
    SetCurrentSearch(std::move(op));
    FoundListOutput output(*d, ListKind::DuplicateSet, args.OutFormat);
    d->Go();
    // Multi-threaded walks (and the comparison after them) go on on threads of their own:
    // Ctrl-C is watched here until they are done.
    std::atomic<bool> done{false};
    // WaitForWalks blocks, so it gets a thread of its own and leaves this one free to look for a
    // stop request every 20 ms.
    std::thread waiter([&] {
        d->WaitForWalks();
        done = true;
    });
    // `told` makes sure Stop() is called once. The loop goes on after it until the waiter reports
    // the end, because the list may not be read while threads still add to it.
    for (bool told = false; !done; std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (!told && StopRequested()) {
            d->Stop();
            told = true;
        }
    // Needed even though `done` is set: destroying a thread that has not been joined ends the
    // program.
    waiter.join();
    Ui().Progress->Close();
    return WriteDuplicates(*d, output, d->Shown);
}

} // namespace skr::cli

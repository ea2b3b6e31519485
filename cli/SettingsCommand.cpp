// The settings on the command line: the tuning file, the stored options of the data folder
// (read only, never written), saved parameter sets for the criteria, and "params" to look at
// the saved sets.
#include "cli/Commands.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "records/SortOrders.h"
#include "settings/MainSettings.h"
#include "settings/Options.h"
#include "settings/ParameterSets.h"
#include "settings/SearchContext.h"
#include "settings/SizeDateWords.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sys/stat.h>

namespace skr::cli {

namespace {
// The tuning values, read once; the command line makes no data folder.
const MainSettings& CliSettings() {
    // A static local is initialized on the first call only, so the removal of leftover files also
    // runs just once in a process, however many functions ask for the settings.
    static const MainSettings s = [] {
        MainSettings m = ReadMainSettings(ProgramFilesFolder(ProgramFiles::Data), false);
        RemoveLeftoverTempFiles(); // of runs that a crash or a kill ended
        return m;
    }();
    return s;
}

// An empty dataDir means the folder named by the tuning values, which is not checked here. A given
// one is made absolute and must be an existing directory; stat follows links, so a link to a
// directory will do. The error quotes the folder as it was typed.
std::string DataFolderOf(const std::string& dataDir) {
    if (dataDir.empty()) return CliSettings().dataFolder;
    std::string folder = AbsoluteFolder(dataDir);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw UsageError("no such data folder: " + dataDir);
    return folder;
}

// Copies every slot at its full width, empty ones included, so no old entry of the target stays
// behind a shorter list. N is deduced from both sides, so slots of different widths do not
// compile; both arrays must have at least kSlots slots, which the compiler does not check.
template <size_t N> void CopySlots(char (*to)[N], const char (*from)[N]) {
    for (int i = 0; i < kSlots; ++i) std::memcpy(to[i], from[i], N);
}

std::string DateText(double date, double time) {
    DateTimeFields d = DecodeDateTime(std::floor(date));
    DateTimeFields t = DecodeDateTime(time - std::floor(time));
    char buf[40];
    if (t.Hour == 0 && t.Minute == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d", d.Year, d.Month, d.Day, t.Hour,
                      t.Minute);
    return buf;
}

// Each bound of a range has its own unit. A unit without a text shows kUnknownWord, and a type
// that is neither single nor range counts as ignored.
std::string SizeSummary(const SizeCriterion& s) {
    auto unit = [](int u) { return MeasureText(u).value_or(kUnknownWord); };
    if (s.Type == kCriterionSingle)
        return SizeCompareText(s.Comparison) + " " + std::to_string(s.Value) + " " + unit(s.Unit);
    if (s.Type == kCriterionRange)
        return "between " + std::to_string(s.Lower) + " " + unit(s.LowerUnit) + " and " +
               std::to_string(s.Upper) + " " + unit(s.UpperUnit);
    return "ignored";
}

std::string DateSummary(const DateCriterion& d) {
    if (d.Type == kCriterionSingle)
        return DateCompareText(d.Comparison) + " " + DateText(d.Date, d.Time);
    if (d.Type == kCriterionRange)
        return "between " + DateText(d.FirstDate, d.FirstTime) + " and " +
               DateText(d.LastDate, d.LastTime);
    return "ignored";
}

void ShowFolders(std::ostream& out, const char* label, const char (*folders)[kFolderSlot],
                 const uint8_t* search, const uint8_t* subdir) {
    int i = 0;
    // The flags are looked up by position, so i must advance with each folder listed.
    for (const auto& f : FolderSlotList(folders)) {
        out << label << f << "  [" << (search[i] ? "on" : "off")
            << (subdir[i] ? ", with subfolders" : "") << "]\n";
        ++i;
    }
}

void ShowMasks(std::ostream& out, const char* label, const char (*masks)[kMaskSlot]) {
    auto list = SlotList(masks);
    if (list.empty()) return;
    out << label;
    for (size_t i = 0; i < list.size(); ++i) out << (i ? "  " : "") << list[i];
    out << "\n";
}

const char* kParamsUsage = "Usage: seekraft-cli params list [--data-dir DIR]\n"
                           "       seekraft-cli params show NAME [--data-dir DIR]\n"
                           "Lists the saved parameter sets, or shows the criteria of one.\n";
} // namespace

// The order matters: the stored options are loaded first and the flags applied over them, so the
// command line wins. A store that cannot be read brings a warning, not the end of the run. The two
// environment variables go through atoi, so a text that is no number counts as 0, while an empty
// one leaves the setting alone.
void PrepareOptions(const CommonArgs& args) {
    // DataFolderOf reads the tuning values only when no data folder was given; this call has them
    // read in either case.
    CliSettings();
    std::string folder = DataFolderOf(args.DataDir);
    SettingsStore& store = OpenSettingsStore(folder, SettingsStore::Mode::Reader);
    if (!store.Valid())
        std::fprintf(stderr, "seekraft-cli: cannot read %s; the default options apply\n",
                     store.FileName().c_str());
    LoadOptions(store);
    ApplyOptionFlags(Options(), args);
    SetSortDataFolder(folder);
    // Threads that read folders ahead of a search's walks; SKR_READ_AHEAD=0 walks with none.
    if (const char* ra = std::getenv("SKR_READ_AHEAD"); ra && *ra)
        Tuning().ReadAheadThreads = std::atoi(ra);
    // Threads that search files of a text search; SKR_TEXT_THREADS=0 searches on one thread.
    if (const char* tt = std::getenv("SKR_TEXT_THREADS"); tt && *tt)
        Tuning().TextThreads = std::atoi(tt);
}

// Starts from the saved set, lays the criteria given on the command line over it group by group,
// and puts the result in place of args.Extended. PrepareSearch calls it before looking for a
// folder, so the folders of a set are enough for a search.
void ApplyParamSet(CommonArgs& args, ListKind kind) {
    if (!args.ParamSet) return;
    const std::string& name = *args.ParamSet;
    if (name.empty()) throw UsageError("--param-set needs the NAME of a saved parameter set");
    ParameterSets sets(DataFolderOf(args.DataDir));
    sets.ReadParamNames();
    if (!sets.FileOf(name))
        throw UsageError(MessageText(Msg::NoSuchParamName) + " ('" + name +
                         "', see seekraft-cli params list)");
    auto set = std::make_unique<ExtendedCriteria>();
    bool setRegex = false;
    if (sets.ReadParamSet(name, kind, NowDateTime(), *set, &setRegex) != ParamResult::Ok)
        throw UsageError("the parameter set '" + name + "' cannot be used");
    // Criteria given on the command line replace those of the set.
    const ExtendedCriteria& cl = args.Extended;
    // Masks and regular expressions are one group: giving either drops all the names of the set,
    // even when cl.Masks is empty because only a regular expression was given.
    if (args.MasksGiven || !args.NameRegexes.empty()) {
        CopySlots(set->Masks, cl.Masks);
    } else if (setRegex) {
        // The set's masks are regular expressions: they choose the names.
        for (int i = 0; i < kSlots && set->Masks[i][0]; ++i) {
            // Each expression is checked before it is added; the first bad one ends the run with
            // its error.
            std::string re = GetZ(set->Masks[i]);
            if (std::string error = RegexError(re); !error.empty()) throw UsageError(error);
            args.NameRegexes.push_back(re);
        }
        // Cleared because the same texts would otherwise also be taken as masks.
        std::memset(set->Masks, 0, sizeof set->Masks);
    }
    if (args.ExclMasksGiven) CopySlots(set->ExclMasks, cl.ExclMasks);
    // The two flag arrays belong to the folders by slot, so all three are replaced together. When
    // the set's folders stay, its subfolder flags stay too unless args.Subfolders is off, which
    // clears them all.
    if (!args.Folders.empty()) {
        CopySlots(set->Folders, cl.Folders);
        std::memcpy(set->FolderSearch, cl.FolderSearch, kSlots);
        std::memcpy(set->FolderSubdir, cl.FolderSubdir, kSlots);
    } else if (!args.Subfolders) {
        std::memset(set->FolderSubdir, 0, kSlots);
    }
    if (args.ExclFoldersGiven) {
        CopySlots(set->ExclFolders, cl.ExclFolders);
        std::memcpy(set->ExclSearch, cl.ExclSearch, kSlots);
        std::memcpy(set->ExclSubdir, cl.ExclSubdir, kSlots);
    }
    if (cl.Size.Type != kCriterionNone) set->Size = cl.Size;
    if (cl.Date.Type != kCriterionNone) set->Date = cl.Date;
    // The four attributes are replaced as a whole, not merged: a set with read-only and hidden,
    // run with only system on the command line, searches for system alone.
    if (cl.AttrReadOnly || cl.AttrSystem || cl.AttrHidden || cl.AttrArchive) {
        set->AttrReadOnly = cl.AttrReadOnly;
        set->AttrSystem = cl.AttrSystem;
        set->AttrHidden = cl.AttrHidden;
        set->AttrArchive = cl.AttrArchive;
    }
    // Replaced as a whole in the same way: a set with same content, run with only same name given,
    // compares names only.
    if (cl.SameContent || cl.SameFilename || cl.IgnoreExtension) {
        set->SameContent = cl.SameContent;
        set->SameFilename = cl.SameFilename;
        set->IgnoreExtension = cl.IgnoreExtension;
    }
    set->Text = cl.Text; // the text to search is not part of a set
    // The whole structure is overwritten, so whatever was not copied from cl above now has the
    // set's value.
    args.Extended = *set;
}

// The first plain argument is the action, and a second is accepted only after "show", so "list X"
// is an error. Options may stand before or after them. Help returns at once, without looking at
// the arguments that follow, and of several --data-dir the last counts.
int RunParams(const std::vector<std::string>& argv) {
    std::string dataDir, what, name;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a == "-h" || a == "--help") {
            std::cout << kParamsUsage;
            return kExitOk;
        } else if (a == "--data-dir") {
            if (i + 1 >= argv.size()) throw UsageError("option --data-dir needs a value");
            dataDir = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else if (what.empty()) {
            what = a;
        } else if (what == "show" && name.empty()) {
            name = a;
        } else {
            throw UsageError("unexpected argument " + a);
        }
    }
    // Also catches a call without arguments, where the action is still empty.
    if (what != "list" && what != "show") throw UsageError(std::string("params: ") + kParamsUsage);
    if (what == "show" && name.empty()) throw UsageError("params show needs a NAME");

    std::string folder = DataFolderOf(dataDir);
    ParameterSets sets(folder);
    sets.ReadParamNames();
    if (what == "list") {
        // An empty list is not a success: the message goes to standard error and the exit status
        // is that of nothing found.
        if (sets.Names().empty()) return NothingFound("No parameter sets.");
        for (const auto& n : sets.Names()) std::cout << n << "\n";
        return kExitOk;
    }
    auto rec = std::make_unique<ExtendedCriteria>();
    // FileOf comes first, so ReadParamSet is not asked for a name that has no file. Unlike in
    // ApplyParamSet, an unknown name and a set that cannot be read give the same message.
    if (!sets.FileOf(name) ||
        sets.ReadParamSet(name, ListKind::Duplicates, NowDateTime(), *rec) != ParamResult::Ok)
        throw UsageError(MessageText(Msg::NoSuchParamName) + " ('" + name +
                         "', see seekraft-cli params list)");
    std::ostream& out = std::cout;
    out << "Name:             " << name << "\n";
    // The file name is appended directly, so the folder must bring its own closing separator.
    // FileOf has a value here, as it was tested above.
    out << "File:             " << folder << *sets.FileOf(name) << "\n";
    ShowMasks(out, "Masks:            ", rec->Masks);
    ShowMasks(out, "Excluded masks:   ", rec->ExclMasks);
    ShowFolders(out, "Folder:           ", rec->Folders, rec->FolderSearch, rec->FolderSubdir);
    ShowFolders(out, "Excluded folder:  ", rec->ExclFolders, rec->ExclSearch, rec->ExclSubdir);
    out << "Size:             " << SizeSummary(rec->Size) << "\n";
    out << "Date:             " << DateSummary(rec->Date) << "\n";
    std::string attrs;
    if (rec->AttrReadOnly) attrs += " read-only";
    if (rec->AttrSystem) attrs += " system";
    if (rec->AttrHidden) attrs += " hidden";
    if (rec->AttrArchive) attrs += " archive";
    // Each word was added with a blank before it; substr(1) drops the first, so " read-only
    // hidden" prints as "read-only hidden".
    out << "Attributes:       " << (attrs.empty() ? "none" : attrs.substr(1)) << "\n";
    if (rec->SameContent || rec->SameFilename || rec->IgnoreExtension) {
        std::string dup;
        if (rec->SameContent) dup += ", same content";
        if (rec->SameFilename) dup += ", same name";
        if (rec->IgnoreExtension) dup += ", ignoring the extension";
        // The condition around this guarantees at least one entry, so there are always two
        // characters, the leading comma and blank, to cut off.
        out << "Duplicates:       " << dup.substr(2) << "\n";
    }
    return kExitOk;
}

} // namespace skr::cli

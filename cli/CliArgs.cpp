/*
 * Turns the words of a command line into search criteria, folders and settings held in one
 * CommonArgs. The Add functions fill an OptionTable with entries whose lambdas write into that
 * object by reference, so it must outlive the table's use. ParseSearchArgs then runs the table,
 * tries the name patterns and puts the positional words into the folder slots; CheckSearchFolders
 * later holds those slots against the disk. Masks and folders sit in fixed arrays where a zero
 * first byte marks a free slot. Bad input leaves these functions as a UsageError, and what was
 * stored before the throw stays stored.
 */
#include "cli/CliArgs.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace skr::cli {

namespace {
// Takes the first slot whose first byte is zero. An empty value is refused because it would leave
// its slot looking free, and the next call would take the same slot again.
void AddSlot(char (*slots)[kMaskSlot], const std::string& v, const char* what) {
    if (v.empty()) throw UsageError(std::string("empty ") + what);
    for (int i = 0; i < kSlots; ++i)
        if (slots[i][0] == 0) {
            // One byte of the slot is kept back for the terminating zero. The 200 in the message
            // is written by hand and must change along with kMaskSlot.
            if (v.size() > kMaskSlot - 1)
                throw UsageError(std::string(what) + " longer than 200 bytes: " + v);
            SetZ(slots[i], v);
            return;
        }
    throw UsageError(std::string("at most 101 ") + what + "s");
}

// The length is measured after the path is made absolute, so a short relative name can still be
// too long below a deep current folder. The stored path begins with "/", so a used slot cannot
// look free.
void AddFolderSlot(ExtendedCriteria& ext, const std::string& f, bool subdir) {
    std::string a = AbsoluteFolder(f);
    if (a.size() > kFolderSlot - 1) throw UsageError("folder longer than 255 bytes: " + a);
    for (int i = 0; i < kSlots; ++i)
        if (ext.ExclFolders[i][0] == 0) {
            SetZ(ext.ExclFolders[i], a);
            ext.ExclSearch[i] = 1;
            ext.ExclSubdir[i] = subdir ? 1 : 0;
            return;
        }
    throw UsageError("at most 101 excluded folders");
}

// Takes plain decimal digits only: a sign, a space or a point is refused. `expr` is the whole
// criterion and serves the messages alone.
int64_t ParseNumber(const std::string& s, const std::string& expr) {
    if (s.empty()) throw UsageError("missing number in " + expr);
    int64_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) throw UsageError("bad number in " + expr);
        // Tested before the multiplication, since signed overflow is undefined. With v =
        // 922337203685477580 the digit 7 still passes and gives INT64_MAX, while for 8 the bound
        // drops to 922337203685477579 and the number is refused.
        if (v > (INT64_MAX - (c - '0')) / 10) throw UsageError("number too large in " + expr);
        v = v * 10 + (c - '0');
    }
    return v;
}

// "10KB" -> value 10, unit kUnitKB.
void ParseSizeValue(const std::string& s, const std::string& expr, int64_t& value, SizeUnit& unit) {
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // The digits end at the first other character, so "KB" fails for its missing number and
    // "10.5KB" fails because ".5KB" is no unit.
    value = ParseNumber(s.substr(0, i), expr);
    std::string u = s.substr(i);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u.empty() || u == "B")
        unit = kUnitBytes;
    else if (u == "KB" || u == "K")
        unit = kUnitKB;
    else if (u == "MB" || u == "M")
        unit = kUnitMB;
    else if (u == "GB" || u == "G")
        unit = kUnitGB;
    else
        throw UsageError("unknown size unit in " + expr + " (use B, KB, MB, GB)");
    // The size in bytes must fit 64 bits.
    int64_t limit = INT64_MAX;
    // One division for each step of the unit, which relies on the units being numbered from 0 for
    // bytes to 3 for GB. For KB the limit becomes 9007199254740991, for GB 8589934591.
    for (int k = 0; k < unit; ++k) limit /= 1024;
    if (value > limit) throw UsageError("size too large: " + expr);
}

// "2011-03-01" or "2011-03-01T14:30" -> date and time of day.
void ParseDateValue(const std::string& s, const std::string& expr, double& date, double& time) {
    int y, m, d, hh = 0, mm = 0;
    char tail = 0;
    int n = 0;
    // %n is not counted in the result, so 3 means that year, month and day were read. For
    // "2011-03-01T14:30" n becomes 10 and "T14:30" is left for the time. Month and day may have
    // one digit, as in "2011-3-1".
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) != 3)
        throw UsageError("bad date in " + expr + " (use YYYY-MM-DD or YYYY-MM-DDTHH:MM)");
    std::string rest = s.substr(static_cast<size_t>(n));
    if (!rest.empty()) {
        if (std::sscanf(rest.c_str(), "%c%2d:%2d", &tail, &hh, &mm) != 3 ||
            (tail != 'T' && tail != ' '))
            throw UsageError("bad time in " + expr + " (use YYYY-MM-DDTHH:MM)");
        // The time is printed back and compared with the input, because sscanf takes one-digit
        // fields and ignores what follows. "T9:30" comes back as "T09:30" and is refused, and so
        // is "T14:30:15".
        char check[16];
        std::snprintf(check, sizeof check, "%c%02d:%02d", tail, hh, mm);
        if (rest != check) throw UsageError("bad time in " + expr + " (use YYYY-MM-DDTHH:MM)");
    }
    // February has 29 days here; the leap year test below takes the 29th away in other years, so
    // 2000-02-29 passes and 1900-02-29 does not. The month must be tested before it is used as an
    // index.
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > mdays[m - 1] ||
        (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) || hh > 23 ||
        mm > 59)
        throw UsageError("no such date or time: " + expr);
    // Without a time hh and mm are still 0, so "2011-03-01" and "2011-03-01T00:00" give the same
    // pair and cannot be told apart later.
    date = EncodeDate(y, m, d);
    time = EncodeTime(hh, mm);
}
// "=V", ">V", "<V" or "V" (equals): the comparison of the sign, out of the codes the criterion
// has for equal, above and below, and the value text.
template <class Comparison>
Comparison SplitComparison(const std::string& expr, std::string& value, Comparison equal,
                           Comparison above, Comparison below) {
    // Only the first character counts as a sign. ">10KB" gives the code for above and "10KB", but
    // ">=10KB" leaves "=10KB", which then fails for its missing number. Being a template, it
    // serves the size codes and the date codes alike.
    const std::pair<char, Comparison> ops[] = {{'=', equal}, {'>', above}, {'<', below}};
    for (const auto& [sign, code] : ops)
        if (expr[0] == sign) {
            value = expr.substr(1);
            return code;
        }
    value = expr;
    return equal;
}
} // namespace

// ---- the option table ----

void OptionTable::Group(const std::string& title) {
    // A title is an entry whose option has no names. Help tells it by that, and Find passes over
    // it because there is no name to compare.
    entries_.push_back({title, {}});
}

// The order of the calls is the order of the help. A name added twice is found at its first entry
// only.
void OptionTable::Add(CliOption option) {
    entries_.push_back({{}, std::move(option)});
}

// The pointer goes into entries_, so it holds only until the next Group or Add, which may move the
// entries.
const CliOption* OptionTable::Find(const std::string& name) const {
    for (const auto& e : entries_)
        for (const auto& n : e.Option.Names)
            if (n == name) return &e.Option;
    return nullptr;
}

// Each option takes effect as soon as it is read, so of two options that set the same field the
// later wins, and an error further on does not undo the earlier ones.
std::vector<std::string> OptionTable::Parse(const std::vector<std::string>& a) const {
    std::vector<std::string> positional;
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& s = a[i];
        // What follows "--" is taken unread, which lets a folder name begin with "-".
        if (s == "--") {
            positional.insert(positional.end(), a.begin() + static_cast<long>(i) + 1, a.end());
            break;
        }
        // An empty word and a lone "-" count as positional.
        if (s.size() < 2 || s[0] != '-') {
            positional.push_back(s);
            continue;
        }
        std::string name = s;
        std::optional<std::string> inlineValue;
        // Only names with two dashes are split, and at the first "=": "--size==0" gives the name
        // "--size" and the value "=0". A word such as "-m=*.txt" is looked up whole and is
        // unknown.
        if (size_t eq = s.find('='); s.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = s.substr(0, eq);
            inlineValue = s.substr(eq + 1);
        }
        const CliOption* o = Find(name);
        if (!o)
            throw UsageError("unknown option " + name + " (see seekraft-cli " + function_ +
                             " --help)");
        if (o->Value.empty()) {
            if (inlineValue) throw UsageError("option " + name + " takes no value");
            o->Apply(name);
        } else if (o->Many) {
            // Takes words up to the next one that begins with "-", though a lone "-" is still a
            // value. With the option at 0, values at 1 and 2 and "-x" at 3, j ends at 3 and i
            // becomes 2, so that the loop's own step lands on "-x".
            size_t j = i + 1;
            for (; j < a.size() && (a[j].empty() || a[j][0] != '-' || a[j] == "-"); ++j)
                o->Apply(a[j]);
            if (j == i + 1) throw UsageError(name + " needs at least one " + o->Value);
            i = j - 1;
        } else if (inlineValue) {
            o->Apply(*inlineValue);
        } else {
            // The next word is the value whatever it looks like: in "-m -x" the mask is "-x".
            if (i + 1 >= a.size()) throw UsageError("option " + name + " needs a value");
            o->Apply(a[++i]);
        }
    }
    return positional;
}

std::string OptionTable::Help() const {
    constexpr size_t kColumn = 30, kWidth = 79;
    std::string out;
    for (const auto& e : entries_) {
        if (e.Option.Names.empty()) {
            out += (out.empty() ? "" : "\n") + e.Title + ":\n";
            continue;
        }
        std::string line = "  ";
        for (size_t k = 0; k < e.Option.Names.size(); ++k)
            line += (k ? ", " : "") + e.Option.Names[k];
        if (!e.Option.Value.empty()) line += " " + e.Option.Value + (e.Option.Many ? "..." : "");
        // A label of up to 29 bytes shares its line with the help and keeps at least one space
        // before it. A longer one gets a line of its own, and the help starts on a blank padded
        // line below.
        if (line.size() + 1 > kColumn) {
            out += line + "\n";
            line.clear();
        }
        line.resize(kColumn, ' ');
        // The help's words, wrapped at the width below the help column.
        size_t at = 0;
        const std::string& help = e.Option.Help;
        bool first = true;
        while (at < help.size()) {
            size_t end = help.find(' ', at);
            if (end == std::string::npos) end = help.size();
            std::string word = help.substr(at, end - at);
            at = end + 1;
            // Runs of spaces give empty words, which are dropped, so the help text cannot be
            // indented or spaced by hand.
            if (word.empty()) continue;
            // The help has 49 columns, from 30 to 79. A word longer than that stays on its line
            // and runs over, because the first word of a line is never wrapped; without `first` it
            // would leave an empty line before it. Widths are counted in bytes.
            if (!first && line.size() + 1 + word.size() > kWidth) {
                out += line + "\n";
                line.assign(kColumn, ' ');
                first = true;
            }
            line += (first ? "" : " ") + word;
            first = false;
        }
        out += line + "\n";
    }
    return out;
}

// ---- the shared groups ----

void AddCriteria(OptionTable& t, CommonArgs& args, CriteriaSet set) {
    ExtendedCriteria& x = args.Extended;
    t.Group("Criteria");
    t.Add(
        {{"-m", "--mask"},
         "MASK",
         std::string("file mask, repeatable (default *): * any run, ? one character, "
                     "without regard to case") +
             (set == CriteriaSet::Extended ? "; a mask given replaces those of a --param-set" : ""),
         [&](const std::string& v) {
             // MasksGiven also keeps ParseSearchArgs from writing "*" over this first slot.
             AddSlot(x.Masks, v, "mask");
             args.MasksGiven = true;
         }});
    if (set == CriteriaSet::Extended) {
        // Shared by --regex and --name-regex, which fill one list. A function that gives --regex
        // another meaning must add that option before this call, because the test below sees only
        // the entries already in the table.
        auto regex = [&](const std::string& v) {
            if (v.empty()) throw UsageError("empty regular expression");
            args.NameRegexes.push_back(v);
        };
        // In text, --regex is the text to search.
        if (!t.Has("--regex"))
            t.Add({{"--regex"},
                   "REGEX",
                   "file name regular expression, repeatable: a name that one matches "
                   "anywhere (^ and $ for the whole name) or a mask matches is taken; without "
                   "-m only these choose",
                   regex});
        t.Add({{"--name-regex"},
               "REGEX",
               "the same as --regex for file names (also in text)",
               regex});
        // Holds for the patterns before it as well as after it, since they are compiled only once
        // the parse is over.
        t.Add({{"--case-names"},
               "",
               "the name regular expressions match case",
               [&](const std::string&) { args.CaseNames = true; }});
    }
    t.Add({{"-x", "--exclude"},
           "MASK",
           "files whose name matches are left out, repeatable",
           [&](const std::string& v) {
               AddSlot(x.ExclMasks, v, "excluded mask");
               args.ExclMasksGiven = true;
           }});
    if (set == CriteriaSet::Extended) {
        t.Add({{"--exclude-folder"},
               "DIR",
               "leave out DIR and every folder below it, repeatable (a search folder "
               "inside DIR contradicts it)",
               [&](const std::string& v) {
                   AddFolderSlot(x, v, true);
                   args.ExclFoldersGiven = true;
               }});
        t.Add({{"--exclude-folder-only"},
               "DIR",
               "the walk does not enter DIR (so neither its files nor its subfolders are "
               "searched), but a search folder given inside DIR is still searched",
               [&](const std::string& v) {
                   // Both exclusion options fill the same slots and so share one limit; the last
                   // argument is all that tells them apart.
                   AddFolderSlot(x, v, false);
                   args.ExclFoldersGiven = true;
               }});
    }
    // May stand before or after the folders, since it is read when the parse is done, and it then
    // holds for all the folders given.
    t.Add({{"--no-subdirs"},
           "",
           "search the folders without their subfolders",
           [&](const std::string&) { args.Subfolders = false; }});
    if (set == CriteriaSet::MasksOnly) return;
    // A second --size replaces the whole first criterion; two of them do not combine into a range.
    t.Add({{"--size"},
           "EXPR",
           ">10KB, <1MB, =0, 1MB..2MB (units B, KB, MB, GB; a KB is 1024 bytes)",
           [&](const std::string& v) { x.Size = ParseSize(v); }});
    t.Add({{"--date"},
           "EXPR",
           "the modification date: >2011-03-01, <2011-03-01T14:30, =2011-03-01, "
           "2011-03-01..2011-03-31 (local time). A date without a time compares whole "
           "days; so does a range whose first time is 00:00, whatever its last time "
           "says (2011-03-01..2011-03-31T18:00 also finds a file of 2011-03-31 18:01); "
           "otherwise the minute counts, and a range holds both of its ends",
           [&](const std::string& v) { x.Date = ParseDate(v); }});
    // Unlike --size and --date, repeated use adds up: "--attr r --attr h" sets the same fields as
    // "--attr rh".
    t.Add({{"--attr"},
           "LETTERS",
           "files with any of the attributes: r read-only, s system (links, devices, "
           "FIFOs, sockets), h hidden (name starts with \".\"), a archive (regular files); "
           "h and s also find what --exclude-hidden and --exclude-system leave out",
           [&](const std::string& v) { ParseAttr(v, x); }});
}

void AddOptionFlags(OptionTable& t, CommonArgs& args) {
    // One on/off pair and the byte of the options record that it sets, held as a pointer to member
    // so that a single lambda can serve all rows.
    struct Flag {
        const char* On;
        const char* Off;
        uint8_t OptionsRecord::*Field;
        const char* Help;
    };
    // Must stay static: the lambdas keep a reference to their row and run after this function has
    // returned.
    static const Flag flags[] = {
        {"--archives", "--no-archives", &OptionsRecord::SearchArchives,
         "search inside archives (ZIP, 7Z, RAR, TAR, CAB, LZH, ARJ)"},
        {"--threads", "--single", &OptionsRecord::MultiThreaded,
         "walk the folders on several threads (text searches always walk on one)"},
        {"--exclude-hidden", "--include-hidden", &OptionsRecord::ExcludeHidden,
         "leave out files and folder names that start with \".\"; the walk still "
         "goes into hidden folders (.git, .cache) and finds the other files there"},
        {"--exclude-system", "--include-system", &OptionsRecord::ExcludeSystem,
         "leave out links, devices, FIFOs and sockets"},
        {"--skip-empty", "--keep-empty", &OptionsRecord::IgnoreZeroLength,
         "leave out zero-length files (a --size that takes 0 bytes still finds them)"},
        {"--folders", "--no-folders", &OptionsRecord::SearchFolderNames,
         "list folders whose names match too (file search)"},
    };
    t.Group("Options (each overrides the stored option for this run)");
    for (const Flag& f : flags)
        t.Add({{f.On, f.Off}, "", f.Help, [&args, &f](const std::string& name) {
                   // The name as typed decides the value. The pair is only noted here, because the
                   // stored record it overrides is not at hand; ApplyOptionFlags writes it later.
                   args.OptionFlags.emplace_back(f.Field, name == f.On ? 1 : 0);
               }});
}

void AddOutputAndSettings(OptionTable& t, CommonArgs& args, bool paramSets) {
    t.Group("Output and settings");
    t.Add({{"--format"},
           "json|csv|tab|text",
           "json (one object per record; the default when standard output is not a "
           "terminal), csv (RFC 4180), tab (\\t, \\n, \\\\ escaped), text (aligned columns, "
           "control characters escaped; the default on a terminal)",
           [&](const std::string& v) { args.OutFormat = ParseFormat(v); }});
    t.Add({{"--data-dir"},
           "DIR",
           "another data folder (stored options, parameter sets)",
           [&](const std::string& v) { args.DataDir = v; }});
    if (paramSets)
        t.Add({{"--param-set"},
               "NAME",
               "the criteria and folders of a saved \"Ext.Parameters\" set; criteria and "
               "folders given on the command line replace the set's",
               [&](const std::string& v) { args.ParamSet = v; }});
    // Only sets a flag. The words after it are still parsed, and a mistake among them still
    // throws.
    t.Add({{"-h", "--help"}, "", "this help", [&](const std::string&) { args.Help = true; }});
}

void ParseSearchArgs(OptionTable& table, CommonArgs& args, const std::vector<std::string>& argv) {
    // Must come before the parse, or it would overwrite what --format chose.
    args.OutFormat = isatty(STDOUT_FILENO) ? Format::Text : Format::Json;
    args.Folders = table.Parse(argv);
    // A pattern that cannot be used is refused before anything runs.
    for (const auto& re : args.NameRegexes)
        if (std::string error = RegexError(re); !error.empty()) throw UsageError(error);
    // Without masks every name matches, unless regular expressions choose the names.
    if (!args.MasksGiven && args.NameRegexes.empty()) SetZ(args.Extended.Masks[0], "*");
    // Comes after the parse so that Subfolders has its final value. Whether the folders exist is
    // not looked at here; CheckSearchFolders does that.
    PutFolders(args.Extended, args.Folders, args.Subfolders);
}

namespace {
// The identity of a folder and its path with every link resolved.
struct FolderIdentity {
    // Inode numbers are unique only within one device, so a folder is known by both together.
    dev_t Device;
    ino_t Inode;
    std::string Real; // with trailing "/"
};

// Expects the trailing "/" that AbsoluteFolder gives, since the last character is cut off; the
// root "/" is kept whole.
FolderIdentity IdentityOfFolder(const std::string& absolute) {
    // Without the trailing "/", a file given as a folder is found, and said to be one.
    std::string path = absolute.size() > 1 ? absolute.substr(0, absolute.size() - 1) : absolute;
    struct stat st;
    // stat follows links, so a link to a folder passes and gets the device and inode of its
    // target.
    if (stat(path.c_str(), &st) != 0)
        throw UsageError(MessageText(Msg::FolderNotAccessible) + " (" + path + ": " +
                         std::strerror(errno) + ")");
    if (!S_ISDIR(st.st_mode))
        throw UsageError(MessageText(Msg::FolderNotAccessible) + " (" + path + ": not a folder)");
    // With a null buffer realpath allocates the result, which must be freed here. If it fails, the
    // path as given stands in, and free accepts the null.
    char* real = realpath(absolute.c_str(), nullptr);
    std::string r = real ? WithTrailingSlash(real) : absolute;
    std::free(real);
    return {st.st_dev, st.st_ino, r};
}
} // namespace

void CheckSearchFolders(ExtendedCriteria& ext, bool optimize) {
    struct Folder {
        std::string Path;
        bool Subfolders;
        FolderIdentity Id;
    };
    // The folders are gathered first and the slots rewritten afterwards. A folder that fails its
    // check therefore throws while the criteria are still unchanged.
    std::vector<Folder> given;
    // Stops at the first empty slot, so the folders must be stored without gaps.
    for (int i = 0; i < kSlots && ext.Folders[i][0]; ++i) {
        if (!ext.FolderSearch[i]) continue;
        std::string path = GetZ(ext.Folders[i]);
        given.push_back({path, ext.FolderSubdir[i] != 0, IdentityOfFolder(path)});
    }
    std::memset(ext.Folders, 0, sizeof ext.Folders);
    std::memset(ext.FolderSearch, 0, sizeof ext.FolderSearch);
    std::memset(ext.FolderSubdir, 0, sizeof ext.FolderSubdir);
    int n = 0;
    for (size_t j = 0; j < given.size(); ++j) {
        bool covered = false;
        for (size_t i = 0; i < given.size() && !covered; ++i) {
            if (i == j) continue;
            const FolderIdentity &a = given[i].Id, &b = given[j].Id;
            // With equal Subfolders the test i < j keeps the earlier one; without that order two
            // spellings would drop each other. If slot 0 has a folder without subfolders and slot
            // 1 the same folder with them, slot 0 is covered by slot 1 but not the other way
            // round, so the wider search stays.
            if (a.Device == b.Device && a.Inode == b.Inode)
                // One spelling stays: the first of those that take the subfolders, if any.
                covered = given[i].Subfolders == given[j].Subfolders ? i < j : given[i].Subfolders;
            else
                covered = optimize && given[i].Subfolders && IsInsideFolder(a.Real, b.Real);
        }
        if (covered) continue;
        // Survivors are packed from slot 0, which keeps the list free of gaps. The path goes back
        // as it was given, not with its links resolved.
        SetZ(ext.Folders[n], given[j].Path);
        ext.FolderSearch[n] = 1;
        ext.FolderSubdir[n] = given[j].Subfolders ? 1 : 0;
        ++n;
    }
}

// Works on the text alone, apart from asking for the current folder, so the folder need not exist.
// In /home/u, "../x/./y" becomes "/home/x/y/". After a link, ".." leads to the folder that holds
// the link, not to the parent of its target.
std::string AbsoluteFolder(const std::string& path) {
    std::string p = path;
    if (p.empty()) throw UsageError("empty folder");
    if (p[0] != '/') {
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf)) throw UsageError("cannot read the current folder");
        p = std::string(buf) + "/" + p;
    }
    // Resolve "." and ".." by name.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (part == "..") {
            // At the root there is nothing to take off, so "/../a" becomes "/a/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    // Starting from "/" gives the root exactly one slash, and any other path one at each end.
    std::string out = "/";
    for (const auto& part : parts) out += part + "/";
    return out;
}

SizeCriterion ParseSize(const std::string& expr) {
    SizeCriterion c;
    // Clears the fields that the chosen type does not use, so that they hold zeros and not stray
    // memory.
    std::memset(&c, 0, sizeof c);
    // Both ends are required and take no sign: "1MB.." and ">1MB..2MB" fail for a missing number.
    auto dots = expr.find("..");
    if (dots != std::string::npos) {
        c.Type = kCriterionRange;
        // Locals: the packed record's fields cannot be bound to references.
        int64_t lo, hi;
        SizeUnit lu, hu;
        ParseSizeValue(expr.substr(0, dots), expr, lo, lu);
        ParseSizeValue(expr.substr(dots + 2), expr, hi, hu);
        c.Lower = lo;
        c.LowerUnit = lu;
        c.Upper = hi;
        c.UpperUnit = hu;
        // Compared in bytes, because the ends may have different units: "1MB..500KB" is 512000
        // against 1048576 and is refused, while "1024KB..1MB" has equal ends and passes.
        if (SizeInBytes(c.UpperUnit, c.Upper) < SizeInBytes(c.LowerUnit, c.Lower))
            throw UsageError(MessageText(Msg::UpperSizeTooSmall) + ": " + expr);
        return c;
    }
    if (expr.empty()) throw UsageError("empty size criterion");
    c.Type = kCriterionSingle;
    std::string v;
    c.Comparison = SplitComparison(expr, v, kSizeEquals, kSizeLarger, kSizeSmaller);
    int64_t value;
    SizeUnit unit;
    ParseSizeValue(v, expr, value, unit);
    c.Value = value;
    c.Unit = unit;
    // No file is smaller than 0 bytes, so "<0" could never match, whatever the unit.
    if (c.Comparison == kSizeSmaller && c.Value == 0)
        throw UsageError(MessageText(Msg::SizeBelowZero));
    return c;
}

DateCriterion ParseDate(const std::string& expr) {
    DateCriterion c;
    std::memset(&c, 0, sizeof c);
    auto dots = expr.find("..");
    if (dots != std::string::npos) {
        c.Type = kCriterionRange;
        double fd, ft, ld, lt;
        ParseDateValue(expr.substr(0, dots), expr, fd, ft);
        ParseDateValue(expr.substr(dots + 2), expr, ld, lt);
        c.FirstDate = fd;
        c.FirstTime = ft;
        c.LastDate = ld;
        c.LastTime = lt;
        // Equal ends pass. An end without a time counts as 00:00 here, so
        // "2011-03-01T10:00..2011-03-01" is refused, its last moment being ten hours before its
        // first.
        if (DateTimeToMs(c.LastDate + c.LastTime) < DateTimeToMs(c.FirstDate + c.FirstTime))
            throw UsageError(MessageText(Msg::LastDateTooEarly) + ": " + expr);
        return c;
    }
    if (expr.empty()) throw UsageError("empty date criterion");
    c.Type = kCriterionSingle;
    std::string v;
    c.Comparison = SplitComparison(expr, v, kDateEquals, kDateAfter, kDateBefore);
    double date, time;
    ParseDateValue(v, expr, date, time);
    c.Date = date;
    c.Time = time;
    return c;
}

// Letters only switch attributes on, so a repeated letter changes nothing. Case counts: "R" is
// refused.
void ParseAttr(const std::string& letters, ExtendedCriteria& ext) {
    if (letters.empty()) throw UsageError("--attr needs letters r, s, h, a");
    for (char c : letters) {
        switch (c) {
        case 'r':
            ext.AttrReadOnly = 1;
            break;
        case 's':
            ext.AttrSystem = 1;
            break;
        case 'h':
            ext.AttrHidden = 1;
            break;
        case 'a':
            ext.AttrArchive = 1;
            break;
        default:
            throw UsageError(std::string("unknown attribute letter '") + c + "' (use r, s, h, a)");
        }
    }
}

int ParseCount(const std::string& option, const std::string& v, int low, int high) {
    std::string range = std::to_string(low) + " to " + std::to_string(high);
    // Nine digits at most, so the largest value is 999999999, which fits an int and keeps
    // std::stoi from throwing. Leading zeros count towards the nine.
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError(option + " needs a number from " + range + ", not '" + v + "'");
    int n = std::stoi(v);
    if (n < low || n > high)
        throw UsageError(option + " needs a number from " + range + ", not '" + v + "'");
    return n;
}

Format ParseFormat(const std::string& f) {
    if (f == "json") return Format::Json;
    if (f == "csv") return Format::Csv;
    if (f == "tab") return Format::Tab;
    if (f == "text") return Format::Text;
    throw UsageError("unknown format '" + f + "' (use json, csv, tab, text)");
}

// Writes from slot 0 and leaves the slots after the last folder as they were, so a longer list
// already there must be cleared first. Too many folders are refused before anything is written.
void PutFolders(ExtendedCriteria& ext, const std::vector<std::string>& folders, bool subfolders) {
    if (folders.size() > static_cast<size_t>(kSlots)) throw UsageError("at most 101 folders");
    int i = 0;
    for (const auto& f : folders) {
        std::string a = AbsoluteFolder(f);
        if (a.size() > kFolderSlot - 1) throw UsageError("folder longer than 255 bytes: " + a);
        SetZ(ext.Folders[i], a);
        ext.FolderSearch[i] = 1;
        ext.FolderSubdir[i] = subfolders ? 1 : 0;
        ++i;
    }
}

// The null for an empty list lets the caller tell "no patterns" from a list of them. The patterns
// are compiled here and not during the parse, because --case-names may come after them.
std::shared_ptr<const RegexList> NameRegexesOf(const CommonArgs& args) {
    if (args.NameRegexes.empty()) return nullptr;
    auto list = std::make_shared<RegexList>();
    for (const auto& re : args.NameRegexes) {
        std::string error;
        if (!list->Add(re, args.CaseNames, &error)) throw UsageError(error);
    }
    return list;
}

void ApplyOptionFlags(OptionsRecord& o, const CommonArgs& args) {
    // Applied in the order typed, so the last one wins: "--threads --single" writes 1 and then 0.
    // Fields that no flag named keep their stored value.
    for (const auto& [field, value] : args.OptionFlags) o.*field = value;
}

// Starts with a line break, so that a blank line sets it off when it follows OptionTable::Help,
// whose text already ends its last line. The codes are plain text here and must be kept in step
// with what the functions return.
std::string ExitStatusHelp() {
    return "\nExit status: 0 something found and the run whole; 1 nothing found; 2 bad usage\n"
           "or input (before any search runs) or output that could not be written; 3 the run\n"
           "failed part-way (a full work folder, a failed sort): what was found is written and\n"
           "the message says what is missing; 130 stopped by Ctrl-C or SIGTERM (what was found\n"
           "until then is written). A reader of the output that goes (such as head) ends the\n"
           "search. On a terminal, a last line on standard error gives the totals.\n";
}

} // namespace skr::cli

#include "cli/CliArgs.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace skr::cli {

namespace {
std::string Need(const std::vector<std::string>& a, size_t i) {
    if (i + 1 >= a.size()) throw UsageError("option " + a[i] + " needs a value");
    return a[i + 1];
}

void AddSlot(char (*slots)[kMaskSlot], const std::string& v, const char* what) {
    if (v.empty()) throw UsageError(std::string("empty ") + what);
    for (int i = 0; i < kSlots; ++i)
        if (slots[i][0] == 0) {
            if (v.size() > kMaskSlot - 1)
                throw UsageError(std::string(what) + " longer than 200 bytes: " + v);
            SetZ(slots[i], v);
            return;
        }
    throw UsageError(std::string("at most 101 ") + what + "s");
}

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

int64_t ParseNumber(const std::string& s, const std::string& expr) {
    if (s.empty()) throw UsageError("missing number in " + expr);
    int64_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) throw UsageError("bad number in " + expr);
        if (v > (INT64_MAX - (c - '0')) / 10) throw UsageError("number too large in " + expr);
        v = v * 10 + (c - '0');
    }
    return v;
}

// "10KB" -> value 10, unit kUnitKB.
void ParseSizeValue(const std::string& s, const std::string& expr, int64_t& value, SizeUnit& unit) {
    size_t i = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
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
    for (int k = 0; k < unit; ++k) limit /= 1024;
    if (value > limit) throw UsageError("size too large: " + expr);
}

// "2011-03-01" or "2011-03-01T14:30" -> date and time of day.
void ParseDateValue(const std::string& s, const std::string& expr, double& date, double& time) {
    int y, m, d, hh = 0, mm = 0;
    char tail = 0;
    int n = 0;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) != 3)
        throw UsageError("bad date in " + expr + " (use YYYY-MM-DD or YYYY-MM-DDTHH:MM)");
    std::string rest = s.substr(static_cast<size_t>(n));
    if (!rest.empty()) {
        if (std::sscanf(rest.c_str(), "%c%2d:%2d", &tail, &hh, &mm) != 3 ||
            (tail != 'T' && tail != ' '))
            throw UsageError("bad time in " + expr + " (use YYYY-MM-DDTHH:MM)");
        char check[16];
        std::snprintf(check, sizeof check, "%c%02d:%02d", tail, hh, mm);
        if (rest != check) throw UsageError("bad time in " + expr + " (use YYYY-MM-DDTHH:MM)");
    }
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > mdays[m - 1] ||
        (m == 2 && d == 29 && !((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) || hh > 23 ||
        mm > 59)
        throw UsageError("no such date or time: " + expr);
    date = EncodeDate(y, m, d);
    time = EncodeTime(hh, mm);
}
// "=V", ">V", "<V" or "V" (equals): the comparison of the sign, out of the codes the criterion
// has for equal, above and below, and the value text.
template <class Comparison>
Comparison SplitComparison(const std::string& expr, std::string& value, Comparison equal,
                           Comparison above, Comparison below) {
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
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out = "/";
    for (const auto& part : parts) out += part + "/";
    return out;
}

SizeCriterion ParseSize(const std::string& expr) {
    SizeCriterion c;
    std::memset(&c, 0, sizeof c);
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

uint32_t ParseAttr(const std::string& letters, ExtendedCriteria& ext) {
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
    return 0;
}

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

CommonArgs ParseCommon(const std::vector<std::string>& a, ExtraParser extra, void* ctx,
                       bool takesFolders) {
    CommonArgs r;
    r.OutFormat = isatty(STDOUT_FILENO) ? Format::Text : Format::Json;
    bool subdirs = true;
    bool anyMask = false;
    static const char* const optionNames[][3] = {
        {"--archives", "--no-archives", "archives"},
        {"--threads", "--single", "threads"},
        {"--exclude-hidden", "--include-hidden", "hidden"},
        {"--exclude-system", "--include-system", "system"},
        {"--skip-empty", "--keep-empty", "empty"},
        {"--folders", "--no-folders", "folders"},
    };
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& s = a[i];
        if (extra) {
            int used = extra(ctx, a, i);
            if (used > 0) {
                i += static_cast<size_t>(used) - 1;
                continue;
            }
        }
        bool flag = false;
        for (const auto& o : optionNames) {
            if (s == o[0] || s == o[1]) {
                r.OptionFlags.emplace_back(o[2], s == o[0]);
                flag = true;
            }
        }
        if (flag) continue;
        if (s == "-h" || s == "--help") {
            r.Help = true;
        } else if (s == "-m" || s == "--mask") {
            AddSlot(r.Extended.Masks, Need(a, i++), "mask");
            anyMask = true;
        } else if (s == "--regex" || s == "--name-regex") {
            std::string v = Need(a, i++);
            if (v.empty()) throw UsageError("empty regular expression for " + s);
            r.NameRegexes.push_back(v);
        } else if (s == "--case-names") {
            r.CaseNames = true;
        } else if (s == "-x" || s == "--exclude") {
            AddSlot(r.Extended.ExclMasks, Need(a, i++), "excluded mask");
        } else if (s == "--exclude-folder") {
            AddFolderSlot(r.Extended, Need(a, i++), true);
        } else if (s == "--exclude-folder-only") {
            AddFolderSlot(r.Extended, Need(a, i++), false);
        } else if (s == "--no-subdirs") {
            subdirs = false;
        } else if (s == "--size") {
            r.Extended.Size = ParseSize(Need(a, i++));
        } else if (s == "--date") {
            r.Extended.Date = ParseDate(Need(a, i++));
        } else if (s == "--attr") {
            ParseAttr(Need(a, i++), r.Extended);
        } else if (s == "--format") {
            std::string f = Need(a, i++);
            if (f == "json")
                r.OutFormat = Format::Json;
            else if (f == "csv")
                r.OutFormat = Format::Csv;
            else if (f == "tab")
                r.OutFormat = Format::Tab;
            else if (f == "text")
                r.OutFormat = Format::Text;
            else
                throw UsageError("unknown format '" + f + "' (use json, csv, tab, text)");
        } else if (s == "--data-dir") {
            r.DataDir = Need(a, i++);
        } else if (s == "--param-set") {
            r.ParamSet = Need(a, i++);
        } else if (s == "--") {
            for (size_t k = i + 1; k < a.size(); ++k) r.Folders.push_back(a[k]);
            break;
        } else if (!s.empty() && s[0] == '-' && s != "-") {
            throw UsageError("unknown option " + s);
        } else if (takesFolders) {
            r.Folders.push_back(s);
        } else {
            throw UsageError("unexpected argument " + s);
        }
    }
    // A pattern that cannot be used is refused before anything runs.
    for (const auto& re : r.NameRegexes)
        if (std::string error = RegexError(re); !error.empty()) throw UsageError(error);
    // Without masks every name matches, unless regular expressions choose the names.
    if (!anyMask && r.NameRegexes.empty()) SetZ(r.Extended.Masks[0], "*");
    PutFolders(r.Extended, r.Folders, subdirs);
    return r;
}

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
    for (const auto& [name, on] : args.OptionFlags) {
        uint8_t v = on ? 1 : 0;
        if (name == "archives") o.SearchArchives = v;
        if (name == "threads") o.MultiThreaded = v;
        if (name == "hidden") o.ExcludeHidden = v;
        if (name == "system") o.ExcludeSystem = v;
        if (name == "empty") o.IgnoreZeroLength = v;
        if (name == "folders") o.SearchFolderNames = v;
    }
}

std::string CommonHelp() {
    return "Criteria:\n"
           "  -m, --mask MASK            file mask, repeatable (default *); * any run, ? one "
           "character\n"
           "  --regex REGEX              file name regular expression, repeatable (for text:\n"
           "                             --name-regex); a name matching it or a mask is taken\n"
           "  --name-regex REGEX         the same, in every function\n"
           "  --case-names               the name regular expressions match case\n"
           "  -x, --exclude MASK         excluded file mask, repeatable\n"
           "  --exclude-folder DIR       leave out DIR and its subfolders, repeatable\n"
           "  --exclude-folder-only DIR  leave out the files of DIR but walk its subfolders\n"
           "  --no-subdirs               search the folders without their subfolders\n"
           "  --size EXPR                >10KB, <1MB, =0, 1MB..2MB (units B, KB, MB, GB)\n"
           "  --date EXPR                >2011-03-01, <2011-03-01T14:30, =2011-03-01,\n"
           "                             2011-03-01..2011-03-31T18:00\n"
           "  --attr LETTERS             r read-only, s system, h hidden, a archive (any of)\n"
           "Options (override the stored options for this run):\n"
           "  --archives | --no-archives              search inside archives\n"
           "  --threads | --single                    multi-threaded file search\n"
           "  --exclude-hidden | --include-hidden     hidden files and folders\n"
           "  --exclude-system | --include-system     links, devices, FIFOs, sockets\n"
           "  --skip-empty | --keep-empty             zero-length files\n"
           "  --folders | --no-folders                folder names too\n"
           "  --data-dir DIR       another data folder   --param-set NAME   a saved criteria set\n"
           "Output:\n"
           "  --format json|csv|tab|text   (json when standard output is not a terminal)\n"
           "Exit status: 0 something found, 1 nothing found, 2 bad usage or input or output that\n"
           "could not be written, 130 stopped by Ctrl-C or SIGTERM (what was found until then is\n"
           "written out). A reader of the output that goes (such as head) ends the search.\n";
}

} // namespace skr::cli

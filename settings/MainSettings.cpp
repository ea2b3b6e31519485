/*
 * Reads the tuning values of "skr.ini", replaces those that are missing or out of range, and
 * settles which folders the program works in. ReadMainSettings runs the chain: load, parse, check
 * the two paths, resolve the data folder, choose the work folder, publish. The published values
 * live in one static record behind Settings(), which SetSettings overwrites without a lock.
 */
#include "settings/MainSettings.h"

#include "base/FileSystem.h"
#include "records/SortOrders.h"
#include "settings/IniFile.h"
#include "settings/SearchContext.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <optional>
#include <sys/stat.h>

namespace skr {

namespace {
// An integer value of the INI text: decimal with an optional sign, or hexadecimal led by "$"
// or "0x"; anything else (or a value outside 32 bits) is no number.
std::optional<int> ParseInt(std::string_view s) {
    bool neg = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    // The sign is taken off before the prefix is looked at, so "-$10" is -16.
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    // A lone sign or "$" ends here. "0x" alone is too short for the prefix test, is read as
    // decimal and fails at the "x".
    if (s.empty()) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The whole text has to be used up, so "12abc" is no number rather than 12.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    if (neg) v = -v;
    // Tested after the sign is applied, in 64 bits: -2147483648 passes and 2147483648 does not.
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

int ReadInt(const IniFile& ini, const char* section, const char* key, int def) {
    auto v = ini.Get(section, key);
    if (!v) return def;
    return ParseInt(*v).value_or(def);
}
bool ReadBool(const IniFile& ini, const char* section, const char* key, bool def) {
    // Any number but 0 is true; the words "true" and "false" are no numbers and give the default.
    return ReadInt(ini, section, key, def ? 1 : 0) != 0;
}
std::string ReadPath(const IniFile& ini, const char* section, const char* key) {
    std::string v = ini.Get(section, key).value_or("");
    // A path with a zero byte would name another file than it says.
    if (v.find('\0') != std::string::npos) return std::string();
    return v;
}

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Clamp moves a value to the nearest bound, while this gives up on it: maxThreads=50 becomes 10,
// but ItemsInMem=10 becomes 5000, not 20.
int InRangeOr(int v, int lo, int hi, int def) {
    return (v < lo || v > hi) ? def : v;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Absolute(const std::string& path, const std::string& programFolder) {
    // An empty path stays empty; with the program folder put in front it would look like a
    // setting.
    if (path.empty() || path[0] == '/') return path;
    return WithTrailingSlash(programFolder) + path;
}

// Makes each parent in turn: "/a/b/" tries "/a", "/a/b" and "/a/b/". The loop starts at 1 so that
// the leading "/" is not taken for a folder with an empty name.
bool MakeFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/') continue;
        std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also what a plain file of that name gives, so the end result is checked to be a
    // folder.
    return IsFolder(folder);
}

MainSettings& Current() {
    static MainSettings s;
    return s;
}
} // namespace

MainSettings ParseMainSettings(const IniFile& ini) {
    MainSettings s;
    s.mtByPhysical = ReadBool(ini, "MAIN", "MTByPhysical", s.mtByPhysical);
    s.maxThreads = Clamp(ReadInt(ini, "MAIN", "maxThreads", s.maxThreads), 1, 10);
    s.maxFolderThreads = Clamp(ReadInt(ini, "MAIN", "maxFolderThreads", s.maxFolderThreads), 1, 10);
    s.optimizeSearchList = ReadBool(ini, "MAIN", "optimizeSearchList", s.optimizeSearchList);
    s.dataPath = ReadPath(ini, "MAIN", "dataPath");
    s.tempPath = ReadPath(ini, "MAIN", "tempPath");
    s.sortWarningSize = ReadInt(ini, "MAIN", "sortWarningSize", s.sortWarningSize);
    s.itemsInMem = InRangeOr(ReadInt(ini, "MAIN", "ItemsInMem", s.itemsInMem), 20, 100000, 5000);
    s.maxEntryMB =
        InRangeOr(ReadInt(ini, "ARCHIVE", "maxEntryMB", s.maxEntryMB), 1, 1048576, s.maxEntryMB);
    s.maxExpansionRatio =
        InRangeOr(ReadInt(ini, "ARCHIVE", "maxExpansionRatio", s.maxExpansionRatio), 2, 1000000,
                  s.maxExpansionRatio);
    s.useOptCompare = ReadBool(ini, "OPT", "useOptCompare", s.useOptCompare);
    s.useArchiveOpt = ReadBool(ini, "OPT", "useArchiveOpt", s.useArchiveOpt);
    s.useMemoryPercent =
        InRangeOr(ReadInt(ini, "OPT", "useMemoryPercent", s.useMemoryPercent), 10, 90, 50);
    s.minInMemoryPercent =
        InRangeOr(ReadInt(ini, "OPT", "minInMemoryPercent", s.minInMemoryPercent), 10, 100, 50);
    s.minItemsGrp = InRangeOr(ReadInt(ini, "OPT", "minItemsGrp", s.minItemsGrp), 5, 1000, 40);
    s.maxFileSizeOpt =
        InRangeOr(ReadInt(ini, "OPT", "maxFileSizeOpt", s.maxFileSizeOpt), 10, 102400, 10240);
    return s;
}

std::string ResolveDataFolder(const std::string& dataPath, const std::string& programFolder,
                              bool make) {
    if (IsFolder(dataPath)) return WithTrailingSlash(dataPath);
    std::string config = ConfigFolder();
    if (!config.empty()) {
        std::string folder = WithTrailingSlash(config) + "skr_data/";
        // A folder that cannot be made is passed over for its parent, the configuration folder.
        if (!make || MakeFolders(folder)) return folder;
        return WithTrailingSlash(config);
    }
    return WithTrailingSlash(programFolder);
}

MainSettings ReadMainSettings(const std::string& programFolder, bool makeDataFolder) {
    auto ini = IniFile::Load(WithTrailingSlash(programFolder) + "skr.ini");
    // A missing file is parsed as an empty one, so the defaults come from the same code as for a
    // file that sets nothing.
    MainSettings s = ParseMainSettings(ini ? *ini : IniFile());
    // Done before the check, since stat would take a relative path from the current directory.
    s.dataPath = Absolute(s.dataPath, programFolder);
    if (!IsFolder(s.dataPath)) s.dataPath.clear();
    s.tempPath = Absolute(s.tempPath, programFolder);
    // An unusable path is cleared, so ChooseWorkFolder below is handed an empty one.
    if (!s.tempPath.empty() && !IsFolderWritable(s.tempPath)) s.tempPath.clear();
    s.dataFolder = ResolveDataFolder(s.dataPath, programFolder, makeDataFolder);
    SetSortDataFolder(s.dataFolder); // "sortsol.log" goes there too
    s.workFolder = ChooseWorkFolder(s.tempPath);
    // Comes last because it copies the record: a field changed after this would reach the returned
    // value but not Settings().
    SetSettings(s);
    return s;
}

MainSettings ReadMainSettings() {
    return ReadMainSettings(ProgramFilesFolder(ProgramFiles::Data));
}

const MainSettings& Settings() {
    return Current();
}

void SetSettings(const MainSettings& s) {
    Current() = s;
    EngineTuning& t = Tuning();
    t.ItemsInMem = s.itemsInMem;
    t.MaxThreads = s.maxThreads;
    t.MaxFolderThreads = s.maxFolderThreads;
    t.MTByPhysical = s.mtByPhysical;
    t.SortWarningSize = s.sortWarningSize;
    t.OptimizeSearchList = s.optimizeSearchList;
    // Widened before the shift, as the default of 16384 MB is 17179869184 bytes and does not fit
    // 32 bits.
    t.MaxEntryBytes = static_cast<int64_t>(s.maxEntryMB) << 20;
    t.MaxExpansionRatio = s.maxExpansionRatio;
}

} // namespace skr

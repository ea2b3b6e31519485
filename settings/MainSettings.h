// The tuning values of "skr.ini" in the program folder, read once at start-up and never
// written, and the data and work folders resolved from them. Any subsystem reads them through
// Settings().
#pragma once

#include <string>

namespace skr {

class IniFile;

struct MainSettings {
    // [MAIN]
    bool mtByPhysical = true; // group thread jobs by drive number (else by drive of path)
    int maxThreads = 5;       // 1..10
    int maxFolderThreads = 4; // 1..10
    bool optimizeSearchList = true;
    std::string dataPath;         // as set, kept only when it names an existing folder
    std::string tempPath;         // as set, kept only when a file can be made in it
    int sortWarningSize = 300000; // ask before sorting longer lists
    int itemsInMem = 5000;        // records per memory block of a record list, 20..100000
    // [OPT]
    bool useOptCompare = true;
    bool useArchiveOpt = false;
    int useMemoryPercent = 50;   // 10..90
    int minInMemoryPercent = 50; // 10..100
    int minItemsGrp = 40;        // 5..1000
    int maxFileSizeOpt = 10240;  // KB, 10..102400
    // [ARCHIVE]: what one archive entry may expand to when it is extracted
    int maxEntryMB = 16384;      // MB, 1..1048576
    int maxExpansionRatio = 100; // expanded bytes per byte of the archive file, 2..1000000

    // Resolved folders, each with a trailing "/".
    std::string dataFolder; // record store, parameter sets, sort log
    std::string workFolder; // spill files, sort work files, extracted archive members
};

// The values of the table from an INI text: missing or non-numeric values take the defaults,
// out-of-range values are replaced. Folders are not resolved; paths are checked in
// ReadMainSettings.
MainSettings ParseMainSettings(const IniFile& ini);

// Reads "skr.ini" from the program folder (every default when it is missing), checks
// "dataPath" and "tempPath", resolves the data and work folders (the work folder becomes the
// process-wide one of base/FileSystem.h), publishes the result through Settings() and
// returns it. Relative paths in "skr.ini" are taken below the program folder. Without
// `makeDataFolder` (the command line, which only reads) no folder is made.
MainSettings ReadMainSettings(const std::string& programFolder, bool makeDataFolder = true);
// The same for the program's data folder (ProgramFilesFolder of base/FileSystem.h).
MainSettings ReadMainSettings();

// The data folder for a "dataPath" setting: the setting when it is an existing folder, else
// "skr_data/" below the configuration folder (made with its parents), else the configuration
// folder itself, else the program folder. Always with a trailing "/". Without `make`, the
// default is named but not made.
std::string ResolveDataFolder(const std::string& dataPath, const std::string& programFolder,
                              bool make = true);

// The process-wide settings; the defaults until ReadMainSettings or SetSettings runs. They are
// set at start-up, before any search thread runs, and only read afterwards. SetSettings also
// hands the engine's share to Tuning() of settings/SearchContext.h.
const MainSettings& Settings();
void SetSettings(const MainSettings& s);

} // namespace skr

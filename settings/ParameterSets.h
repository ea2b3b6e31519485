// Named parameter sets of "Ext.Parameters": the name list "skrPar.ini" (section "ParamNames",
// name = file name) and one INI file "paramfile_NNN.ini" per set, all in the data folder.
#pragma once

#include "settings/IniFile.h"
#include "settings/PageStates.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skr {

constexpr int kMaxParamSets = 100;
constexpr size_t kMaxParamNameChars = 50;
constexpr const char* kParamNamesFile = "skrPar.ini";
constexpr const char* kParamNamesSection = "ParamNames";
constexpr const char* kParamOptionsSection = "ParOptions";
constexpr const char* kMasksAreRegexKey = "ParFilesRegex";

enum class ParamResult {
    Ok,
    EmptyName,    // error EnterName shown; the name box should get the focus
    TooMany,      // error TooManyParamNames
    BadName,      // a name INI cannot hold as a key
    NoSuchName,   // error NoSuchParamName (or, on delete, nothing to do)
    CannotOpen,   // error CannotOpen
    BadValue,     // a word or text that cannot be converted; the set was not used
    NotConfirmed, // "Delete?" answered No, or there are no names
    CannotDelete  // error CannotDelete; the name is removed all the same
};

// A set file written from an "ExtPar" record (only used slots; "ParSame" only for duplicates).
// None when a value cannot be written as INI text or a criterion has no word; `error` then
// holds the text to show.
// `masksAreRegex`: the "Search Files" masks are regular expressions (key "ParFilesRegex" of
// section "ParOptions", written always).
std::optional<IniFile> SetFileFromRecord(const ExtendedCriteria& rec, ListKind kind,
                                         std::string* error, bool masksAreRegex = false);
// An "ExtPar" record read from a set file; `now` fills the dates that are not given. None when
// a unit or comparison word is unknown; `error` then holds the text to show.
// `masksAreRegex` gets the key "ParFilesRegex"; a file without it (an older one) reads as off.
std::optional<ExtendedCriteria> RecordFromSetFile(const IniFile& ini, ListKind kind, double now,
                                                  std::string* error,
                                                  bool* masksAreRegex = nullptr);

// The file number for a new set: the lowest gap in the numbers of the given file names (the
// three characters after the "_"), else one above the highest; 0 for none.
int ChooseFileNumber(const std::vector<std::string>& fileNames);
// "paramfile_" + three digits + ".ini".
std::string SetFileName(int number);
// Whether a file name from "skrPar.ini" has the form SetFileName gives, so that using it can
// never touch another file.
bool IsSetFileName(std::string_view name);

class ParameterSets {
public:
    explicit ParameterSets(std::string dataFolder);

    // The name box: its items (sorted) and its text.
    const std::vector<std::string>& Names() const { return names_; }
    std::string Text;
    // The file name of a set (the name matches without regard to letter case, as INI keys do).
    std::optional<std::string> FileOf(std::string_view name) const;

    // Fills the names from "skrPar.ini" in file order (a missing value reads as "*******")
    // and shows the first one.
    void ReadParamNames();
    // Saves Extended.Parameters (pages.Extended, through SaveExtendedCriteria without storing)
    // under Text.
    ParamResult SaveParamSet(PageStates& pages, ListKind kind);
    // Reads the set named Text and shows it in pages.Extended (and pages.ExtendedRec); on any
    // failure the page keeps its contents.
    ParamResult LoadParamSet(PageStates& pages, ListKind kind, double now);
    // The set's record only, without showing anything but errors.
    ParamResult ReadParamSet(std::string_view name, ListKind kind, double now,
                             ExtendedCriteria& out, bool* masksAreRegex = nullptr) const;
    // Deletes the set named Text after the question "Delete?".
    ParamResult DeleteParamSet();

private:
    std::string Path(const std::string& fileName) const { return dataFolder_ + fileName; }
    const std::string* Find(std::string_view name) const;
    std::string dataFolder_;
    std::vector<std::string> names_;
    std::map<std::string, std::string> files_; // name -> file name
};

} // namespace skr

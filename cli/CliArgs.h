// Command-line parsing shared by the functions of seekraft-cli: a table of options per function
// (names, value, help line, what it does), and the groups every search function shares: the
// criteria of the extended page, the option flags of the options record, the output format.
#pragma once

#include "base/RegexPattern.h"
#include "records/SearchRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace skr::cli {

// Bad usage or input: one clear message, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Format { Json, Csv, Tab, Text };

// What the shared options gave.
struct CommonArgs {
    ExtendedCriteria Extended = EmptyExtendedCriteria();
    std::vector<std::string> Folders;
    bool Subfolders = true; // false with --no-subdirs
    Format OutFormat = Format::Text;
    std::string DataDir;
    std::optional<std::string> ParamSet; // given with --param-set (perhaps empty)
    bool Help = false;
    // Which criteria the command line gave: these replace those of a parameter set.
    bool MasksGiven = false, ExclMasksGiven = false, ExclFoldersGiven = false;
    // Option flags given on the command line, in order; applied over the stored options.
    std::vector<std::pair<uint8_t OptionsRecord::*, uint8_t>> OptionFlags;
    // File name regular expressions (--regex, --name-regex), checked by the parse; a name
    // matches them or a mask. Without case unless --case-names.
    std::vector<std::string> NameRegexes;
    bool CaseNames = false;
};

// The compiled name regular expressions for a search operation; null when there are none.
std::shared_ptr<const RegexList> NameRegexesOf(const CommonArgs& args);

// One option: its names ("-m", "--mask"), the name of its value (empty for a flag), its help
// (lines after the first indented below it), and what it does with its value (a flag gets the
// name it was given by, so that one entry can hold an on and an off name). `Many`: the
// option takes every following word up to the next option (dupset's folder lists).
struct CliOption {
    std::vector<std::string> Names;
    std::string Value;
    std::string Help;
    std::function<void(const std::string& value)> Apply;
    bool Many = false;
};

// The options of one function, in titled groups, with the parse and the help made from them.
class OptionTable {
public:
    explicit OptionTable(std::string function) : function_(std::move(function)) {}
    void Group(const std::string& title);
    void Add(CliOption option);
    // Applies the options in the order given ("--name=value" for a long name with a value);
    // "--" ends the options. Returns the other words (the positional arguments).
    std::vector<std::string> Parse(const std::vector<std::string>& args) const;
    std::string Help() const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }

private:
    struct Entry {
        std::string Title; // a group title, when Option is empty
        CliOption Option;
    };
    const CliOption* Find(const std::string& name) const;
    std::string function_;
    std::vector<Entry> entries_;
};

// Which criteria a function takes: every one of "Ext.Parameters", or masks and --no-subdirs
// only (dupset).
enum class CriteriaSet { Extended, MasksOnly };

// The shared groups, writing into `args`.
void AddCriteria(OptionTable& table, CommonArgs& args, CriteriaSet set);
void AddOptionFlags(OptionTable& table, CommonArgs& args);
// --format, --data-dir, --help; with `paramSets` also --param-set.
void AddOutputAndSettings(OptionTable& table, CommonArgs& args, bool paramSets);

// Parses a search function's arguments by the table: positional words are the folders (put
// into the criteria's slots). Sets the default output format, and mask "*" when none was given.
void ParseSearchArgs(OptionTable& table, CommonArgs& args, const std::vector<std::string>& argv);

// The checked search folders of the criteria as the walk takes them: each must exist and be
// a folder (a UsageError names it otherwise); one folder reached by two spellings (a link,
// "..") is searched once, and with `optimize` a folder that lies inside another one searched
// with its subfolders (also through a link) is left to that one. Unchecked slots go.
void CheckSearchFolders(ExtendedCriteria& ext, bool optimize);
// Fills the folder slots of the criteria from the folders (made absolute).
void PutFolders(ExtendedCriteria& ext, const std::vector<std::string>& folders, bool subfolders);
// Applies the option flags to an options record.
void ApplyOptionFlags(OptionsRecord& options, const CommonArgs& args);

// A folder given on the command line as an absolute path with trailing "/" ("." and ".."
// resolved by name, links left as they are).
std::string AbsoluteFolder(const std::string& path);

// Parsers of the criteria words; throw UsageError.
SizeCriterion ParseSize(const std::string& expr);
DateCriterion ParseDate(const std::string& expr);
void ParseAttr(const std::string& letters, ExtendedCriteria& ext);
// A number from `low` to `high` given to `option`.
int ParseCount(const std::string& option, const std::string& value, int low, int high);
Format ParseFormat(const std::string& name);

// The text that ends every function's help: the exit statuses.
std::string ExitStatusHelp();

} // namespace skr::cli

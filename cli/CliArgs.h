// Command-line parsing shared by the functions of seekraft-cli: the criteria of the extended
// page, the option flags of the options record, the output format.
#pragma once

#include "base/RegexPattern.h"
#include "records/SearchRecords.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace skr::cli {

// Bad usage or input: one clear message, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Format { Json, Csv, Tab, Text };

struct CommonArgs {
    ExtendedCriteria Extended = EmptyExtendedCriteria();
    std::vector<std::string> Folders;
    Format OutFormat = Format::Text;
    std::string DataDir;
    std::string ParamSet;
    bool Help = false;
    // Option flags given on the command line; applied over the stored options.
    std::vector<std::pair<std::string, bool>> OptionFlags;
    // File name regular expressions (--regex, --name-regex), checked while parsing; a name
    // matches them or a mask. Without case unless --case-names.
    std::vector<std::string> NameRegexes;
    bool CaseNames = false;
};

// The compiled name regular expressions for a search operation; null when there are none.
std::shared_ptr<const RegexList> NameRegexesOf(const CommonArgs& args);

// Reads the arguments one by one: `extra` gets the chance to take an argument first (it
// returns the number of arguments it consumed, 0 when it does not know the argument).
using ExtraParser = int (*)(void* ctx, const std::vector<std::string>& args, size_t i);
CommonArgs ParseCommon(const std::vector<std::string>& args, ExtraParser extra, void* ctx,
                       bool takesFolders = true);

// Fills the folder slots of the criteria from the positional folders (made absolute).
void PutFolders(ExtendedCriteria& ext, const std::vector<std::string>& folders, bool subfolders);
// Applies the option flags to an options record.
void ApplyOptionFlags(OptionsRecord& options, const CommonArgs& args);

// A folder given on the command line as an absolute path with trailing "/" ("." and ".."
// resolved by name, links left as they are).
std::string AbsoluteFolder(const std::string& path);

// Parsers of the criteria words; throw UsageError.
SizeCriterion ParseSize(const std::string& expr);
DateCriterion ParseDate(const std::string& expr);
uint32_t ParseAttr(const std::string& letters, ExtendedCriteria& ext);

// The help text of the criteria and options, for every function's --help.
std::string CommonHelp();

} // namespace skr::cli

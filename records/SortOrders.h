// Sorting a file of found-file records by one of the twelve sort orders of the result lists:
// the command text of each order, the parameter record, and the calls to the sorter.
#pragma once

#include "records/ExternalSorter.h"

#include <string>

namespace skr {

// Sort orders; even numbers ascending, odd descending for 0 to 9.
enum SortOrder : int {
    kSortSizeAsc = 0,
    kSortSizeDesc = 1,
    kSortNameAsc = 2,  // name, folder, size descending
    kSortNameDesc = 3, // name descending, folder, size descending
    kSortFolderAsc = 4,
    kSortFolderDesc = 5,
    kSortModifiedAsc = 6,
    kSortModifiedDesc = 7,
    kSortAttrAsc = 8,
    kSortAttrDesc = 9,
    kSortNameSize = 10, // name, size descending
    kSortSizeName = 11  // size descending, name
};
constexpr int kSortOrderCount = 12;

// The command text of an order for records of `recordSize` bytes; empty for an unknown order.
std::string SortCommandText(int order, int recordSize);

// The parameter record for input, output and log file; false when a name does not fit its slot.
bool MakeSortParams(const std::string& input, const std::string& output, const std::string& log,
                    SortParamRecord& out);

// The data folder that receives "sortsol.log" (with trailing "/"); until set, the default data
// folder below the configuration folder.
void SetSortDataFolder(const std::string& folder);
std::string SortDataFolder();

// Sorts `input` into `output` by the order; true on success. For kSortNameSize and kSortSizeName
// a failure of the sorter is shown as an error with the sorter's message.
bool SortFile(const std::string& input, const std::string& output, int order, int recordSize);

} // namespace skr

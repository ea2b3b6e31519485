// The words that name the parts of the size and date criteria: shown in the page summaries and
// written to parameter set files, with their conversions in both directions. Reading accepts
// the words in any letter case.
#pragma once

#include "records/SearchRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace skr {

// Texts of the conversion errors. A word or code that has no conversion is refused: the caller
// shows the text and drops what it was reading.
constexpr const char* kMeasureTextError = "Invalid value in getMeasureText!";
constexpr const char* kMeasureTypeError = "Invalid value in getMeasureType!";
constexpr const char* kCompareTypeError = "Invalid value in getCompareType!";
constexpr const char* kCompareType2Error = "Invalid value in getCompareType2!";
constexpr const char* kUnknownWord = "*** unknown ***";

// Size comparison: 0 "equals", 1 "larger than", 2 "smaller than"; other values kUnknownWord.
std::string SizeCompareText(int comparison);
// "equals"/"equal" 0, "larger"/"larger than" 1, "smaller"/"smaller than" 2; else none.
std::optional<int> SizeCompareFromWord(std::string_view word);

// Date comparison: 0 "equals", 1 "after", 2 "before"; other values kUnknownWord.
std::string DateCompareText(int comparison);
std::optional<int> DateCompareFromWord(std::string_view word);

// Unit: 0 "byte(s)", 1 "KB", 2 "MB", 3 "GB"; none for other codes.
std::optional<std::string> MeasureText(int unit);
// "bytes"/"byte(s)" 0, "KB" 1, "MB" 2, "GB" 3; else none.
std::optional<int> MeasureFromWord(std::string_view word);

// Criterion type: 0 "ignore", 1 "specific", 2 "range"; other values "ignore".
std::string CriterionTypeText(int type);
// "ignore" 0, "specific" 1, "range" 2; any other word 0 (no criterion).
int CriterionTypeFromWord(std::string_view word);

// The two summary lines of the size and date criteria on "Ext.Parameters": "ignored" for no
// criterion; a single value as comparison, value and unit ("larger than 10 KB"), a date as
// comparison, "dd-mmm-yy" and "hh:nn"; a range on two lines led by "between" and "and".
std::pair<std::string, std::string> SizeSummaryLines(const SizeCriterion& c);
std::pair<std::string, std::string> DateSummaryLines(const DateCriterion& c);

} // namespace skr

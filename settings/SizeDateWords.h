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

// The functions take and give the stored byte as an int: a stored byte may be no code at all.

// Size comparison (SizeComparison): kSizeEquals "equals", kSizeLarger "larger than",
// kSizeSmaller "smaller than"; other values kUnknownWord.
std::string SizeCompareText(int comparison);
// "equals"/"equal" kSizeEquals, "larger"/"larger than" kSizeLarger, "smaller"/"smaller than"
// kSizeSmaller; else none.
std::optional<int> SizeCompareFromWord(std::string_view word);

// Date comparison (DateComparison): kDateEquals "equals", kDateAfter "after", kDateBefore
// "before"; other values kUnknownWord.
std::string DateCompareText(int comparison);
std::optional<int> DateCompareFromWord(std::string_view word);

// Unit (SizeUnit): kUnitBytes "byte(s)", kUnitKB "KB", kUnitMB "MB", kUnitGB "GB"; none for
// other codes.
std::optional<std::string> MeasureText(int unit);
// "bytes"/"byte(s)" kUnitBytes, "KB" kUnitKB, "MB" kUnitMB, "GB" kUnitGB; else none.
std::optional<int> MeasureFromWord(std::string_view word);

// Criterion type (CriterionType): kCriterionNone "ignore", kCriterionSingle "specific",
// kCriterionRange "range"; other values "ignore".
std::string CriterionTypeText(int type);
// "ignore", "specific", "range" as above; any other word kCriterionNone.
int CriterionTypeFromWord(std::string_view word);

// The two summary lines of the size and date criteria on "Ext.Parameters": "ignored" for no
// criterion; a single value as comparison, value and unit ("larger than 10 KB"), a date as
// comparison, "dd-mmm-yy" and "hh:nn"; a range on two lines led by "between" and "and".
std::pair<std::string, std::string> SizeSummaryLines(const SizeCriterion& c);
std::pair<std::string, std::string> DateSummaryLines(const DateCriterion& c);

} // namespace skr

/*
 * Returns the message and focus control for criteria that cannot hold; fields of a type not chosen
 * are never tested.
 */
#include "settings/SizeDateChecks.h"

#include "base/DateTime.h"

#include <cmath>

namespace skr {

namespace {
// The date part of one value and the time part of another, in milliseconds.
int64_t DateAndTime(double date, double time) {
    // The whole part of time is dropped, so a day stored there cannot shift the sum.
    return CalendarDay(date) * kMsPerDay + DateTimeToMs(time - std::floor(time));
}
} // namespace

DialogCheck CheckSizeDialog(const SizeCriterion& c) {
    if (c.Type == kCriterionSingle && c.Value == 0 && c.Comparison == kSizeSmaller)
        return {StringNumber(Msg::SizeBelowZero), "edSize"};
    // Compared in bytes: 500 bytes to 1 KB passes although 1 < 500; equal ends pass too.
    if (c.Type == kCriterionRange &&
        SizeInBytes(c.UpperUnit, c.Upper) < SizeInBytes(c.LowerUnit, c.Lower))
        return {StringNumber(Msg::UpperSizeTooSmall), "edToSize"};
    return {};
}

DialogCheck CheckDateDialog(const DateCriterion& c) {
    if (c.Type == kCriterionRange &&
        DateAndTime(c.LastDate, c.LastTime) < DateAndTime(c.FirstDate, c.FirstTime))
        return {StringNumber(Msg::LastDateTooEarly), "dtFrom"};
    return {};
}

} // namespace skr

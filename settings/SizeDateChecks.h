// The checks of the size and date dialogs before they accept their data.
#pragma once

#include "base/Messages.h"
#include "records/SearchRecords.h"

#include <string>

namespace skr {

struct DialogCheck {
    int Message = 0;   // 0 when the data is accepted, else the message to show (StringNumber)
    std::string Focus; // the control that gets the focus on failure
    bool Ok() const { return Message == 0; }
};

// A single value of 0 with "smaller": SizeBelowZero (focus "edSize"); a range whose upper size
// in bytes is below its lower one: UpperSizeTooSmall (focus "edToSize").
DialogCheck CheckSizeDialog(const SizeCriterion& c);
// A range whose last date and time is earlier than its first: LastDateTooEarly (focus "dtFrom").
DialogCheck CheckDateDialog(const DateCriterion& c);

} // namespace skr

// The checks of the size and date dialogs before they accept their data.
#pragma once

#include "records/SearchRecords.h"

#include <string>

namespace skr {

struct DialogCheck {
    int Message = 0;   // 0 when the data is accepted, else the message to show
    std::string Focus; // the control that gets the focus on failure
    bool Ok() const { return Message == 0; }
};

// A single value of 0 with "smaller": message 10002 (focus "edSize"); a range whose upper size
// in bytes is below its lower one: message 10003 (focus "edToSize").
DialogCheck CheckSizeDialog(const SizeCriterion& c);
// A range whose last date and time is earlier than its first: message 10004 (focus "dtFrom").
DialogCheck CheckDateDialog(const DateCriterion& c);

} // namespace skr

// Printing of the result list: landscape, fitted to the page width, the title "Seekraft" at the
// top left, the date (dd/mm/yyyy) at the top right and "page/pages" at the bottom centre.
#pragma once

#include "results/ResultList.h"

class QPrinter;

namespace skr {

// Prints every row of the list with the five columns; false when the printer cannot start.
bool PrintList(QPrinter& printer, const ResultList& list, int fontSize);

} // namespace skr

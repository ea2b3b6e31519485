// The exports of the displayed cells of the result grid, chosen by the file name's extension:
// an HTML table, comma-separated text and aligned plain text, with the columns of the grid.
#pragma once

#include "ui/FoundList.h"

#include <QString>

namespace skr {

enum class GridExportKind { Html, Csv, Text, None };

// ".html" HTML, ".csv" comma-separated, ".txt" plain text (any case); anything else None.
GridExportKind GridExportKindOf(const QString& fileName);
// Writes the list as the grid shows it; false when the file cannot be written.
bool ExportGrid(const FoundList& list, GridExportKind kind, const QString& fileName);

} // namespace skr

// seekraft-cli disks: the drive list, as the disk overview shows it.
#include "cli/Commands.h"
#include "cli/Output.h"
#include "disks/DriveList.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace skr::cli {

namespace {

// Divides by 2^30, so 1610612736 bytes give "1.50 GB"; the two decimals are kept for small and
// zero sizes too.
std::string Gb(int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4.2f GB", static_cast<double>(bytes) / 1073741824.0);
    return buf;
}

// Writes one drive as one object on one line, so a reader can take the output line by line. Texts
// go through JsonString for quoting, sizes stay plain byte counts unlike the table's GB cells, and
// int() makes the type codes print as numbers.
void WriteJson(std::ostream& out, const Drive& d) {
    auto b = [](bool v) { return v ? "true" : "false"; };
    out << "{\"name\":" << JsonString(d.Name) << ",\"number\":" << d.Number
        << ",\"root\":" << JsonString(d.Root) << ",\"type\":" << int(d.DriveType)
        << ",\"typeText\":" << JsonString(d.TypeText) << ",\"readOnly\":" << b(d.ReadOnly)
        << ",\"volumeInfoOK\":" << b(d.VolumeInfoOK) << ",\"ready\":" << b(d.Ready)
        << ",\"fileSystem\":" << int(d.FileSystem)
        << ",\"fileSystemName\":" << JsonString(d.FileSystemName)
        << ",\"label\":" << JsonString(d.VolumeLabel) << ",\"serial\":" << JsonString(d.Serial)
        << ",\"totalBytes\":" << d.TotalBytes << ",\"freeBytes\":" << d.FreeBytes
        << ",\"displayName\":" << JsonString(d.DisplayName)
        << ",\"device\":" << JsonString(d.Device) << "}\n";
}

// The columns of the drive grid: aligned for text, else as csv or tab rows.
void WriteTable(std::ostream& out, const DriveList& list, Format format) {
    // The headings are row 0, so they count for the column widths and come out as the first csv or
    // tab row without a case of their own.
    std::vector<std::vector<std::string>> rows = {
        {"Drive", "Type", "Capacity", "Free", "Filesystem", "Label", "Volume Serial"}};
    for (const Drive& d : list.All())
        rows.push_back({d.Name, d.TypeText, Gb(d.TotalBytes), Gb(d.FreeBytes), d.FileSystemName,
                        d.DisplayName, d.Serial});
    std::string text;
    // Delimited rows need no padding, so they leave before any width is measured.
    if (format != Format::Text) {
        for (const auto& r : rows) AppendDelimitedRow(text, r, format);
        out << text;
        return;
    }
    // The widest field of each column over all rows, headings included; the padding below, width
    // minus field size, can therefore not go below zero.
    std::vector<size_t> width(rows[0].size(), 0);
    for (const auto& r : rows)
        for (size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
    for (const auto& r : rows) {
        for (size_t c = 0; c < r.size(); ++c) {
            if (c > 0) text += ' ';
            AppendTerminalText(text, r[c]);
            // The last column gets no padding, which keeps blanks off the line ends.
            if (c + 1 < r.size()) text += std::string(width[c] - r[c].size(), ' ');
        }
        text += '\n';
    }
    out << text;
}

} // namespace

int RunDisks(const std::vector<std::string>& args) {
    // Text for a person at a terminal, JSON when the output goes to a pipe or file. This is set
    // before Parse runs, so a --format flag replaces it.
    Format format = isatty(STDOUT_FILENO) ? Format::Text : Format::Json;
    bool help = false;
    OptionTable table("disks");
    table.Group("Output");
    table.Add({{"--format"}, "json|csv|tab|text", "as for the searches", [&](const std::string& v) {
                   format = ParseFormat(v);
               }});
    table.Add({{"-h", "--help"}, "", "this help", [&](const std::string&) { help = true; }});
    std::vector<std::string> rest = table.Parse(args);
    // Looked at before the check for stray arguments, so --help with an extra word still shows the
    // help.
    if (help) {
        std::cout << "Usage: seekraft-cli disks [--format json|csv|tab|text]\n"
                     "Lists the mounted volumes with type, capacity, free space, file system,\n"
                     "label and serial.\n\n"
                  << table.Help();
        return kExitOk;
    }
    if (!rest.empty()) throw UsageError("unexpected argument " + rest[0] + " (see disks --help)");
    DriveList& list = GlobalDriveList();
    RefreshDriveList(list);
    // Leaves before any format writes, so an empty list yields no lone heading row, and the status
    // is kExitNothingFound.
    if (list.Count() == 0) return NothingFound("No drives found.");
    if (format == Format::Json)
        for (const Drive& d : list.All()) WriteJson(std::cout, d);
    else
        WriteTable(std::cout, list, format);
    return kExitOk;
}

} // namespace skr::cli

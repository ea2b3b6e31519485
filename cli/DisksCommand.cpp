// seekraft-cli disks: the drive list, as the disk overview shows it.
#include "cli/Commands.h"
#include "cli/Output.h"
#include "disks/DriveList.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace skr::cli {

namespace {

std::string Gb(int64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4.2f GB", static_cast<double>(bytes) / 1073741824.0);
    return buf;
}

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

std::string CsvField(const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string q = "\"";
    for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// The columns of the drive grid: aligned for text, else separated.
void WriteText(std::ostream& out, const DriveList& list, char sep, bool align) {
    std::vector<std::vector<std::string>> rows = {
        {"Drive", "Type", "Capacity", "Free", "Filesystem", "Label", "Volume Serial"}};
    for (const Drive& d : list.All())
        rows.push_back({d.Name, d.TypeText, Gb(d.TotalBytes), Gb(d.FreeBytes), d.FileSystemName,
                        d.DisplayName, d.Serial});
    std::vector<size_t> width(rows[0].size(), 0);
    for (const auto& r : rows)
        for (size_t c = 0; c < r.size(); ++c) width[c] = std::max(width[c], r[c].size());
    for (const auto& r : rows) {
        std::string line;
        for (size_t c = 0; c < r.size(); ++c) {
            if (c > 0) line += sep;
            line += sep == ',' ? CsvField(r[c]) : r[c];
            if (align && c + 1 < r.size()) line += std::string(width[c] - r[c].size(), ' ');
        }
        out << line << "\n";
    }
}

} // namespace

int RunDisks(const std::vector<std::string>& args) {
    Format format = isatty(STDOUT_FILENO) ? Format::Text : Format::Json;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            std::cout << "Usage: seekraft-cli disks [--format json|csv|tab|text]\n"
                         "Lists the mounted volumes with type, capacity, free space, file "
                         "system, label and serial.\n";
            return kExitOk;
        }
        if (a != "--format") throw UsageError("unknown argument " + a + " (see disks --help)");
        if (i + 1 >= args.size()) throw UsageError("--format needs a value");
        const std::string& f = args[++i];
        if (f == "json")
            format = Format::Json;
        else if (f == "csv")
            format = Format::Csv;
        else if (f == "tab")
            format = Format::Tab;
        else if (f == "text")
            format = Format::Text;
        else
            throw UsageError("unknown format '" + f + "' (use json, csv, tab, text)");
    }
    DriveList& list = GlobalDriveList();
    RefreshDriveList(list);
    if (list.Count() == 0) return NothingFound("No drives found.");
    switch (format) {
    case Format::Json:
        for (const Drive& d : list.All()) WriteJson(std::cout, d);
        break;
    case Format::Csv:
        WriteText(std::cout, list, ',', false);
        break;
    case Format::Tab:
        WriteText(std::cout, list, '\t', false);
        break;
    case Format::Text:
        WriteText(std::cout, list, ' ', true);
        break;
    }
    return kExitOk;
}

} // namespace skr::cli

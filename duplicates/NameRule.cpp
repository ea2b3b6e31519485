/*
 * Builds the text by which records are matched by name: ComparisonName picks an archive entry's
 * file-name part or the record's own name and cuts the extension on request, and ComparisonKey
 * puts that result in upper case.
 */
#include "duplicates/NameRule.h"

#include "archives/ArchiveReader.h"
#include "base/TextCase.h"
#include "base/TextSlots.h"

namespace skr {

std::string WithoutExtension(std::string_view name) {
    // "a.b/c" comes back whole, its last dot being before a slash; "name." loses just the dot.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::string(name);
    // A file name part holds no folder delimiter; an extension that does is no extension.
    if (name.find('/', dot) != std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string ComparisonName(const FoundRecord& r, const WholePaths& paths, bool ignoreExtension) {
    std::string name;
    if (r.Kind == kRecArchived || r.InArchive) {
        std::string entry = GetShortString(r.Entry.Name, sizeof r.Entry.Name);
        name = std::string(EntryFileName(entry));
    } else {
        name = paths.Name(r);
    }
    return ignoreExtension ? WithoutExtension(name) : name;
}

std::string ComparisonKey(const FoundRecord& r, const WholePaths& paths, bool ignoreExtension) {
    return UpperUtf8(ComparisonName(r, paths, ignoreExtension));
}

} // namespace skr

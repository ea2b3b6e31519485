// The rename dialog's core: renames the file or folder of one result row. A file gets a new
// name in its folder; a folder a new full path on its own volume. Nothing existing is ever
// replaced.
#pragma once

#include "records/SearchRecords.h"
#include "records/WholePaths.h"

#include <string>

namespace skr {

class RenameFile {
public:
    // Takes a copy of the row's record and its whole folder and name from `paths`.
    RenameFile(const FoundRecord& record, const WholePaths& paths);

    // Whether the record is a folder (directory attribute).
    bool IsFolder() const;
    // What the dialog shows as the old name and puts into its field first: a folder's whole
    // path with "/", else the whole file name.
    std::string OldText() const;

    // The "&Rename" button with the text typed. True when the dialog closes: the rename was
    // made, or the text is the old one (nothing is renamed, Succeeded stays false); false when
    // it failed or nothing was typed (the dialog stays open).
    bool Rename(const std::string& typed);

    bool Succeeded() const { return succeeded_; }
    const std::string& NewName() const { return newName_; }
    const FoundRecord& Record() const { return record_; }

private:
    FoundRecord record_;
    std::string folder_, name_; // whole
    bool succeeded_ = false;
    std::string newName_;
};

} // namespace skr

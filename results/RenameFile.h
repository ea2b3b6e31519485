// The rename dialog's core: renames the file or folder of one result row. A file gets a new
// name in its folder; a folder a new full path on its own volume. Nothing existing is ever
// replaced.
#pragma once

#include "records/SearchRecords.h"

#include <string>

namespace skr {

class RenameFile {
public:
    // Takes a copy of the row's record.
    explicit RenameFile(const FoundRecord& record);

    // Whether the record is a folder (directory attribute).
    bool IsFolder() const;
    // What the dialog shows as the old name and puts into its field first: a folder's full
    // path with "/", else the file name.
    std::string OldText() const;

    // The "&Rename" button with the text typed. True when the rename was made (the dialog
    // closes); false when nothing happened or it failed (the dialog stays open).
    bool Rename(const std::string& typed);

    bool Succeeded() const { return succeeded_; }
    const std::string& NewName() const { return newName_; }
    const FoundRecord& Record() const { return record_; }

private:
    FoundRecord record_;
    bool succeeded_ = false;
    std::string newName_;
};

} // namespace skr

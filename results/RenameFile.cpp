/*
 * Renames one result's file or folder on disk from the text a dialog hands over. The constructor
 * fixes the record with its folder and name; Rename checks the text, builds the old and new paths
 * and calls RenameNoReplace. The outcome stays in succeeded_ and newName_ for the caller, since
 * the record held here is not changed.
 */
#include "results/RenameFile.h"

#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/NumberTexts.h"
#include "base/TextSlots.h"
#include "frontend/CoreUi.h"
#include "results/FileOps.h"

namespace skr {

namespace {

std::string WithoutSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// "/a/b/" gives "/a", "/a" gives "/", and a text without a "/" gives an empty string.
std::string ParentOf(const std::string& path) {
    std::string p = WithoutSlash(path);
    size_t s = p.find_last_of('/');
    if (s == std::string::npos) return std::string();
    return s == 0 ? "/" : p.substr(0, s);
}

} // namespace

RenameFile::RenameFile(const FoundRecord& record, const WholePaths& paths)
    : record_(record), folder_(paths.Folder(record)), name_(paths.Name(record)) {}

bool RenameFile::IsFolder() const {
    return (record_.Attributes & kAttrFolder) != 0;
}

std::string RenameFile::OldText() const {
    return IsFolder() ? folder_ : name_;
}

bool RenameFile::Rename(const std::string& typed) {
    // Only this test trims; blanks around a typed name stay part of it.
    if (TrimBlanks(typed).empty()) return false;
    // The entry as it was given: nothing to rename.
    if (typed == OldText() || (IsFolder() && WithTrailingSlash(typed) == folder_)) return true;
    IMessages* msg = Ui().Messages;
    const std::string& folder = folder_;
    std::string oldPath, newPath, word;
    if (IsFolder()) {
        word = MessageText(Msg::WordDirectory);
        oldPath = folder;
        newPath = typed;
        // The new path must be a full path on the folder's own volume (the "drive").
        if (newPath[0] != '/' ||
            DriveOfPath(WithTrailingSlash(ParentOf(newPath))) != DriveOfPath(oldPath)) {
            msg->ErrorMsg(Msg::MustBeOnSameDrive);
            return false;
        }
    } else {
        word = MessageText(Msg::WordFile);
        oldPath = folder + name_;
        // A file keeps its folder: a name with a "/" (or "." and "..") would put it elsewhere.
        if (typed.find('/') != std::string::npos || typed == "." || typed == "..") {
            msg->ErrorText("Cannot rename " + word + ".");
            return false;
        }
        newPath = folder + typed;
    }
    if (WithTrailingSlash(oldPath) == WithTrailingSlash(newPath)) return false;
    // Both paths go in without their last "/", so the folder "/a/b/" is renamed as "/a/b".
    if (!RenameNoReplace(WithoutSlash(oldPath), WithoutSlash(newPath))) {
        succeeded_ = false;
        msg->ErrorText("Cannot rename " + word + ".");
        return false;
    }
    succeeded_ = true;
    // Kept as typed: a full path for a folder, a bare name for a file. ResultList::ApplyRename
    // adds the folder's "/".
    newName_ = typed;
    msg->InfoText(word + " renamed.");
    return true;
}

} // namespace skr

// The result list's dialogs and desktop actions on Qt: the windows around the copy/move,
// delete, rename, selections and duplicate replacement runs, and open, show in the file manager and
// properties through the desktop.
#pragma once

#include "results/FileDialogs.h"
#include "results/ShellActions.h"

namespace skr {

class QtFileDialogs : public IFileDialogs {
public:
    void RunCopy(CopyFiles& dialog) override;
    void RunDelete(DeleteFiles& dialog) override;
    void RunRename(RenameFile& dialog) override;
    void RunSelections(Selections& dialog) override;
    void RunReplace(DuplicateReplacement& dialog) override;
};

class QtShell : public IShell {
public:
    void Open(const std::string& path, const std::string& workingFolder) override;
    void ShowInFileManager(const std::string& path) override;
    void ShowProperties(const FileProperties& properties) override;
};

} // namespace skr

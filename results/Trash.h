// Moving files and folders to the desktop's trash, where the user can restore them. The core
// brings its own implementation of the freedesktop.org trash; a front end may hand in another
// (the GUI's toolkit has one of its own).
#pragma once

#include <string>

namespace skr {

class ITrash {
public:
    virtual ~ITrash() = default;
    // Moves the entry (file, link or folder; never followed) to the trash; true when it went.
    virtual bool MoveToTrash(const std::string& path) = 0;
};

// The freedesktop.org trash: the home trash ($XDG_DATA_HOME/Trash, by default
// ~/.local/share/Trash) for entries on its own volume; for entries on another volume the
// trash at that volume's top folder ($topdir/.Trash/$uid when the administrator prepared a
// sticky, non-link ".Trash", else $topdir/.Trash-$uid). An entry is never copied across
// volumes: where no trash on its volume can be had, trashing fails and the entry stays.
// Each trashed entry gets files/<name> and info/<name>.trashinfo (original path, deletion time).
class FreedesktopTrash : public ITrash {
public:
    bool MoveToTrash(const std::string& path) override;
    // The trash folder that received the last entry (with trailing "/"), for the caller's notes.
    const std::string& LastTrash() const { return last_; }

private:
    std::string last_;
};

// The home trash folder, with trailing "/".
std::string HomeTrashFolder();
// Percent-encoding of a path for the "Path=" line of a trash info file ("/" kept).
std::string TrashInfoPathText(const std::string& path);

// The trash in use; never null. Set(nullptr) puts back the core's own.
ITrash& Trash();
void SetTrash(ITrash* trash);

} // namespace skr

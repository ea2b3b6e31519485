// Small file and folder services shared by every subsystem: the private work folder, unique
// temporary files, forced deletion, free space and sizes, and the standard folders.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace skr {

// The work folder for all temporary files, with trailing "/". Until SetWorkFolder is called
// it is DefaultWorkFolder().
std::string WorkFolder();
void SetWorkFolder(const std::string& folder);
// Resolves the work folder from the "tempPath" setting: the setting when it names a writable
// folder, else the default. Returns the folder chosen.
std::string ChooseWorkFolder(const std::string& tempPathSetting);

// "SKRTmp-<uid>/" below $TMPDIR, or below /var/tmp/ when $TMPDIR is not set; mode 0700 and
// owned by this user, else a fresh private folder beside it; the system temporary folder when
// neither can be made.
std::string DefaultWorkFolder();

// The system temporary folder ($TMPDIR or /tmp/), with trailing "/".
std::string SystemTempFolder();
// $XDG_CACHE_HOME or ~/.cache/, with trailing "/".
std::string CacheFolder();
// $XDG_CONFIG_HOME or ~/.config/, with trailing "/".
std::string ConfigFolder();
// The folder of the running program, with trailing "/".
std::string ProgramFolder();

// The program's own files: its filter libraries ("filters/") and its data (the tuning file
// "skr.ini", the user guide "docs/"). A program installed as <prefix>/bin/ finds them in
// <prefix>/lib/seekraft/ and <prefix>/share/seekraft/; anywhere else (the build tree, an
// unpacked folder) they lie beside the executable. With trailing "/".
enum class ProgramFiles { Libraries, Data };
std::string ProgramFilesFolder(ProgramFiles kind);
// The same for a program in the given folder.
std::string ProgramFilesFolder(ProgramFiles kind, const std::string& programFolder);
// The program folder as a default exclusion of the searches: the folder of the program's own
// libraries (<prefix>/lib/seekraft/ when installed, the folder of the executable in the build
// tree or an unpacked folder); empty when that would be a bin/ folder, which holds other
// programs' files too.
std::string ProgramExclusionFolder(const std::string& programFolder);
// The kernel's folders, which hold no user files: "/proc/" and "/sys/".
std::string ProcFolder();
std::string SysFolder();

// Whether a file with the prefix "SKR" can be made (and is removed again) in the folder.
bool IsFolderWritable(const std::string& folder);

// A new, empty, uniquely named file "SKR......" in the work folder; its full name, or empty
// (with errno set) when none could be made. With `fd` given, the file stays open there.
std::string NewTempFileName(int* fd = nullptr);

// Removes what earlier runs left in the work folder when a crash or a kill ended them before
// their temporary files went: files named like the program's own ("SKR" and six characters,
// converted texts after them) and the extraction folders below "arch/". An entry goes only
// when it belongs to this user, no running process holds it, or anything in it, open, and
// nothing of it was written in the last five seconds; so the files of another running copy of
// the program stay. The private work folders of earlier runs ("SKRTmp-<uid>-XXXXXX", made
// when "SKRTmp-<uid>" was refused) that no live process holds are cleaned the same way and
// removed when empty. Called at start-up and shut-down; returns the number of entries removed.
int RemoveLeftoverTempFiles();
// At the end of the program, after its searches went: removes an empty "arch/" of the work
// folder, and the work folder itself when it is a private one this process made.
void EndWorkFolder();

// Gives the calling thread a descriptor table of its own, so that threads which open and close
// many files do not queue on the lock of a shared one. What it opens afterwards is its own;
// false (the table stays shared) when the kernel cannot. Its standard streams lead to
// /dev/null: such threads only read files, and a copy of the output's descriptors would keep
// the output open for its readers while the thread is held in a call that never returns.
bool UseOwnDescriptorTable();
// The process's file mode creation mask, read without changing it.
mode_t ProcessUmask();
// Renames without ever replacing an existing entry; false with errno set.
bool RenameNoReplace(const std::string& from, const std::string& to);
// Renames, replacing an existing file of the target name in one step.
bool RenameReplacing(const std::string& from, const std::string& to);
// Paths of any length are taken by these and the other services here (base/PathAt.h).
// Deletes a file, up to three attempts; refuses "/" and the empty path.
bool ForceDeleteFile(const std::string& path);

// Closes a descriptor on a helper thread (or here, when no thread can be had). Closing the last
// descriptor of a deleted large file gives its space back, which can take a good part of a
// second; nothing waits for that.
void CloseInBackground(int fd);

// Space available to the user on the volume of `path`; -1 for a relative path or failure.
int64_t FreeSpaceOfPath(const std::string& path);
// The mount point holding the path, with trailing "/".
std::string DriveOfPath(const std::string& path);
// Size of the entry (not following a symbolic link); -1 when there is none.
int64_t FileSizeOf(const std::string& path);

// The path with a trailing "/".
std::string WithTrailingSlash(std::string path);
// The folder of a path, without trailing "/": "." for a bare name, "/" for an entry of the root.
std::string FolderOf(const std::string& path);

} // namespace skr

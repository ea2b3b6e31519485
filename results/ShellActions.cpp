/*
 * Gathers a path's properties from lstat, the mount table and statvfs, turns them into text, and
 * starts the desktop's opener as a separate process. The free functions go through Shell(), which
 * gives the object set by SetShell or else the built-in one, so a replacement takes effect at the
 * next call. Properties are read before the shell is asked to show them, so a failed read never
 * reaches it.
 */
#include "results/ShellActions.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "base/MountTable.h"
#include "base/NumberTexts.h"
#include "frontend/CoreUi.h"
#include "results/CellTexts.h"

#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

extern char** environ;

namespace skr {

namespace {

std::string UserName(uid_t uid) {
    struct passwd pw, *res = nullptr;
    char buf[4096];
    // A user without an entry, or one whose entry does not fit the buffer, is shown by number.
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &res) == 0 && res) return pw.pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    struct group gr, *res = nullptr;
    char buf[4096];
    if (getgrgid_r(gid, &gr, buf, sizeof buf, &res) == 0 && res) return gr.gr_name;
    return std::to_string(gid);
}

// Builds the nine letters first, then lets the special bits overwrite the execute places: 04755
// gives "rwsr-xr-x (4755)".
std::string PermissionText(mode_t m) {
    std::string s = "---------";
    const char* letters = "rwxrwxrwx";
    // 0400 is the owner's read bit; shifting it right by i reaches 0001, execute for others, at i
    // = 8.
    for (int i = 0; i < 9; ++i)
        if (m & (0400 >> i)) s[i] = letters[i];
    // A capital letter tells that the execute bit below is missing: 04644 gives "rwSr--r--
    // (4644)".
    if (m & S_ISUID) s[2] = (m & S_IXUSR) ? 's' : 'S';
    if (m & S_ISGID) s[5] = (m & S_IXGRP) ? 's' : 'S';
    if (m & S_ISVTX) s[8] = (m & S_IXOTH) ? 't' : 'T';
    char oct[16];
    std::snprintf(oct, sizeof oct, " (%04o)", static_cast<unsigned>(m & 07777));
    return s + oct;
}

// Starts a program with arguments, without a shell, and reaps it in the background.
void StartDetached(const std::vector<std::string>& args, const std::string& workingFolder) {
    // The pointers borrow the strings of args, which must stay unchanged until the spawn returns;
    // the list has to end with a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Changes the folder in the child only; this process and its other threads keep theirs.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&fa, workingFolder.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The thread outlives this call, so it takes pid by value. Without the waitpid an ended child
    // would remain as a zombie.
    if (rc == 0) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

IShell gOwnShell;
// Not owned: whoever sets a shell must keep it alive until another, or null, is set.
IShell* gShell = nullptr;

} // namespace

bool ReadFileProperties(const std::string& path, FileProperties& out) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    // Clears what an earlier read left, such as a link target or volume sizes; when lstat fails,
    // `out` is untouched.
    out = FileProperties();
    out.Path = path;
    if (S_ISREG(st.st_mode))
        out.Type = "File";
    else if (S_ISDIR(st.st_mode))
        out.Type = "Folder";
    else if (S_ISLNK(st.st_mode)) {
        out.Type = "Symbolic link";
        // Some links, such as those in /proc, report size 0, hence the 255 instead. readlink
        // writes no terminating zero, so the target is taken by the returned length.
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n > 0) out.LinkTarget.assign(buf.data(), static_cast<size_t>(n));
    } else if (S_ISFIFO(st.st_mode))
        out.Type = "FIFO";
    else if (S_ISSOCK(st.st_mode))
        out.Type = "Socket";
    else
        out.Type = "Device";
    out.Size = static_cast<int64_t>(st.st_size);
    out.Owner = UserName(st.st_uid) + ":" + GroupName(st.st_gid);
    out.Permissions = PermissionText(st.st_mode);
    out.Modified = FileTimeToDateTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    out.Accessed = FileTimeToDateTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out.Changed = FileTimeToDateTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    out.Links = st.st_nlink;
    auto mounts = ReadMountTable();
    out.MountPoint = MountPointOf(path, mounts);
    // The loop does not stop at a match, so of several mounts on one point the last in the table
    // gives the type.
    for (const auto& m : mounts)
        if (m.MountPoint == out.MountPoint) out.FileSystem = m.FsType;
    struct statvfs sv;
    // Asks about the mount point because statvfs on the path would follow a link, perhaps to
    // another volume. On failure the sizes stay -1 and PropertyLines leaves their line out.
    if (statvfs(out.MountPoint.c_str(), &sv) == 0) {
        // Blocks are counted in units of f_frsize: 1000 blocks of 4096 make 4096000 bytes.
        // f_bavail leaves out the blocks reserved for privileged users.
        out.VolumeSize = static_cast<int64_t>(sv.f_blocks) * static_cast<int64_t>(sv.f_frsize);
        out.VolumeFree = static_cast<int64_t>(sv.f_bavail) * static_cast<int64_t>(sv.f_frsize);
    }
    return true;
}

std::vector<std::string> PropertyLines(const FileProperties& p) {
    std::vector<std::string> l;
    l.push_back("Path: " + p.Path);
    l.push_back("Type: " + p.Type + (p.LinkTarget.empty() ? "" : " to " + p.LinkTarget));
    l.push_back("Size: " + CountText(p.Size) + " bytes (" + SizeText(p.Size) + ")");
    l.push_back("Owner: " + p.Owner);
    l.push_back("Permissions: " + p.Permissions);
    l.push_back("Modified: " + ModifiedText(p.Modified));
    l.push_back("Accessed: " + ModifiedText(p.Accessed));
    l.push_back("Changed: " + ModifiedText(p.Changed));
    l.push_back("Links: " + std::to_string(p.Links));
    l.push_back("Volume: " + p.MountPoint +
                (p.FileSystem.empty() ? "" : " (" + p.FileSystem + ")"));
    if (p.VolumeSize >= 0)
        l.push_back("Volume size: " + SizeText(p.VolumeSize) + ", free: " + SizeText(p.VolumeFree));
    return l;
}

void IShell::Open(const std::string& path, const std::string& workingFolder) {
    // The path travels as one argument, so blanks and quotes in it need no escaping.
    StartDetached({"xdg-open", path}, workingFolder);
}

void IShell::ShowInFileManager(const std::string& path) {
    StartDetached({"xdg-open", path}, std::string());
}

void IShell::ShowProperties(const FileProperties& properties) {
    std::string text;
    for (const auto& line : PropertyLines(properties)) text += (text.empty() ? "" : "\n") + line;
    Ui().Messages->InfoText(text);
}

IShell& Shell() {
    return gShell ? *gShell : gOwnShell;
}

void SetShell(IShell* shell) {
    gShell = shell;
}

void OpenWithShell(const std::string& path, const std::string& workingFolder) {
    Shell().Open(path, workingFolder);
}

void ShowInFileManager(const std::string& path) {
    Shell().ShowInFileManager(path);
}

void ShowProperties(const std::string& path) {
    FileProperties p;
    // The read fails only when lstat does, so errno is the reason for that.
    if (!ReadFileProperties(path, p)) {
        Ui().Messages->ErrorText("Error: " + std::to_string(errno));
        return;
    }
    Shell().ShowProperties(p);
}

bool ShowItemProperties(const std::string& path) {
    FileProperties p;
    if (!ReadFileProperties(path, p)) return false;
    Shell().ShowProperties(p);
    return true;
}

} // namespace skr

#include "tests/results/ResultListFixture.h"

#include "base/FileSystem.h"
#include "results/FileOps.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

// Uses lstat, so a link is described itself and not its target. For a path that does not exist the
// zeroed struct comes back, with st_mode 0.
struct stat StatOf(const std::string& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
}

// Leaves out just "." and "..", so hidden and temporary names count as entries. The sort is needed
// because readdir gives no fixed order and the callers compare whole vectors.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> v;
    DIR* d = opendir(folder.c_str());
    while (struct dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") v.push_back(e->d_name);
    closedir(d);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(FileOps, CopyKeepsContentTimeAndPermissions) {
    test::TempDir t;
    std::string content = Bytes(3 * 1024 * 1024 + 17, 1); // several blocks and a tail
    std::string src = t.File("src/a.bin", content);
    // The source has no write permission, and the copy must end with the same mode although data
    // had to be written into it.
    chmod(src.c_str(), 0440);
    test::SetMTime(src, 1300000000);
    std::string dst = t.Folder("dst") + "a.bin";
    int pumps = 0;
    // The comma expression counts the call and then answers false, which lets the copy go on; true
    // would cancel it.
    ASSERT_EQ(CopyFileData(src, dst, false, [&] { return ++pumps, false; }), kCopyDone);
    EXPECT_EQ(ReadAll(dst), content);
    EXPECT_EQ(StatOf(dst).st_mtime, 1300000000);
    EXPECT_EQ(StatOf(dst).st_mode & 07777, 0440u);
    // In steps of 1 MiB the content takes three whole blocks and a tail of 17 bytes, so four calls
    // are the least that is accepted.
    EXPECT_GE(pumps, 4);
    EXPECT_EQ(Entries(t.Path() + "dst"), (std::vector<std::string>{"a.bin"}));

    // An existing target is replaced only when asked to.
    WriteAll(dst, "old");
    EXPECT_EQ(CopyFileData(src, dst, false), kCopyNoTarget);
    EXPECT_EQ(ReadAll(dst), "old");
    EXPECT_EQ(CopyFileData(src, dst, true), kCopyDone);
    EXPECT_EQ(ReadAll(dst), content);
    EXPECT_EQ(Entries(t.Path() + "dst"), (std::vector<std::string>{"a.bin"}));
}

TEST(FileOps, CopyInProgressLeavesNothingVisible) {
    test::TempDir t;
    std::string content = Bytes(3 * 1024 * 1024, 3);
    std::string src = t.File("a.bin", content);
    std::string out = t.Folder("out");
    // While the data is written the target folder shows nothing: a program killed now leaves
    // no half file and no temporary name behind.
    std::vector<std::string> seen;
    ASSERT_EQ(CopyFileData(src, out + "a.bin", false,
                           [&] {
                               for (auto& e : Entries(out)) seen.push_back(e);
                               return false;
                           }),
              kCopyDone);
    // The text after << is evaluated on failure alone, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(seen.empty()) << seen.front();
    EXPECT_EQ(ReadAll(out + "a.bin"), content);

    // A file that turns up under the target's name meanwhile is never replaced.
    int n = 0;
    EXPECT_EQ(CopyFileData(src, out + "b.bin", false,
                           [&] {
                               // The name is free when the copy starts and taken from the second
                               // call on. A check at the start alone would miss this; the step
                               // that gives the finished data its name has to refuse an existing
                               // one.
                               if (++n == 2) WriteAll(out + "b.bin", "theirs");
                               return false;
                           }),
              kCopyNoTarget);
    EXPECT_EQ(ReadAll(out + "b.bin"), "theirs");
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(FileOps, CopyOfLinksAndSpecialFiles) {
    test::TempDir t;
    std::string target = t.File("real.txt", "data");
    std::string link = t.Path() + "link";
    // The link text is relative, so the copy in out/ points to a real.txt that is not there. That
    // is why the check below reads the link text and not the content behind it.
    ASSERT_EQ(symlink("real.txt", link.c_str()), 0);
    std::string fifo = t.Path() + "fifo";
    // Opening a FIFO for reading waits for a writer, so a copy that opened it would hang this test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string out = t.Folder("out");
    // A link is copied as a link, with its text; a FIFO is never opened.
    EXPECT_EQ(CopyFileData(link, out + "link", false), kCopyDone);
    // readlink writes no terminating zero; the zeroed buffer supplies it after the 8 characters.
    char buf[64] = {};
    ASSERT_GT(readlink((out + "link").c_str(), buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "real.txt");
    EXPECT_EQ(CopyFileData(fifo, out + "fifo", false), kCopyNoSource);
    EXPECT_EQ(CopyFileData(t.Path() + "gone", out + "gone", false), kCopyNoSource);
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"link"}));
}

TEST(FileOps, FailedCopiesLeaveNoTarget) {
    test::TempDir t;
    std::string content = Bytes(3 * 1024 * 1024, 2);
    std::string src = t.File("a.bin", content);
    std::string out = t.Folder("out");
    // Cancelled between blocks.
    int n = 0;
    // The first call answers false and the second true, so the copy is stopped under way.
    EXPECT_EQ(CopyFileData(src, out + "a.bin", false, [&] { return ++n == 2; }), kCopyCancelled);
    // The source cut while it is read: what arrived is not the file.
    n = 0;
    EXPECT_EQ(CopyFileData(src, out + "a.bin", false,
                           [&] {
                               // Cuts the 3 MiB source to 1,048,581 bytes during the second call,
                               // so fewer bytes arrive than the file had at the start. The source
                               // stays cut for the checks below.
                               if (++n == 2) truncate(src.c_str(), 1024 * 1024 + 5);
                               return false;
                           }),
              kCopyReadError);
    EXPECT_TRUE(Entries(out).empty());

    // A target folder on a full volume.
    SmallVolume vol("64k");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    WriteAll(vol.Path() + "keep", "old");
    // The source now has 1 MiB and 5 bytes, about sixteen times the volume of 64 KiB, so the copy
    // must fail, and it must do so before the old file is given up.
    EXPECT_EQ(CopyFileData(src, vol.Path() + "keep", true), kCopyDiskFull);
    EXPECT_EQ(ReadAll(vol.Path() + "keep"), "old"); // the file it would replace stays
    EXPECT_EQ(CopyFileData(src, vol.Path() + "new", false), kCopyDiskFull);
    EXPECT_EQ(Entries(vol.Path()), (std::vector<std::string>{"keep"}));
    EXPECT_EQ(ReadAll(src).size(), 1024u * 1024 + 5);
}

TEST(FileOps, MoveRenamesOrCopiesAndNeverReplaces) {
    test::TempDir t;
    std::string a = t.File("a", "A"), b = t.File("b", "B");
    EXPECT_EQ(MoveOrCopyFile(a, b, false), kCopyNoTarget);
    EXPECT_EQ(ReadAll(a), "A");
    EXPECT_EQ(ReadAll(b), "B");
    // Taken before the move: the same inode number under the new name proves that no data was
    // copied.
    ino_t ino = StatOf(a).st_ino;
    EXPECT_EQ(MoveOrCopyFile(a, t.Path() + "c", false), kCopyDone);
    EXPECT_EQ(StatOf(t.Path() + "c").st_ino, ino); // a rename within the volume
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(RenameNoReplace(t.Path() + "c", b));
    // Checked straight after the failed call, before another library call can change errno.
    EXPECT_EQ(errno, EEXIST);

    SmallVolume vol("1m");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    // A rename cannot cross file systems, so here the move has to copy the data and then remove
    // the source.
    EXPECT_EQ(MoveOrCopyFile(b, vol.Path() + "b", false), kCopyDone);
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(ReadAll(vol.Path() + "b"), "B");
    // A source that cannot be removed stays, and the copy is there.
    ASSERT_TRUE(vol.MakeReadOnly());
    // On the read-only volume the source can be read but not unlinked. The caller learns from a
    // code of its own that the data now exists twice.
    EXPECT_EQ(MoveOrCopyFile(vol.Path() + "b", t.Path() + "b2", false), kCopySourceStays);
    EXPECT_EQ(ReadAll(vol.Path() + "b"), "B");
    EXPECT_EQ(ReadAll(t.Path() + "b2"), "B");
}

TEST(FileOps, SameFileByDeviceAndInode) {
    test::TempDir t;
    std::string a = t.File("d/a", "x"), other = t.File("e/a", "x");
    std::string hard = t.Path() + "hard", soft = t.Path() + "soft";
    // A hard link is a second name of one inode, so comparing paths would not reveal it, while
    // device and inode number do.
    ASSERT_EQ(link(a.c_str(), hard.c_str()), 0);
    ASSERT_EQ(symlink(a.c_str(), soft.c_str()), 0);
    EXPECT_TRUE(SameFile(a, a));
    EXPECT_TRUE(SameFile(a, t.Path() + "d/../d/a"));
    EXPECT_TRUE(SameFile(a, hard));
    EXPECT_TRUE(SameFile(a, soft));
    EXPECT_TRUE(SameFile(soft, a));   // a link copied over its own target would lose it
    EXPECT_FALSE(SameFile(a, other)); // same name, size and time: still another file
    // A missing file has no inode to compare and counts as different.
    EXPECT_FALSE(SameFile(a, t.Path() + "none"));
}

TEST(FileOps, MatchesRecordSeesChanges) {
    test::TempDir t;
    std::string f = t.File("f", "12345");
    FoundRecord r = RecOf(f);
    EXPECT_TRUE(MatchesRecord(f, r));
    struct stat st = StatOf(f);
    test::SetMTime(f, st.st_mtime + 10);
    EXPECT_FALSE(MatchesRecord(f, r));
    test::SetMTime(f, st.st_mtime);
    WriteAll(f, "1234");
    test::SetMTime(f, st.st_mtime);
    EXPECT_FALSE(MatchesRecord(f, r));
    unlink(f.c_str());
    EXPECT_FALSE(MatchesRecord(f, r));
}

TEST(FileOps, SecureDeleteOverwritesTheWholeFile) {
    test::TempDir t;
    // 1,000,000 bytes: two whole blocks of 409,600 bytes and a tail of 180,800.
    std::string original = Bytes(1000000, 3);
    std::string f = t.File("f.bin", original);
    ASSERT_TRUE(OverwriteFileData(f, 2));
    std::string after = ReadAll(f);
    ASSERT_EQ(after.size(), original.size());
    size_t sameTail = 0, sameHead = 0;
    // The original is pseudo-random, so unrelated data still agrees in about one byte of 256: some
    // 3,200 of these 819,200 and 706 of the tail's 180,800. The limits of one in 50, 16,384 and
    // 3,616, leave room for chance, while a skipped block of 409,600 bytes would break them.
    for (size_t i = 0; i < 819200; ++i) sameHead += after[i] == original[i];
    for (size_t i = 819200; i < after.size(); ++i) sameTail += after[i] == original[i];
    EXPECT_LT(sameHead, 819200u / 50);
    EXPECT_LT(sameTail, 180800u / 50);
    // Shorter than one block: overwritten too.
    std::string small = t.File("small", "secret");
    ASSERT_TRUE(OverwriteFileData(small, 1));
    EXPECT_NE(ReadAll(small), "secret");
    // The length must stay at 6: the overwrite may not round the file up to a whole block.
    EXPECT_EQ(ReadAll(small).size(), 6u);
}

TEST(FileOps, SecureDeleteRemovesUnderAFreshName) {
    test::TempDir t;
    std::string f = t.File("d/f.bin", Bytes(5000, 4));
    std::string planted = t.File("d/$xxx000000.tmp", "not mine");
    chmod(f.c_str(), 0400);
    int pumps = 0;
    EXPECT_TRUE(SecureDeleteFile(f, [&] { return ++pumps, false; }));
    EXPECT_EQ(pumps, kSecurePasses);
    EXPECT_EQ(Entries(t.Path() + "d"), (std::vector<std::string>{"$xxx000000.tmp"}));
    EXPECT_EQ(ReadAll(planted), "not mine");

    // A file another name shares is left as it is; a link is removed, its target untouched.
    std::string shared = t.File("s", "shared"), second = t.Path() + "s2";
    ASSERT_EQ(link(shared.c_str(), second.c_str()), 0);
    EXPECT_FALSE(SecureDeleteFile(shared));
    EXPECT_EQ(errno, EMLINK);
    EXPECT_EQ(ReadAll(shared), "shared");
    EXPECT_EQ(ReadAll(second), "shared");
    std::string target = t.File("target", "content"), ln = t.Path() + "ln";
    ASSERT_EQ(symlink(target.c_str(), ln.c_str()), 0);
    EXPECT_TRUE(SecureDeleteFile(ln));
    EXPECT_FALSE(Exists(ln));
    EXPECT_EQ(ReadAll(target), "content");
}

TEST(FileOps, SmallHelpers) {
    test::TempDir t;
    std::string e = t.Folder("empty"), full = t.Folder("full");
    // A hidden file of zero length is enough to make the folder count as not empty.
    t.File("full/.hidden", "");
    std::string ln = t.Path() + "ln";
    symlink(e.c_str(), ln.c_str());
    EXPECT_TRUE(IsFolderEmpty(e));
    // The same folder without its trailing slash must give the same answer.
    EXPECT_TRUE(IsFolderEmpty(e.substr(0, e.size() - 1)));
    EXPECT_FALSE(IsFolderEmpty(full));
    EXPECT_FALSE(IsFolderEmpty(ln)); // a link to a folder is no folder
    EXPECT_FALSE(IsFolderEmpty(t.Path() + "none"));
    EXPECT_FALSE(IsFolderEmpty("/"));

    EXPECT_EQ(PathWithoutDrive("/data/x/f.txt"), "/data/x/");
    EXPECT_EQ(PathWithoutDrive("/f.txt"), "/");
    EXPECT_TRUE(MakeFolders(t.Path() + "p/q/r/"));
    // The parent is a regular file, so no folder can be created below it.
    EXPECT_FALSE(MakeFolders(t.File("file", "") + "/sub"));

    // 20,000 / 1024 is 19.53, shown with one decimal as 19.5 KB.
    std::string f = t.File("info", std::string(20000, 'x'));
    test::SetMTime(f, 1300000000);
    struct tm tm;
    time_t when = 1300000000;
    // The expected text is built from local time, so the test holds in any time zone. tm_mon
    // counts from 0 and tm_year from 1900, hence the additions below.
    localtime_r(&when, &tm);
    char expect[64];
    std::snprintf(expect, sizeof expect, "19.5 KB - %02d/%02d/%04d %02d:%02d", tm.tm_mday,
                  tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    EXPECT_EQ(FileInfoText(f), expect);
    EXPECT_EQ(FileInfoText(t.Path() + "none"), "* internal Error in MyGetFileInfoStr.... *");
}

} // namespace
} // namespace skr::rtest

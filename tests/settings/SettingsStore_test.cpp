/*
 * Pins down how SettingsStore keeps named records in one file: the header with its slots and
 * offsets, the limits on names and growth, damaged files, and sharing between instances and
 * processes. Records are written through Write or WriteRec and then read back through a store
 * object, or checked in the raw bytes and header. A store keeps its claim on the file while the
 * object lives, so the inner blocks decide when the next instance can become the writer. The last
 * tests fork and lock the file themselves to show that reads and writes wait for each other.
 */
#include "settings/SettingsStore.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace skr {
namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Reads the header from the disk, not from a store's copy in memory. A file too short for a header
// gives a zeroed one.
StoreHeader HeaderOf(const std::string& path) {
    std::string b = FileBytes(path);
    StoreHeader h{};
    if (b.size() >= sizeof h) std::memcpy(&h, b.data(), sizeof h);
    return h;
}

// A hundred bytes per record keep the offsets easy to follow: the first lies at 7226, the next at
// 7326.
struct Rec {
    uint8_t Bytes[100];
};
// All bytes are equal, so a look at the first and the last one tells whether a record arrived
// whole.
Rec Filled(uint8_t v) {
    Rec r;
    std::memset(r.Bytes, v, sizeof r.Bytes);
    return r;
}

TEST(SettingsStore, NewStoreHoldsOnlyVersion) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.Valid());
        EXPECT_TRUE(store.Writable());
    }
    std::string bytes = FileBytes(path);
    // The header takes 7204 bytes and the version record 22, which makes 7226. That is also
    // NextFree, the place of the next new record.
    ASSERT_EQ(bytes.size(), 7226u);
    StoreHeader h = HeaderOf(path);
    EXPECT_EQ(h.Used[0], 1);
    EXPECT_EQ(h.Used[1], 0);
    // A name is stored with its length, so the length is passed along and no closing zero is
    // relied on.
    EXPECT_EQ(std::string(h.Names[0].Text, h.Names[0].Length), "Version");
    // The plus sign passes a copy of the value, so EXPECT_EQ binds no reference to the header
    // field itself.
    EXPECT_EQ(+h.Offsets[0], 7204);
    EXPECT_EQ(+h.NextFree, 7226);
    // The text "5.0" with two bytes per character, filled up with zeros to 22. The literal is
    // split because "\0" followed by "0" would be read as one octal escape, and the length is
    // given because the text contains zeros.
    EXPECT_EQ(bytes.substr(7204, 22), std::string("5\0.\0"
                                                  "0\0\0\0",
                                                  8) +
                                          std::string(14, '\0'));
}

TEST(SettingsStore, RecordsKeepSlotsAndPositionsAcrossRuns) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    {
        SettingsStore store(path);
        EXPECT_TRUE(store.Write("First", Filled(1)));
        EXPECT_TRUE(store.Write("Second", Filled(2)));
        EXPECT_TRUE(store.Write("First", Filled(3))); // rewritten in place
    }
    StoreHeader h = HeaderOf(path);
    // Slot 0 belongs to "Version". The third write reused the slot and place of "First", so
    // NextFree has moved by two records only: 7226 + 200 = 7426.
    EXPECT_EQ(+h.Offsets[1], 7226);
    EXPECT_EQ(+h.Offsets[2], 7326);
    EXPECT_EQ(+h.NextFree, 7426);
    SettingsStore store(path);
    Rec r;
    ASSERT_TRUE(store.Read("First", r));
    EXPECT_EQ(r.Bytes[99], 3);
    ASSERT_TRUE(store.Read("Second", r));
    EXPECT_EQ(r.Bytes[0], 2);
}

TEST(SettingsStore, NamesMatchExactlyAndAreCutTo30) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    ASSERT_TRUE(store.Write("ExtParFind", Filled(7)));
    Rec r;
    EXPECT_FALSE(store.Read("extparfind", r));
    EXPECT_FALSE(store.Read("ExtParFin", r));
    // Thirty characters fill a name completely. What follows is dropped on writing and on reading
    // alike, so names that differ only after that share one record.
    std::string longName(30, 'n');
    ASSERT_TRUE(store.Write(longName + "first", Filled(8)));
    ASSERT_TRUE(store.Read(longName + "second", r)); // the same first 30 characters
    EXPECT_EQ(r.Bytes[0], 8);
    ASSERT_TRUE(store.Read(longName, r));
}

TEST(SettingsStore, The201stNameIsRefused) {
    test::TempDir dir;
    SettingsStore store(dir.Path() + "s.cfg");
    // "Version" holds slot 1, so 199 more names fill the store.
    for (int i = 0; i < 199; ++i) ASSERT_TRUE(store.Write("n" + std::to_string(i), Filled(1)));
    // A new name needs a free slot and is refused; a known name keeps its own, so the next write
    // still succeeds.
    EXPECT_FALSE(store.Write("one too many", Filled(1)));
    EXPECT_TRUE(store.Write("n5", Filled(9))); // known names still write
    Rec r;
    EXPECT_FALSE(store.Read("one too many", r));
}

TEST(SettingsStore, ARecordNeverGrowsIntoItsNeighbour) {
    test::TempDir dir;
    std::string path = dir.Path() + "s.cfg";
    SettingsStore store(path);
    uint8_t small[10] = {1}, big[20] = {2};
    // "a" lies at 7226 and "b" at 7236. Twenty bytes for "a" would end at 7246 and cover all of
    // "b", so both the write and the read are refused.
    ASSERT_TRUE(store.WriteRec("a", small, sizeof small));
    ASSERT_TRUE(store.WriteRec("b", small, sizeof small));
    EXPECT_FALSE(store.WriteRec("a", big, sizeof big)); // would overwrite "b"
    EXPECT_FALSE(store.ReadRec("a", big, sizeof big));  // would read "b"
    EXPECT_TRUE(store.WriteRec("b", big, sizeof big));  // the last record may grow
    // Growing "b" from 10 to 20 bytes must move NextFree too, or the next new record would be
    // placed inside it.
    EXPECT_EQ(+store.Header().NextFree, 7226 + 10 + 20);
    EXPECT_TRUE(store.ReadRec("b", big, sizeof big));
}

TEST(SettingsStore, TwoRecordsAtOnePlaceNeverOverwriteEachOther) {
    // A damaged header gives "a" and "b" one place; "c" lies behind them.
    test::TempDir dir;
    std::string path = dir.Path() + "s.cfg";
    {
        SettingsStore store(path);
        ASSERT_TRUE(store.Write("a", Filled(1)));
        ASSERT_TRUE(store.Write("c", Filled(3)));
    }
    std::string bytes = FileBytes(path);
    StoreHeader h = HeaderOf(path);
    // Slots 0 to 2 hold "Version", "a" and "c", so the forged "b" takes slot 3 and points to the
    // place of "a".
    h.Used[3] = 1;
    h.Names[3].Length = 1;
    h.Names[3].Text[0] = 'b';
    h.Offsets[3] = h.Offsets[1];
    // Only the header part is replaced; the records behind it keep their bytes.
    std::memcpy(bytes.data(), &h, sizeof h);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    {
        SettingsStore store(path);
        // The shared offset lies inside the data, so the store still counts as valid and the
        // writes themselves must keep the two records apart.
        ASSERT_TRUE(store.Valid());
        EXPECT_TRUE(store.Write("a", Filled(4)));
        EXPECT_TRUE(store.Write("b", Filled(5)));
    }
    SettingsStore store(path);
    Rec r;
    for (auto [name, v] : {std::pair{"a", 4}, {"b", 5}, {"c", 3}}) {
        ASSERT_TRUE(store.Read(name, r)) << name;
        EXPECT_EQ(r.Bytes[0], v) << name;
        // Checking both ends also reveals a record that was overwritten only in part.
        EXPECT_EQ(r.Bytes[99], v) << name;
    }
}

TEST(SettingsStore, DamagedFilesMakeAnInvalidStoreAndAreLeftAlone) {
    test::TempDir dir;
    test::RecordingMessages msgs;
    // A hundred bytes are too few for the header, so the store must refuse reads and writes and
    // leave the file as it is.
    std::string shortFile = dir.File("short.cfg", std::string(100, 'x'));
    {
        SettingsStore store(shortFile);
        EXPECT_FALSE(store.Valid());
        Rec r;
        EXPECT_FALSE(store.Write("x", Filled(1)));
        EXPECT_FALSE(store.Read("x", r));
    }
    EXPECT_EQ(FileBytes(shortFile), std::string(100, 'x'));
    EXPECT_TRUE(msgs.Errors.empty()); // the start-up message is the caller's

    // A header whose offsets point outside the data would make writes land anywhere.
    StoreHeader h{};
    h.Used[0] = 1;
    h.Names[0].Length = 1;
    h.Names[0].Text[0] = 'x';
    // A negative offset would put the record before the start of the file. The file is just a
    // header without data, so it is this content and not a short length that makes it invalid.
    h.Offsets[0] = -5;
    h.NextFree = 7204;
    std::string bad = dir.File("bad.cfg", std::string(reinterpret_cast<char*>(&h), sizeof h));
    SettingsStore store(bad);
    EXPECT_FALSE(store.Valid());
}

TEST(SettingsStore, AStoreThatCannotBeCreatedSaysSo) {
    test::TempDir dir;
    // Must be installed before the store is made, because the message comes from its constructor.
    test::RecordingMessages msgs;
    std::string path = dir.Path() + "missing/SKR_V500.CFG";
    SettingsStore store(path);
    EXPECT_FALSE(store.Valid());
    ASSERT_EQ(msgs.Errors.size(), 1u);
    EXPECT_EQ(msgs.Errors[0], "Cannot open: " + path);
}

TEST(SettingsStore, AReaderNeverCreatesOrWrites) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    {
        SettingsStore reader(path, SettingsStore::Mode::Reader);
        EXPECT_TRUE(reader.Valid()); // no store yet: the defaults apply
        EXPECT_FALSE(reader.Writable());
        Rec r;
        // Not even "Version" is there, since a reader does not set up the record that a new store
        // gets.
        EXPECT_FALSE(reader.Read("Version", r));
        EXPECT_TRUE(reader.Write("kept", Filled(4))); // in memory only
        ASSERT_TRUE(reader.Read("kept", r));
        EXPECT_EQ(r.Bytes[0], 4);
    }
    // Checked after the reader is gone, so a file written on closing would be noticed too.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(SettingsStore, ASecondInstanceWorksOnReadOnlySettings) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    // Stays open for the whole test and thereby remains the writing instance.
    SettingsStore first(path);
    ASSERT_TRUE(first.Write("Shared", Filled(1)));
    {
        SettingsStore second(path);
        ASSERT_TRUE(second.Valid());
        EXPECT_EQ(second.GetAccess(), SettingsStore::Access::InUseByOther);
        Rec r;
        ASSERT_TRUE(second.Read("Shared", r));
        EXPECT_EQ(r.Bytes[0], 1);
        // Its own writes stay with it...
        EXPECT_TRUE(second.Write("Shared", Filled(2)));
        ASSERT_TRUE(second.Read("Shared", r));
        EXPECT_EQ(r.Bytes[0], 2);
        // ...and it sees what the first one adds later.
        ASSERT_TRUE(first.Write("Later", Filled(5)));
        // "Later" did not exist when the second instance was opened, so it must look at the file
        // again and not rely on what it read at the start.
        ASSERT_TRUE(second.Read("Later", r));
        EXPECT_EQ(r.Bytes[0], 5);
    }
    Rec r;
    ASSERT_TRUE(first.Read("Shared", r));
    EXPECT_EQ(r.Bytes[0], 1);
}

TEST(SettingsStore, TheInstanceLockHoldsAcrossProcesses) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    // Opens the store in a child process and hands its access back as the exit status. _exit skips
    // destructors and exit handlers, so the child does not clean up the parent's temporary folder.
    // A child that did not end normally gives -1.
    auto childAccess = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            SettingsStore s(path);
            _exit(static_cast<int>(s.GetAccess()));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        SettingsStore first(path);
        ASSERT_TRUE(first.Writable());
        EXPECT_EQ(childAccess(), static_cast<int>(SettingsStore::Access::InUseByOther));
    }
    // Closed: the next instance writes again.
    EXPECT_EQ(childAccess(), static_cast<int>(SettingsStore::Access::ReadWrite));
}

// Holds the data lock of a store the way a writer (or reader) in the middle of its work does.
class HeldDataLock {
public:
    // Locks the bytes from 0 up to, but not including, the instance lock byte, so it does not
    // collide with the lock by which an instance claims the store. A write lock needs a descriptor
    // open for writing. The empty braces matter: they zero l_start, and l_pid, which this kind of
    // lock requires to be 0. The call does not wait; when the range is taken, Ok is false.
    HeldDataLock(const std::string& path, short type) {
        fd_ = open(path.c_str(), type == F_WRLCK ? O_RDWR : O_RDONLY);
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_len = SettingsStore::kInstanceLockByte;
        ok_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    // Closing releases the lock, provided that no forked process still has a copy of the
    // descriptor.
    ~HeldDataLock() { close(fd_); }
    bool Ok() const { return ok_; }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

TEST(SettingsStore, AReadWaitsForAWriteInProgress) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    SettingsStore writer(path);
    ASSERT_TRUE(writer.Write("r", Filled('a')));
    int offset = writer.Header().Offsets[1];
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid;
    {
        HeldDataLock lock(path, F_WRLCK);
        ASSERT_TRUE(lock.Ok());
        pid = fork();
        if (pid == 0) {
            // After a fork both processes share the locked open file. If the child kept its copy,
            // the lock would outlive the parent's close and the reader would wait for a lock it
            // holds open itself.
            close(lock.Fd()); // the lock belongs to the parent's open file only
            SettingsStore reader(path, SettingsStore::Mode::Reader);
            Rec r{};
            bool ok = reader.Read("r", r);
            // The byte read goes to the parent through the pipe, with '!' standing for a failed
            // read.
            char c = ok ? static_cast<char>(r.Bytes[0]) : '!';
            _exit(write(out[1], &c, 1) == 1 ? 0 : 1);
        }
        // The write "in progress" finishes only after the reader has had time to read.
        usleep(200000);
        Rec b = Filled('b');
        // Written straight through the locked descriptor at the record's offset, because the
        // store's own Write would wait for this very lock.
        ASSERT_EQ(pwrite(lock.Fd(), &b, sizeof b, offset), static_cast<ssize_t>(sizeof b));
    }
    char c = 0;
    // Waits until the child has reported. An 'a' here would mean that the reader did not wait for
    // the lock.
    ASSERT_EQ(read(out[0], &c, 1), 1);
    EXPECT_EQ(c, 'b');
    waitpid(pid, nullptr, 0);
    close(out[0]);
    close(out[1]);
}

TEST(SettingsStore, AWriteWaitsForAReadInProgress) {
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    SettingsStore writer(path);
    ASSERT_TRUE(writer.Write("r", Filled('a')));
    int offset = writer.Header().Offsets[1];
    pid_t pid;
    {
        HeldDataLock lock(path, F_RDLCK);
        ASSERT_TRUE(lock.Ok());
        pid = fork();
        if (pid == 0) {
            close(lock.Fd()); // the lock belongs to the parent's open file only
            // The child is the writing instance now (the same open store).
            _exit(writer.Write("r", Filled('b')) ? 0 : 1);
        }
        usleep(200000);
        Rec seen{};
        // The child has had 0.2 seconds to write, so an unchanged record shows that it is held up
        // by the read lock.
        ASSERT_EQ(pread(lock.Fd(), &seen, sizeof seen, offset), static_cast<ssize_t>(sizeof seen));
        EXPECT_EQ(seen.Bytes[0], 'a'); // not while the read is in progress
    }
    int status = 0;
    // Must come after the block that releases the lock, since the child cannot finish its write
    // before that.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Rec r{};
    // The parent's store did not make this change, so the value must come from the file.
    ASSERT_TRUE(writer.Read("r", r));
    EXPECT_EQ(r.Bytes[0], 'b');
}

TEST(SettingsStore, AStoreThatCannotBeWrittenIsReadOnly) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
    test::TempDir dir;
    std::string path = dir.Path() + "SKR_V500.CFG";
    {
        SettingsStore s(path);
        ASSERT_TRUE(s.Write("x", Filled(3)));
    }
    // The owner may now read the file but not write it. This works as a test only after the first
    // store is closed, so that the next one has to open the file anew.
    chmod(path.c_str(), 0400);
    SettingsStore s(path);
    EXPECT_EQ(s.GetAccess(), SettingsStore::Access::ReadOnly);
    Rec r;
    EXPECT_TRUE(s.Read("x", r));
}

} // namespace
} // namespace skr

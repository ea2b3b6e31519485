// Faults met by the commands on the result list: a full work folder while an archive entry is
// extracted for a copy, a full target while a copy writes, cancel at any moment, special files
// and odd names. Each ends with a message or a row not done, leaves every file of the user as
// it was (or complete at its new place), and leaves no temporary file in the work folder or
// beside the targets.
#include "tests/results/ResultListFixture.h"

#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "results/CopyFiles.h"
#include "results/DeleteFiles.h"
#include "results/ListExport.h"
#include "results/ListWriter.h"
#include "results/RenameFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace skr::rtest {
namespace {

using test::Entries;

// Short-lived names of the file operations left anywhere below a folder.
std::vector<std::string> TempLeftovers(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : Entries(folder)) {
        std::string base = e.substr(e.find_last_of('/', e.size() - 2) + 1);
        if (base.rfind(".skr-", 0) == 0 || base.rfind("$xxx", 0) == 0 || base.rfind("SKR", 0) == 0)
            out.push_back(e);
    }
    return out;
}

struct CountingView : IDialogView {
    int64_t Done = 0;
    void SetDoneCount(int64_t n) override { Done = n; }
};

class ResultFaults : public ::testing::Test {
public:
    void SetUp() override {
        work = dir.Folder("work");
        SetWorkFolder(work);
    }
    void TearDown() override { SetWorkFolder(DefaultWorkFolder()); }
    ResultList& Listed(const std::vector<FoundRecord>& recs) {
        list = ListOf(recs, 2);
        handler = std::make_unique<ResultList>(ListKind::Files, &grid, list.get());
        handler->SelectRange(0, static_cast<int64_t>(recs.size()) - 1, true);
        return *handler;
    }
    // What the work folder holds besides the result list's own spill file and "arch/".
    std::vector<std::string> LeftIn(const std::string& workFolder) {
        std::vector<std::string> left;
        std::string own = list ? list->FileName().substr(list->FileName().rfind('/') + 1) : "";
        for (const auto& e : Entries(workFolder))
            if (e != own && e != "arch/") left.push_back(e);
        return left;
    }
    CopyFiles& Copy(bool copy, const std::string& target) {
        copyDlg = std::make_unique<CopyFiles>(*handler, copy);
        copyDlg->SetView(&view);
        copyDlg->TargetText = target;
        copyDlg->KeepFolders = false;
        copyDlg->Run();
        return *copyDlg;
    }
    DeleteFiles& Delete(bool secure) {
        delDlg = std::make_unique<DeleteFiles>(*handler);
        delDlg->SetView(&view);
        delDlg->SetRecycle(false);
        delDlg->SetSecure(secure);
        delDlg->Run();
        return *delDlg;
    }
    // The record of an entry of a ZIP archive, as the walker makes it.
    FoundRecord EntryRec(const std::string& zip, const std::string& entry, int64_t size) {
        FoundRecord r = RecOf(zip);
        r.Kind = kRecArchived;
        r.InArchive = 1;
        SetShortString(r.Entry.Name, sizeof r.Entry.Name, entry);
        r.Entry.Size = size;
        r.Size = size;
        return r;
    }

    test::TempDir dir;
    std::string work;
    FakeUiPlus ui;
    FakeGrid grid;
    CountingView view;
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
    std::unique_ptr<CopyFiles> copyDlg;
    std::unique_ptr<DeleteFiles> delDlg;
};

// An archive entry larger than the room left in the work folder is not extracted: its row is
// not done, the smaller entry still is, and neither the work folder nor the archive keep a
// trace of it.
TEST_F(ResultFaults, ArchiveEntryCopiedWithAFullWorkFolder) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "needs zip";
    test::SmallFs vol("256k");
    if (!vol.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    SetWorkFolder(vol.Path());
    dir.File("src/big.bin", Bytes(400000, 3));
    dir.File("src/small.txt", "small");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir.Path() + "src") +
                        " && zip -q0 ../a.zip big.bin small.txt"),
              0);
    std::string zip = dir.Path() + "a.zip";
    std::string before = ReadAll(zip);
    Listed({EntryRec(zip, "big.bin", 400000), EntryRec(zip, "small.txt", 5)});
    std::string target = dir.Folder("target");
    for (int64_t leave : {int64_t{-1}, int64_t{100000}}) {
        // The whole room, or less than the entry needs after its check of the free space
        // (the volume fills while it is written).
        if (leave >= 0) vol.Fill(leave);
        ui.Log.clear();
        auto& c = Copy(true, target);
        EXPECT_EQ(c.DoneCount(), 1);
        EXPECT_EQ(ReadAll(target + "small.txt"), "small");
        EXPECT_FALSE(Exists(target + "big.bin"));
        EXPECT_TRUE(TempLeftovers(target).empty());
        EXPECT_EQ(LeftIn(vol.Path()), std::vector<std::string>{});
        EXPECT_EQ(ReadAll(zip), before);
        unlink((target + "small.txt").c_str());
        vol.Unfill();
    }
}

// Every file operation, ended normally, cancelled at its first step or failed on a full
// target: the work folder and the folders it touched hold no temporary file afterwards.
TEST_F(ResultFaults, NothingStaysAfterFileOperations) {
    test::SmallFs full("64k");
    if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
    enum Outcome { Normal, Cancel, Error };
    struct Case {
        const char* name;
        std::function<void(ResultFaults&, const std::string& file, const std::string& target)> run;
    };
    const Case cases[] = {
        {"copy",
         [](ResultFaults& f, const std::string&, const std::string& t) { f.Copy(true, t); }},
        {"move",
         [](ResultFaults& f, const std::string&, const std::string& t) { f.Copy(false, t); }},
        {"delete",
         [](ResultFaults& f, const std::string&, const std::string&) { f.Delete(false); }},
        {"secure delete",
         [](ResultFaults& f, const std::string&, const std::string&) { f.Delete(true); }},
        {"export", [](ResultFaults& f, const std::string&,
                      const std::string& t) { SaveList(t + "list.csv", kExportCsv, *f.handler); }},
    };
    for (const auto& c : cases) {
        for (Outcome o : {Normal, Cancel, Error}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(o));
            test::Run("rm -rf " + test::ShellQuote(dir.Path() + "src"));
            std::vector<FoundRecord> recs;
            for (int i = 0; i < 3; ++i)
                recs.push_back(RecOf(dir.File("src/f" + std::to_string(i), Bytes(150000, i))));
            Listed(recs);
            std::string target = o == Error ? full.Path() : dir.Folder("target");
            if (o == Error) full.Fill(0);
            bool cancelled = false;
            ui.OnPump = [&] {
                if (o != Cancel || cancelled) return;
                cancelled = true;
                if (copyDlg) copyDlg->RequestCancel();
                if (delDlg) delDlg->RequestCancel();
            };
            copyDlg.reset();
            delDlg.reset();
            c.run(*this, dir.Path() + "src/f0", target);
            ui.OnPump = nullptr;
            EXPECT_EQ(LeftIn(work), std::vector<std::string>{});
            EXPECT_TRUE(TempLeftovers(dir.Path() + "src").empty());
            EXPECT_TRUE(TempLeftovers(target).empty());
            // What arrived is whole.
            for (const auto& e : Entries(target)) {
                if (e[0] != 'f') continue;
                EXPECT_EQ(ReadAll(target + e), Bytes(150000, e[1] - '0')) << e;
            }
            test::Run("rm -rf " + test::ShellQuote(dir.Path() + "target"));
            test::Run("rm -rf " + test::ShellQuote(full.Path()) + "*");
            full.Unfill();
        }
    }
}

// Cancel at any moment of a copy and of a delete: the run ends at once, the count says what
// was done, files copied are whole and files not yet deleted are untouched.
TEST_F(ResultFaults, CancelAtAnyMoment) {
    for (bool copy : {true, false}) {
        for (int cancelAt : {1, 2, 3, 6, 11, 1000}) {
            SCOPED_TRACE(std::string(copy ? "copy" : "delete") + ", cancel at pump " +
                         std::to_string(cancelAt));
            test::Run("rm -rf " + test::ShellQuote(dir.Path() + "src") + " " +
                      test::ShellQuote(dir.Path() + "target"));
            std::vector<FoundRecord> recs;
            for (int i = 0; i < 8; ++i)
                recs.push_back(
                    RecOf(dir.File("src/f" + std::to_string(i), Bytes(3 << 20, i)))); // 3 MB
            Listed(recs);
            std::string target = dir.Folder("target");
            copyDlg.reset();
            delDlg.reset();
            int pumps = 0;
            ui.OnPump = [&] {
                if (++pumps != cancelAt) return;
                if (copyDlg) copyDlg->RequestCancel();
                if (delDlg) delDlg->RequestCancel();
            };
            int64_t done;
            if (copy) {
                done = Copy(true, target).DoneCount();
            } else {
                done = Delete(false).RunCount();
            }
            ui.OnPump = nullptr;
            EXPECT_EQ(view.Done, done);
            std::vector<std::string> copied = Entries(target), left = Entries(dir.Path() + "src");
            if (copy) {
                EXPECT_EQ(static_cast<int64_t>(copied.size()), done);
                EXPECT_EQ(left.size(), 8u);
            } else {
                EXPECT_EQ(static_cast<int64_t>(left.size()), 8 - done);
            }
            for (const auto& e : copied) EXPECT_EQ(ReadAll(target + e), Bytes(3 << 20, e[1] - '0'));
            for (const auto& e : left)
                EXPECT_EQ(ReadAll(dir.Path() + "src/" + e), Bytes(3 << 20, e[1] - '0'));
            if (cancelAt == 1000) {
                EXPECT_EQ(done, 8);
            }
        }
    }
}

// Cancel during the 35 overwrite passes of a secure delete of a large file ends them at the
// next block: the file, whose data is partly overwritten, is removed; the next file stays.
TEST_F(ResultFaults, CancelDuringASecureDeleteEndsAtTheNextBlock) {
    std::string big = dir.File("src/big", Bytes(8 << 20, 1)); // 21 blocks a pass
    std::string next = dir.File("src/next", "next");
    Listed({RecOf(big), RecOf(next)});
    int pumps = 0, after = -1;
    ui.OnPump = [&] {
        ++pumps;
        if (after >= 0) ++after;
        if (pumps == 5) { // in the first pass
            delDlg->RequestCancel();
            after = 0;
        }
    };
    delDlg = std::make_unique<DeleteFiles>(*handler);
    delDlg->SetView(&view);
    delDlg->SetRecycle(false);
    delDlg->SetSecure(true);
    delDlg->Run();
    ui.OnPump = nullptr;
    EXPECT_LE(after, 2); // the block under way, then the run's own check
    EXPECT_FALSE(Exists(big));
    EXPECT_EQ(ReadAll(next), "next");
    EXPECT_EQ(delDlg->RunCount(), 1);
    EXPECT_TRUE(TempLeftovers(dir.Path() + "src").empty());
}

// Rows of a FIFO, a socket and a device are not copied (nothing is read from them, nothing
// hangs); names with a line break or a byte that is no UTF-8 are copied, moved, renamed and
// deleted as their bytes; a name cut to its field (255 bytes) without its whole text is refused.
TEST_F(ResultFaults, SpecialFilesAndOddNames) {
    std::string src = dir.Folder("src");
    ASSERT_EQ(mkfifo((src + "fifo").c_str(), 0600), 0);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (src + "sock").c_str());
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    bool device = mknod((src + "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
    std::vector<FoundRecord> special = {RecOf(src + "fifo"), RecOf(src + "sock")};
    if (device) special.push_back(RecOf(src + "zero"));
    Listed(special);
    std::string target = dir.Folder("target");
    EXPECT_EQ(Copy(true, target).DoneCount(), 0);
    EXPECT_TRUE(Entries(target).empty());
    // A move within the volume renames them, which reads nothing.
    EXPECT_EQ(Copy(false, target).DoneCount(), static_cast<int64_t>(special.size()));
    struct stat st;
    EXPECT_TRUE(lstat((target + "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    test::Run("rm -f " + test::ShellQuote(target) + "*");
    close(s);

    const std::string odd[] = {"line\nbreak.txt", std::string("bad\xE9") + "byte.txt"};
    const std::string longName = std::string(251, 'n') + ".txt";
    std::vector<FoundRecord> recs;
    for (const auto& n : odd) recs.push_back(RecOf(dir.File("odd/" + n, n)));
    FoundRecord cut = RecOf(dir.File("odd/" + longName, "long"));
    EXPECT_EQ(cut.Truncated, 1);
    cut.PathKey = -1; // its whole name is not known
    recs.push_back(cut);
    Listed(recs);
    EXPECT_EQ(Copy(true, target).DoneCount(), 2);
    for (const auto& n : odd) EXPECT_EQ(ReadAll(target + n), n);
    std::string moved = dir.Folder("moved");
    EXPECT_EQ(Copy(false, moved).DoneCount(), 2);
    for (const auto& n : odd) EXPECT_EQ(ReadAll(moved + n), n);
    EXPECT_EQ(ReadAll(dir.Path() + "odd/" + longName), "long"); // refused, where it was
    // Export: the names as their bytes, a name with a line break quoted as one field.
    std::string csv = dir.Path() + "list.csv";
    ASSERT_TRUE(SaveList(csv, kExportCsv, *handler));
    std::string text = ReadAll(csv);
    for (const auto& n : odd)
        EXPECT_NE(text.find(CsvField(n) + "," + moved), std::string::npos) << n;
    // Rename and delete by their records.
    RenameFile r(At(*list, 0), list->Paths());
    EXPECT_TRUE(r.Rename("plain.txt"));
    EXPECT_EQ(ReadAll(moved + "plain.txt"), odd[0]);
    Listed({RecOf(moved + "plain.txt"), RecOf(moved + odd[1]), cut});
    EXPECT_EQ(Delete(false).RunCount(), 2);
    EXPECT_TRUE(Entries(moved).empty());
    EXPECT_EQ(ReadAll(dir.Path() + "odd/" + longName), "long");
}

} // namespace
} // namespace skr::rtest

namespace skr::rtest {
namespace {

// Records with a folder of 389 bytes, a name of 228 and a folder beyond PATH_MAX: shown,
// exported, copied (with the folder structure kept), moved, renamed and deleted by their whole
// paths; a cut path that names another file is never acted on.
TEST_F(ResultFaults, LongPathsAreActedOnWhole) {
    const std::string longFolder = test::DeepFolder(dir.Path() + "src/", 389);
    const std::string deepFolder = test::DeepFolder(dir.Path() + "deep/", PATH_MAX + 100, 'p');
    const std::string longName = std::string(224, 'n') + ".txt";
    const std::string files[] = {longFolder + longName, deepFolder + "deep.txt",
                                 dir.Path() + "src/" + longName};
    const std::string content[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) test::WriteAt(files[i], content[i]);
    // A file named as the long name cut to its slot: what a cut path would reach.
    const std::string decoy = dir.Path() + "src/" + longName.substr(0, 199);
    test::WriteAt(decoy, "decoy");
    std::vector<FoundRecord> recs;
    for (const auto& f : files) recs.push_back(RecOf(f));
    for (const auto& r : recs) EXPECT_EQ(r.Truncated, 1);
    Listed(recs);
    for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(handler->FolderText(i) + handler->NameText(i), files[i]);
    }
    const std::string csv = dir.Path() + "list.csv";
    ASSERT_TRUE(SaveList(csv, kExportCsv, *handler));
    EXPECT_NE(ReadAll(csv).find(longName + "," + longFolder + ","), std::string::npos);

    // Copied with the structure kept: the targets' paths are longer still.
    const std::string kept = dir.Folder("kept");
    copyDlg = std::make_unique<CopyFiles>(*handler, true);
    copyDlg->SetView(&view);
    copyDlg->TargetText = kept;
    copyDlg->KeepFolders = true;
    copyDlg->Run();
    EXPECT_EQ(copyDlg->DoneCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(test::ReadAt(kept + files[i].substr(1)), content[i]);

    // Moved: the records follow with their whole new paths.
    const std::string moved = dir.Folder("moved");
    handler->ClearSelection();
    handler->Select(0, true);
    handler->Select(1, true);
    EXPECT_EQ(Copy(false, moved).DoneCount(), 2);
    EXPECT_EQ(test::ReadAt(moved + longName), content[0]);
    EXPECT_EQ(test::ReadAt(moved + "deep.txt"), content[1]);
    EXPECT_EQ(test::ReadAt(files[0]), "(missing)");
    EXPECT_EQ(test::ReadAt(files[1]), "(missing)");
    EXPECT_EQ(handler->FolderText(0) + handler->NameText(0), moved + longName);
    EXPECT_EQ(test::ReadAt(files[2]), content[2]);
    EXPECT_EQ(test::ReadAt(decoy), "decoy");

    // Renamed: the dialog starts from the whole name; unchanged, nothing happens.
    RenameFile same(At(*list, 2), list->Paths());
    EXPECT_EQ(same.OldText(), longName);
    EXPECT_TRUE(same.Rename(longName));
    EXPECT_FALSE(same.Succeeded());
    RenameFile longer(At(*list, 2), list->Paths());
    const std::string renamed = std::string(240, 'r') + ".txt";
    EXPECT_TRUE(longer.Rename(renamed));
    EXPECT_EQ(test::ReadAt(dir.Path() + "src/" + renamed), content[2]);
    handler->ApplyRename(2, renamed);
    EXPECT_EQ(handler->NameText(2), renamed);

    // Deleted by their whole paths; the decoy stays.
    handler->SelectRange(0, 2, true);
    EXPECT_EQ(Delete(false).RunCount(), 3);
    EXPECT_EQ(test::ReadAt(moved + longName), "(missing)");
    EXPECT_EQ(test::ReadAt(moved + "deep.txt"), "(missing)");
    EXPECT_EQ(test::ReadAt(dir.Path() + "src/" + renamed), "(missing)");
    EXPECT_EQ(test::ReadAt(decoy), "decoy");
}

} // namespace
} // namespace skr::rtest

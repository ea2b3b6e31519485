#include "tests/results/ResultListFixture.h"

#include "archives/ArchiveReader.h"
#include "base/FileSystem.h"
#include "base/Messages.h"
#include "base/TextSlots.h"
#include "results/CopyFiles.h"
#include "search/FolderWalker.h"
#include "settings/SearchContext.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

struct FakeView : IDialogView {
    int64_t Done = -1, NotDone = -1;
    bool Closed = false;
    int Busy = 0;
    std::vector<std::string> Status;
    void SetBusy(bool b) override { Busy += b ? 1 : -1; }
    void SetStatus(const std::string& t) override { Status.push_back(t); }
    void SetDoneCount(int64_t n) override { Done = n; }
    void SetNotDoneCount(int64_t n) override { NotDone = n; }
    void CloseDialog() override { Closed = true; }
};

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override { SetWorkFolder(dir.Folder("work")); }
    void TearDown() override { SetWorkFolder(DefaultWorkFolder()); }
    // A result list of the records, all of them selected.
    ResultList& Listed(const std::vector<FoundRecord>& recs) {
        list = ListOf(recs, 2);
        handler = std::make_unique<ResultList>(ListKind::Files, &grid, list.get());
        handler->SelectRange(0, static_cast<int64_t>(recs.size()) - 1, true);
        return *handler;
    }
    // Runs the dialog over the listed records into the target.
    CopyFiles& Run(bool copy, const std::string& target, bool keep = false) {
        dlg = std::make_unique<CopyFiles>(*handler, copy);
        dlg->SetView(&view);
        dlg->TargetText = target;
        dlg->KeepFolders = keep;
        dlg->Run();
        return *dlg;
    }
    std::string Summary() const {
        auto infos = ui.With("InfoText(Files");
        return infos.empty() ? "" : infos.back();
    }
    // The found record of the archive's entry `name`, as the search makes it.
    FoundRecord EntryRecord(const std::string& zip, const std::string& name) {
        ArchiveEntry entry;
        ArchiveReader reader(zip, [&](const ArchiveEntry& e, bool&) {
            if (e.Name == name) entry = e;
        });
        EXPECT_TRUE(reader.ListEntries());
        EXPECT_EQ(entry.Name, name);
        WalkEntry w;
        w.Name = zip.substr(zip.rfind('/') + 1);
        w.InArchive = true;
        w.Entry = ToEntryRec(entry);
        FoundRecord rec;
        BuildFoundRecord(zip.substr(0, zip.rfind('/') + 1), w, rec, nullptr);
        return rec;
    }
    // Whether no extracted file is left in the work folder.
    static bool NothingExtractedLeft() {
        return test::Run("test -z \"$(find " + test::ShellQuote(WorkFolder() + "arch") +
                         " -type f 2>/dev/null)\"") == 0;
    }

    test::TempDir dir;
    FakeUiPlus ui;
    FakeGrid grid;
    FakeView view;
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
    std::unique_ptr<CopyFiles> dlg;
};

TEST_F(CopyTest, CopiesIntoTheTargetWithOrWithoutFolders) {
    std::string a = dir.File("src/a.txt", "A"), b = dir.File("src/sub/b.txt", "B");
    FoundRecord folderRow = RecOf(dir.Path() + "src/sub");
    FoundRecord truncated = RecOf(a);
    truncated.Truncated = 1;
    Listed({RecOf(a), RecOf(b), folderRow, truncated});
    std::string t = dir.Folder("t");
    const auto& c = Run(true, "  " + t + "  ");
    EXPECT_EQ(ReadAll(t + "a.txt"), "A");
    EXPECT_EQ(ReadAll(t + "b.txt"), "B");
    EXPECT_EQ(ReadAll(a), "A"); // sources stay
    EXPECT_EQ(c.DoneCount(), 2);
    EXPECT_EQ(c.NotDoneCount(), 2); // the folder row and the truncated row
    EXPECT_EQ(view.NotDone, 2);
    EXPECT_FALSE(view.Closed);
    EXPECT_EQ(view.Busy, 0);
    // The cut row without its whole path is said in the summary; the folder row is no file.
    EXPECT_EQ(Summary(),
              "InfoText(Files copied: 2\n1 name that could not be kept was passed over.)");
    EXPECT_EQ(At(*list, 0).Kind, kRecFile);
    EXPECT_EQ(GetShortString(At(*list, 0).Folder, 256), dir.Path() + "src/");

    // Keeping the structure puts each file below the target under its own folder path.
    std::string k = dir.Folder("k");
    Listed({RecOf(a), RecOf(b)});
    Run(true, k, true);
    EXPECT_EQ(ReadAll(k + dir.Path().substr(1) + "src/a.txt"), "A");
    EXPECT_EQ(ReadAll(k + dir.Path().substr(1) + "src/sub/b.txt"), "B");
    EXPECT_TRUE(view.Closed);
    EXPECT_EQ(dlg->LastTarget(), k);
}

// Runs of one dialog: each row counts once however often it is copied, so the counters add up
// to the selection and never go below zero.
TEST_F(CopyTest, CountersOfSeveralRunsInOneDialog) {
    std::string a = dir.File("src/a.txt", "A"), b = dir.File("src/b.txt", "B"),
                c = dir.File("src/c.txt", "C");
    std::string t = dir.Folder("t");
    dir.File("t/a.txt", "old");
    Listed({RecOf(a), RecOf(b), RecOf(c)});
    dlg = std::make_unique<CopyFiles>(*handler, true);
    dlg->SetView(&view);
    dlg->TargetText = t;
    dlg->KeepFolders = false;
    ui.FiveAnswers = {Answer::No}; // a.txt is not replaced
    dlg->Run();
    EXPECT_EQ(dlg->DoneCount(), 2);
    EXPECT_EQ(dlg->NotDoneCount(), 1);
    EXPECT_EQ(ReadAll(t + "a.txt"), "old");
    ui.FiveAnswers = {Answer::YesToAll}; // now every file is replaced, b and c again
    dlg->Run();
    EXPECT_EQ(ReadAll(t + "a.txt"), "A");
    EXPECT_EQ(dlg->DoneCount(), 3);
    EXPECT_EQ(dlg->NotDoneCount(), 0);
    EXPECT_EQ(view.Done, 3);
    EXPECT_EQ(view.NotDone, 0);
    EXPECT_EQ(Summary(), "InfoText(Files copied: 3)");
    dlg->Run(); // a third run, all answered by the one before: still three of three
    EXPECT_EQ(dlg->NotDoneCount(), 0);
}

TEST_F(CopyTest, NeverCopiesAFileOntoItself) {
    std::string a = dir.File("src/a.txt", "A");
    std::string hard = dir.Folder("h") + "a.txt";
    ASSERT_EQ(link(a.c_str(), hard.c_str()), 0);
    for (bool copy : {true, false}) {
        Listed({RecOf(a)});
        // With the structure kept below "/", the destination is the source itself.
        EXPECT_EQ(Run(copy, "/", true).DoneCount(), 0);
        EXPECT_EQ(Run(copy, dir.Path() + "src").DoneCount(), 0);
        EXPECT_EQ(Run(copy, dir.Path() + "h").DoneCount(), 0); // another name of the same file
        EXPECT_EQ(ReadAll(a), "A");
        EXPECT_EQ(ReadAll(hard), "A");
    }
    EXPECT_TRUE(ui.With("AskFive").empty());
}

TEST_F(CopyTest, FileExistsAnswers) {
    std::vector<FoundRecord> recs;
    std::string t = dir.Folder("t");
    for (const char* n : {"a", "b", "c"}) {
        recs.push_back(RecOf(dir.File(std::string("src/") + n, std::string("new ") + n)));
        WriteAll(t + n, std::string("old ") + n);
    }
    struct Case {
        std::deque<Answer> answers;
        int questions;
        std::string expected; // contents of a, b, c afterwards: n new, o old
    } cases[] = {
        {{Answer::No, Answer::Yes, Answer::No}, 3, "ono"}, {{Answer::NoToAll}, 1, "ooo"},
        {{Answer::Yes, Answer::YesToAll}, 2, "nnn"},       {{Answer::Cancel}, 1, "ooo"},
        {{Answer::Yes, Answer::Cancel}, 2, "noo"},
    };
    for (const auto& c : cases) {
        for (const char* n : {"a", "b", "c"}) WriteAll(t + n, std::string("old ") + n);
        Listed(recs);
        ui.Log.clear();
        ui.FiveAnswers = c.answers;
        Run(true, t);
        std::string got;
        for (const char* n : {"a", "b", "c"}) got += ReadAll(t + n)[0];
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(static_cast<int>(ui.With("AskFive").size()), c.questions) << c.expected;
    }
    std::string q = ui.With("AskFive").front();
    EXPECT_NE(q.find("A file with the same name exists in the target directory.: File with the "
                     "same name exists in the target directory, do you want to overwrite it?\na\n"
                     "File details in source directory: 5 bytes - "),
              std::string::npos)
        << q;
    EXPECT_NE(q.find("\nFile details in target directory: 5 bytes - "), std::string::npos);
}

TEST_F(CopyTest, MoveRenamesAndRewritesTheFolder) {
    std::string a = dir.File("src/a.txt", "A"), b = dir.File("src/b.txt", "B");
    FoundRecord changed = RecOf(b);
    changed.Size = 99; // the file changed since the search: it is left where it is
    Listed({RecOf(a), changed});
    std::string t = dir.Folder("t");
    auto& c = Run(false, t);
    EXPECT_EQ(c.DoneCount(), 1);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadAll(t + "a.txt"), "A");
    EXPECT_EQ(ReadAll(b), "B");
    EXPECT_FALSE(Exists(t + "b.txt"));
    EXPECT_EQ(GetShortString(At(*list, 0).Folder, 256), t);
    EXPECT_EQ(GetShortString(At(*list, 1).Folder, 256), dir.Path() + "src/");
    EXPECT_EQ(Summary(),
              "InfoText(Files moved: 1\n1 file changed since the search was left alone.)");
}

TEST_F(CopyTest, MoveAcrossVolumesAndFromAReadOnlyOne) {
    SmallVolume vol("1m");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    std::string a = dir.File("src/a.txt", "A");
    Listed({RecOf(a)});
    EXPECT_EQ(Run(false, vol.Path()).DoneCount(), 1);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadAll(vol.Path() + "a.txt"), "A");

    // The source cannot be removed: it is copied, stays, and counts as moved.
    Listed({RecOf(vol.Path() + "a.txt")});
    ASSERT_TRUE(vol.MakeReadOnly());
    std::string t = dir.Folder("t");
    EXPECT_EQ(Run(false, t).DoneCount(), 1);
    EXPECT_EQ(ReadAll(vol.Path() + "a.txt"), "A");
    EXPECT_EQ(ReadAll(t + "a.txt"), "A");
    // Into a read-only folder nothing is written at all.
    Listed({RecOf(t + "a.txt")});
    ui.Log.clear();
    Run(true, vol.Path());
    EXPECT_EQ(ui.With("ErrorMsg"), (std::vector<std::string>{"ErrorMsg(36)"}));
    EXPECT_TRUE(Summary().empty());
}

TEST_F(CopyTest, FullTargetEndsTheRunWithoutPartialFiles) {
    SmallVolume vol("64k");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    std::string big = dir.File("src/big", Bytes(200000, 5)), small = dir.File("src/small", "s");
    for (bool copy : {true, false}) {
        Listed({RecOf(big), RecOf(small)});
        ui.Log.clear();
        EXPECT_EQ(Run(copy, vol.Path()).DoneCount(), 0);
        EXPECT_EQ(ui.With("ErrorMsg"), (std::vector<std::string>{"ErrorMsg(33)"}));
        EXPECT_FALSE(Exists(vol.Path() + "big"));
        EXPECT_FALSE(Exists(vol.Path() + "small")); // the run ended
        EXPECT_EQ(ReadAll(big), Bytes(200000, 5));
        EXPECT_EQ(GetShortString(At(*list, 0).Folder, 256), dir.Path() + "src/");
    }
}

TEST_F(CopyTest, VanishedSourceAndCancel) {
    std::string a = dir.File("src/a", "A"), b = dir.File("src/b", "B"), c = dir.File("src/c", "C");
    Listed({RecOf(a), RecOf(b), RecOf(c)});
    unlink(a.c_str());
    std::string t = dir.Folder("t");
    Run(true, t);
    EXPECT_EQ(ui.With("InfoText(-"),
              (std::vector<std::string>{"InfoText(-1:" + a + "***" + t + "a)"}));
    EXPECT_EQ(dlg->DoneCount(), 2);

    // Cancel while the run goes: the file under way is finished or not begun, never half.
    std::string t2 = dir.Folder("t2");
    WriteAll(a, "A");
    Listed({RecOf(a), RecOf(b), RecOf(c)});
    dlg = std::make_unique<CopyFiles>(*handler, false);
    dlg->TargetText = t2;
    dlg->KeepFolders = false;
    ui.OnPump = [&] {
        if (Exists(t2 + "a")) dlg->RequestCancel();
    };
    dlg->Run();
    ui.OnPump = nullptr;
    EXPECT_EQ(dlg->DoneCount(), 1);
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadAll(t2 + "a"), "A");
    EXPECT_EQ(ReadAll(b), "B");
    EXPECT_EQ(ReadAll(c), "C");
    EXPECT_FALSE(Exists(t2 + "b"));
}

TEST_F(CopyTest, TargetChecks) {
    std::string a = dir.File("src/a", "A");
    Listed({RecOf(a)});
    struct Case {
        std::string target;
        std::deque<bool> yes;
        std::vector<std::string> messages;
        bool copied;
    } cases[] = {
        {"   ", {}, {"ErrorMsg(35)"}, false},
        {"relative/folder", {}, {"ErrorMsg(35)"}, false},
        {dir.Path() + "new/x",
         {false},
         {"YesNo(" + MessageText(Msg::AskCreateTargetFolder) + ")"},
         false},
        {dir.Path() + "new/y",
         {true},
         {"YesNo(" + MessageText(Msg::AskCreateTargetFolder) + ")"},
         true},
        {dir.Path() + "src/a/t",
         {true},
         {"YesNo(" + MessageText(Msg::AskCreateTargetFolder) + ")", "ErrorMsg(37)"},
         false},
        {a, {}, {"ErrorMsg(37)"}, false},
    };
    for (const auto& c : cases) {
        ui.Log.clear();
        ui.YesNoAnswers = c.yes;
        Run(true, c.target);
        std::vector<std::string> got;
        for (const auto& l : ui.Log)
            if (l.rfind("InfoText", 0) != 0) got.push_back(l);
        EXPECT_EQ(got, c.messages) << c.target;
        EXPECT_EQ(Exists(WithTrailingSlash(c.target) + "a"), c.copied) << c.target;
    }
}

TEST_F(CopyTest, ArchiveEntriesAreExtractedFirst) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is missing";
    dir.File("make/docs/a.txt", "entry text");
    ASSERT_EQ(
        test::Run("cd " + test::ShellQuote(dir.Path() + "make") + " && zip -qr ../x.zip docs"), 0);
    std::string zip = dir.Path() + "x.zip";
    std::string zipBytes = ReadAll(zip);
    FoundRecord rec = EntryRecord(zip, "docs/a.txt");
    ASSERT_EQ(rec.Kind, kRecArchived);

    std::string t = dir.Folder("t");
    Listed({rec});
    auto& c = Run(false, t, true); // a move copies entries and leaves the archive alone
    EXPECT_EQ(c.DoneCount(), 1);
    EXPECT_EQ(ReadAll(t + dir.Path().substr(1) + "a.txt"), "entry text");
    EXPECT_EQ(ReadAll(zip), zipBytes);
    EXPECT_EQ(GetShortString(At(*list, 0).Folder, 256), dir.Path());
    EXPECT_TRUE(NothingExtractedLeft());

    // An entry named like its own archive never overwrites the archive.
    SetShortString(rec.Entry.Name, sizeof rec.Entry.Name, "x.zip");
    Listed({rec});
    ui.FiveAnswers = {Answer::Yes};
    Run(true, dir.Path());
    EXPECT_EQ(ReadAll(zip), zipBytes);
}

// An entry that would expand beyond the bound (a ZIP bomb of zeros) is not copied, and the run
// says it left it out as too large, not as unreadable; nothing of it stays in the work folder.
TEST_F(CopyTest, EntriesRefusedAsTooLargeAreNotCopied) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is missing";
    dir.File("make/zeros.bin", std::string(4 << 20, '\0'));
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir.Path() + "make") +
                        " && zip -q -9 ../x.zip zeros.bin"),
              0);
    std::string zip = dir.Path() + "x.zip";
    FoundRecord rec = EntryRecord(zip, "zeros.bin");
    ASSERT_EQ(rec.Kind, kRecArchived);
    const EngineTuning saved = Tuning();
    Tuning().MaxEntryBytes = 1 << 20;
    std::string t = dir.Folder("t");
    Listed({rec});
    auto& c = Run(true, t);
    Tuning() = saved;
    EXPECT_EQ(c.DoneCount(), 0);
    EXPECT_EQ(c.Skips().Count(SkipReason::EntryTooLarge), 1);
    EXPECT_EQ(c.Skips().Count(SkipReason::EntryUnreadable), 0);
    EXPECT_EQ(c.Skips().Summary(), "1 archive entry refused as too large was left out.");
    EXPECT_TRUE(test::Entries(t).empty());
    EXPECT_TRUE(NothingExtractedLeft());
}

// Files copied out of an archive get the mode the archive stores for them (limited by the
// umask) and the stored time, not the private mode of their extraction.
TEST_F(CopyTest, ArchiveEntriesKeepTheirStoredModes) {
    if (!test::HaveTool("zip") || !test::HaveTool("tar")) GTEST_SKIP() << "needs zip and tar";
    const std::string make = dir.Folder("make");
    struct Entry {
        std::string name;
        mode_t mode;
    } entries[] = {{"plain.txt", 0644}, {"readonly.txt", 0444}, {"script.sh", 0750}};
    for (const auto& e : entries) {
        dir.File("make/" + e.name, e.name);
        chmod((make + e.name).c_str(), e.mode);
        test::SetMTime(make + e.name, 1300000000);
    }
    const std::string q = test::ShellQuote(make);
    ASSERT_EQ(test::Run("cd " + q +
                        " && zip -q ../m.zip plain.txt readonly.txt script.sh && "
                        "tar cf ../m.tar plain.txt readonly.txt script.sh"),
              0);
    const mode_t saved = umask(027);
    for (const char* archive : {"m.zip", "m.tar"}) {
        std::vector<FoundRecord> recs;
        ArchiveReader reader(dir.Path() + archive, [&](const ArchiveEntry& e, bool&) {
            WalkEntry w;
            w.Name = archive;
            w.InArchive = true;
            w.Entry = ToEntryRec(e);
            FoundRecord r;
            BuildFoundRecord(dir.Path(), w, r, nullptr);
            recs.push_back(r);
        });
        ASSERT_TRUE(reader.ListEntries());
        ASSERT_EQ(recs.size(), 3u);
        Listed(recs);
        const std::string t = dir.Folder(std::string("out-") + archive);
        EXPECT_EQ(Run(true, t).DoneCount(), 3);
        for (const auto& e : entries) {
            struct stat st;
            ASSERT_EQ(lstat((t + e.name).c_str(), &st), 0) << e.name;
            EXPECT_EQ(st.st_mode & 07777, e.mode & ~027u) << archive << " " << e.name;
            EXPECT_EQ(st.st_mtim.tv_sec, 1300000000) << archive << " " << e.name;
        }
    }
    umask(saved);
}

// Entries stored with ".." parts are copied under their file name part into the target, and
// nowhere else.
TEST_F(CopyTest, DotDotEntriesLandInTheTarget) {
    if (!test::HaveTool("tar")) GTEST_SKIP() << "needs tar";
    dir.File("w/e1.txt", "one");
    dir.File("w/e4.txt", "four");
    dir.Folder("a");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir.Path() + "w") +
                        " && tar -cPf ../a/dd.tar --transform='s,^e1,../../evil1,;"
                        "s,^e4,..\\..\\evil4,' e1.txt e4.txt"),
              0);
    std::vector<FoundRecord> recs;
    ArchiveReader reader(dir.Path() + "a/dd.tar", [&](const ArchiveEntry& e, bool&) {
        WalkEntry w;
        w.Name = "dd.tar";
        w.InArchive = true;
        w.Entry = ToEntryRec(e);
        FoundRecord r;
        BuildFoundRecord(dir.Path() + "a/", w, r, nullptr);
        recs.push_back(r);
    });
    ASSERT_TRUE(reader.ListEntries());
    Listed(recs);
    const std::string t = dir.Folder("b/c/t");
    EXPECT_EQ(Run(true, t).DoneCount(), 2);
    EXPECT_EQ(ReadAll(t + "evil1.txt"), "one");
    EXPECT_EQ(ReadAll(t + "evil4.txt"), "four");
    EXPECT_EQ(test::Entries(t).size(), 2u);
    EXPECT_FALSE(Exists(dir.Path() + "b/evil1.txt"));
    EXPECT_FALSE(Exists(dir.Path() + "evil1.txt"));
}

TEST_F(CopyTest, TargetHistory) {
    Listed({});
    CopyFiles c(*handler, true);
    for (int i = 0; i < 100; ++i) c.RememberTarget("/t" + std::to_string(i) + "/");
    c.RememberTarget("/t5/"); // known: not added again
    EXPECT_EQ(c.Targets.size(), 100u);
    c.RememberTarget("/T5/"); // another folder on a case-sensitive system: the oldest goes
    EXPECT_EQ(c.Targets[0], "/T5/");
    EXPECT_EQ(c.NextSlot(), 1);
    EXPECT_EQ(c.LastTarget(), "/T5/");

    CopyFilesRecord rec = c.Save();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes)), "/T5/");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 256 + 99 * 256)), "/t99/");
    EXPECT_EQ(bytes[256 + 100 * 256], 0); // the 101st slot stays empty
    EXPECT_EQ(bytes[26112], 1);
    EXPECT_EQ(bytes[26113], 0);

    CopyFiles d(*handler, false);
    rec.NextSlot = 500; // out of range in a damaged store
    std::memset(rec.History[7], 0, sizeof rec.History[7]);
    std::strcpy(rec.History[7], "   ");
    d.Load(rec);
    EXPECT_EQ(d.TargetText, "/T5/");
    EXPECT_EQ(d.Targets.size(), 99u);
    EXPECT_EQ(d.NextSlot(), 100);
    EXPECT_EQ(d.Caption(), "Move Files");
    EXPECT_EQ(d.DoneCaption(), "Files moved:");
}

} // namespace
} // namespace skr::rtest

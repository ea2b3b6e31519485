#include "tests/results/ResultListFixture.h"

#include "results/DeleteFiles.h"
#include "results/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

// A trash that records what it was given and moves nothing (for tests of the questions).
struct RecordingTrash : ITrash {
    std::vector<std::string> Paths;
    RecordingTrash() { SetTrash(this); }
    ~RecordingTrash() override { SetTrash(nullptr); }
    bool MoveToTrash(const std::string& p) override {
        Paths.push_back(p);
        return std::rename(p.c_str(), (p + ".trashed").c_str()) == 0;
    }
};

struct FakeView : IDialogView {
    int64_t Done = -1;
    bool Closed = false;
    void SetDoneCount(int64_t n) override { Done = n; }
    void CloseDialog() override { Closed = true; }
};

class DeleteTest : public ::testing::Test {
protected:
    ResultList& Listed(const std::vector<FoundRecord>& recs) {
        list = ListOf(recs, 2);
        handler = std::make_unique<ResultList>(ListKind::Files, &grid, list.get());
        handler->SelectRange(0, static_cast<int64_t>(recs.size()) - 1, true);
        return *handler;
    }
    DeleteFiles& Dialog() {
        dlg = std::make_unique<DeleteFiles>(*handler);
        dlg->SetView(&view);
        return *dlg;
    }

    test::TempDir dir;
    FakeUiPlus ui;
    FakeGrid grid;
    FakeView view;
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
    std::unique_ptr<DeleteFiles> dlg;
};

TEST_F(DeleteTest, PlainDeleteMarksRowsAndCounts) {
    std::string a = dir.File("d/a", "12345"), b = dir.File("d/b", "1"), c = dir.File("d/c", "22");
    FoundRecord changed = RecOf(c);
    changed.Size = 7; // changed since the search: it may no longer be what was chosen
    Listed({RecOf(a), RecOf(b), changed, Rec(kRecArchived, "z.zip", dir.Path())});
    unlink(b.c_str()); // gone already: marked, not counted
    auto& d = Dialog();
    EXPECT_TRUE(d.Recycle());
    d.SetSecure(false);
    d.SetRecycle(false);
    d.Run();
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(ReadAll(c), "22");
    EXPECT_EQ(d.RunCount(), 1);
    EXPECT_EQ(d.TotalSize(), 5);
    EXPECT_EQ(At(*list, 0).Kind, kRecDeleted);
    EXPECT_EQ(At(*list, 1).Kind, kRecDeleted);
    EXPECT_EQ(At(*list, 2).Kind, kRecFile);
    EXPECT_EQ(At(*list, 3).Kind, kRecArchived);
    // The run's message says what it passed over.
    EXPECT_TRUE(ui.Has("InfoText(Deleted files: 1\n1 file changed since the search was left "
                       "alone.)"));
    EXPECT_EQ(d.Skips().Count(SkipReason::ChangedSinceSearch), 1);
    EXPECT_TRUE(d.ClearSelectionOnClose());
    EXPECT_FALSE(view.Closed);
    EXPECT_EQ(view.Done, 1);
    d.Run(); // a second run of the same dialog adds up
    EXPECT_EQ(d.TotalCount(), 1);
}

TEST_F(DeleteTest, AttributeQuestionsInOrderWithRememberedAnswers) {
    RecordingTrash trash;
    const std::string sys = "This file has the system attribute set, do you want to delete it?";
    const std::string ro = "This file has the read-only attribute set, do you want to delete it?";
    const std::string hid = "This file has the hidden attribute set, do you want to delete it?";
    struct Case {
        std::vector<uint32_t> attrs;
        std::deque<Answer> answers;
        std::vector<std::string> asked; // "s", "r", "h" per question, in order
        std::string deleted;            // per file: 1 deleted, 0 kept
    } cases[] = {
        {{0, kAttrSystem, kAttrReadOnly, kAttrHidden},
         {Answer::Yes, Answer::No, Answer::Yes},
         {"s", "r", "h"},
         "1101"},
        // A read-only hidden file with yes to all for read-only still gets the hidden question.
        {{kAttrReadOnly, kAttrReadOnly | kAttrHidden},
         {Answer::YesToAll, Answer::Yes},
         {"r", "h"},
         "11"},
        // No to all for hidden skips plain hidden files, a hidden system file is still asked.
        {{kAttrHidden, kAttrHidden, kAttrHidden | kAttrSystem},
         {Answer::NoToAll, Answer::Yes, Answer::Yes},
         {"h", "s", "h"},
         "001"},
        {{kAttrSystem, kAttrSystem, kAttrSystem}, {Answer::NoToAll}, {"s"}, "000"},
        {{kAttrSystem | kAttrReadOnly | kAttrHidden},
         {Answer::Yes, Answer::Yes, Answer::No},
         {"s", "r", "h"},
         "0"},
        // Cancel ends the whole run.
        {{kAttrReadOnly, 0}, {Answer::Cancel}, {"r"}, "00"},
    };
    for (const auto& c : cases) {
        std::vector<FoundRecord> recs;
        std::vector<std::string> paths;
        for (size_t i = 0; i < c.attrs.size(); ++i) {
            paths.push_back(dir.File("q/f" + std::to_string(i), "x"));
            FoundRecord r = RecOf(paths.back());
            r.Attributes = c.attrs[i] | kAttrArchive; // the stored attributes decide
            recs.push_back(r);
        }
        Listed(recs);
        ui.Log.clear();
        ui.FiveAnswers = c.answers;
        Dialog().Run();
        std::vector<std::string> asked;
        for (const auto& l : ui.With("AskFive(Delete Files: ")) {
            std::string q = l.substr(std::string("AskFive(Delete Files: ").size());
            asked.push_back(q.rfind(sys, 0) == 0 ? "s" : q.rfind(ro, 0) == 0 ? "r" : "h");
            EXPECT_NE(q.find("\n" + dir.Path() + "q/f"), std::string::npos);
        }
        std::string deleted;
        for (const auto& p : paths) deleted += Exists(p) ? '0' : '1';
        EXPECT_EQ(asked, c.asked) << c.deleted;
        EXPECT_EQ(deleted, c.deleted);
        for (const auto& p : paths) {
            unlink(p.c_str());
            unlink((p + ".trashed").c_str());
        }
    }
}

TEST_F(DeleteTest, TrashAndEmptyFolders) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir.Path() + "data").c_str(), 1);
    std::string a = dir.File("one/a", "A"), b = dir.File("two/b", "B");
    dir.Folder("empty");
    dir.File("full/x", "x");
    Listed({RecOf(a), RecOf(dir.Path() + "empty"), RecOf(dir.Path() + "full"), RecOf(b)});
    auto& d = Dialog();
    d.RemoveEmptyFolders = true;
    d.Run();
    std::string files = dir.Path() + "data/Trash/files/";
    EXPECT_EQ(ReadAll(files + "a"), "A");
    EXPECT_TRUE(Exists(files + "empty"));
    EXPECT_TRUE(Exists(files + "one")); // the folder left empty went to the trash too
    EXPECT_FALSE(Exists(dir.Path() + "one"));
    EXPECT_TRUE(Exists(dir.Path() + "full/x"));
    EXPECT_EQ(d.RunCount(), 3);
    EXPECT_EQ(At(*list, 1).Kind, kRecDeleted);
    EXPECT_EQ(At(*list, 2).Kind, kRecFolder);
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    // Without the trash, empty folders are removed directly; all rows done closes the dialog.
    std::string c = dir.File("three/c", "C");
    Listed({RecOf(c)});
    auto& e = Dialog();
    e.SetRecycle(false);
    e.RemoveEmptyFolders = true;
    e.Run();
    EXPECT_FALSE(Exists(dir.Path() + "three"));
    EXPECT_TRUE(view.Closed);
}

TEST_F(DeleteTest, FileThatCannotGoStays) {
    SmallVolume vol("64k");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    WriteAll(vol.Path() + "a", "A");
    Listed({RecOf(vol.Path() + "a")});
    ASSERT_TRUE(vol.MakeReadOnly());
    for (bool secure : {false, true}) {
        auto& d = Dialog();
        d.SetRecycle(false);
        d.SetSecure(secure);
        d.Run();
        EXPECT_EQ(d.RunCount(), 0);
        EXPECT_FALSE(d.ClearSelectionOnClose());
        EXPECT_EQ(ReadAll(vol.Path() + "a"), "A");
        EXPECT_EQ(At(*list, 0).Kind, kRecFile);
    }
}

TEST_F(DeleteTest, SecureDeleteAndCancel) {
    std::string a = dir.File("a", Bytes(1000000, 7)), b = dir.File("b", "B");
    Listed({RecOf(a), RecOf(b)});
    auto& d = Dialog();
    d.SetSecure(true);
    EXPECT_FALSE(d.Recycle());
    int pumps = 0;
    ui.OnPump = [&] { // the first comes before file a, the next during its overwrite passes
        if (++pumps == 2) d.RequestCancel();
    };
    d.Run();
    EXPECT_FALSE(Exists(a)); // the file under way is finished
    EXPECT_EQ(ReadAll(b), "B");
    EXPECT_EQ(d.RunCount(), 1);
    EXPECT_EQ(d.TotalSize(), 1000000);
}

// Overwrite-delete of a file with a second hard link: the user is told before the run which
// files cannot be overwritten and why; No leaves them in place, Yes deletes that name without
// overwriting; the other name keeps the data either way, and the summary counts them.
TEST_F(DeleteTest, OverwriteDeleteLeavesHardLinkedDataAlone) {
    for (bool agree : {false, true}) {
        test::TempDir t;
        const std::string linked = t.File("linked.bin", "shared data"),
                          other = t.Path() + "other-name.bin", alone = t.File("alone.bin", "alone");
        ASSERT_EQ(link(linked.c_str(), other.c_str()), 0);
        Listed({RecOf(linked), RecOf(alone)});
        auto& d = Dialog();
        d.SetSecure(true);
        ui.Log.clear();
        ui.YesNoAnswers = {agree};
        d.Run();
        const auto asked = ui.With("YesNo");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("1 selected file has another hard link"), std::string::npos);
        EXPECT_NE(asked[0].find(linked), std::string::npos);
        EXPECT_EQ(asked[0].find(alone), std::string::npos);
        EXPECT_EQ(ReadAll(other), "shared data"); // never overwritten
        EXPECT_FALSE(Exists(alone));
        EXPECT_EQ(Exists(linked), !agree) << agree;
        EXPECT_EQ(d.RunCount(), agree ? 2 : 1);
        EXPECT_EQ(
            d.Skips().Count(agree ? SkipReason::DeletedNotOverwritten : SkipReason::NotOverwritten),
            1);
        const std::string summary = agree ? "1 file was deleted without overwriting"
                                          : "1 file was not overwritten and stays";
        EXPECT_NE(ui.With("InfoText(Deleted files: ")[0].find(summary), std::string::npos);
    }
    // Without such a file nothing is asked.
    test::TempDir t;
    Listed({RecOf(t.File("single.bin", "x"))});
    ui.Log.clear();
    auto& d = Dialog();
    d.SetSecure(true);
    d.Run();
    EXPECT_TRUE(ui.With("YesNo").empty());
    EXPECT_EQ(d.RunCount(), 1);
}

} // namespace
} // namespace skr::rtest

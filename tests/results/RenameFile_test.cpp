/*
 * Checks renaming on real temporary files and folders, with RenameFile objects made from found
 * records. Rename() returns whether the input may close, which is not the same as Succeeded(): an
 * unchanged name closes without renaming, while a refused one keeps it open.
 */
#include "tests/results/ResultListFixture.h"

#include "base/Messages.h"
#include "results/RenameFile.h"

#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

TEST(RenameFile, Files) {
    test::TempDir t;
    FakeUiPlus ui;
    std::string f = t.File("d/readme.txt", "r");
    t.File("d/taken.txt", "other");
    struct Case {
        std::string typed;
        bool closes, renamed;
        std::string message; // the last message shown, "" for none
        std::string exists;  // the name the file has afterwards
    } cases[] = {
        {"   ", false, false, "", "readme.txt"},
        {"readme.txt", true, false, "", "readme.txt"}, // unchanged: closes, nothing happens
        {"taken.txt", false, false, "ErrorText(Cannot rename file.)", "readme.txt"}, // kept
        {"../out.txt", false, false, "ErrorText(Cannot rename file.)", "readme.txt"},
        {"README.TXT", true, true, "InfoText(file renamed.)", "README.TXT"}, // case only
    };
    // The cases share one file and run in order. The case-only rename has to stay last, since it
    // leaves the file as "README.TXT" while each round expects to start from "readme.txt".
    for (const auto& c : cases) {
        std::string now = t.Path() + "d/" + c.exists;
        FoundRecord rec =
            RecOf(Exists(t.Path() + "d/readme.txt") ? t.Path() + "d/readme.txt" : now);
        RenameFile r(rec, FixturePaths());
        EXPECT_EQ(r.OldText(), "readme.txt");
        // Cleared so that an empty log means this very case showed no message.
        ui.Log.clear();
        EXPECT_EQ(r.Rename(c.typed), c.closes) << c.typed;
        EXPECT_EQ(r.Succeeded(), c.renamed);
        EXPECT_EQ(ui.Log.empty() ? "" : ui.Log.back(), c.message) << c.typed;
        EXPECT_TRUE(Exists(now)) << c.typed;
        EXPECT_EQ(ReadAll(t.Path() + "d/taken.txt"), "other");
    }
    (void)f;
}

TEST(RenameFile, Folders) {
    test::TempDir t;
    FakeUiPlus ui;
    t.File("old/x", "x");
    t.Folder("busy");
    FoundRecord rec = RecOf(t.Path() + "old");
    RenameFile r(rec, FixturePaths());
    ASSERT_TRUE(r.IsFolder());
    EXPECT_EQ(r.OldText(), t.Path() + "old/");
    // Only a full path says where a folder goes; an existing folder is never replaced.
    EXPECT_FALSE(r.Rename("new"));
    EXPECT_EQ(ui.Log.back(), "ErrorMsg(56)");
    // OldText() ends in "/" and the typed path does not, yet this still counts as unchanged.
    EXPECT_TRUE(r.Rename(t.Path() + "old")); // unchanged: nothing happens
    EXPECT_FALSE(r.Succeeded());
    EXPECT_FALSE(r.Rename(t.Path() + "busy"));
    EXPECT_EQ(ui.Log.back(), "ErrorText(Cannot rename directory.)");
    EXPECT_TRUE(r.Rename(t.Path() + "busy/new"));
    EXPECT_EQ(ui.Log.back(), "InfoText(directory renamed.)");
    EXPECT_EQ(r.NewName(), t.Path() + "busy/new");
    EXPECT_EQ(ReadAll(t.Path() + "busy/new/x"), "x");

    SmallVolume vol("64k");
    if (!vol.Ok()) GTEST_SKIP() << "cannot mount a tmpfs";
    RenameFile other(RecOf(t.Path() + "busy/new"), FixturePaths());
    // The tmpfs is another file system, and a folder is not moved onto one: the refusal shows the
    // same message as a name without a full path.
    EXPECT_FALSE(other.Rename(vol.Path() + "moved"));
    EXPECT_EQ(ui.Log.back(), "ErrorMsg(56)");
}

} // namespace
} // namespace skr::rtest

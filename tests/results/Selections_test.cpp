/*
 * Checks the wildcard matcher alone, then runs selection passes over a small record list and reads
 * the chosen rows back through the list handler. Messages and the shown count come from the fake
 * UI, whose pump hook also lets a test act in the middle of a pass.
 */
#include "tests/results/ResultListFixture.h"

#include "results/Selections.h"

#include <gtest/gtest.h>

namespace skr::rtest {
namespace {

// A pattern must cover the whole text, so "/data" fails on "/data/". Case is ignored beyond ASCII
// too, a star may match nothing, and a question mark takes exactly one character.
TEST(Selections, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*.TXT", "readme.txt", true}, {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},    {"*", "", true},
        {"a*b*c", "aXXbYc", true},     {"a*b*c", "aXXbY", false},
        {"ÄPFEL*", "äpfel.doc", true}, {"/data/", "/Data/", true},
        {"/data", "/data/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern;
}

class SelectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected lists below use these positions: 0 and 4 lie directly in the folder, 1 in
        // its subfolder; 2, 3 and 5 are kinds that no pass here picks.
        list = ListOf({Rec(kRecFile, "readme.txt", "/Data/"), Rec(kRecFile, "a.txt", "/data/sub/"),
                       Rec(kRecFolder, "", "/data/"), Rec(kRecDeleted, "b.txt", "/data/"),
                       Rec(kRecArchived, "x.zip", "/data/"), Rec(kRecTextLine, "", "/data/")},
                      2);
        handler = std::make_unique<ResultList>(ListKind::Files, &grid, list.get());
    }
    std::vector<int64_t> Selected() const {
        std::vector<int64_t> v;
        for (int64_t i = handler->Selection().Next(0); i >= 0; i = handler->Selection().Next(i + 1))
            v.push_back(i);
        return v;
    }
    FakeUiPlus ui;
    FakeGrid grid;
    // Declared before the handler, so it is destroyed after the handler that was given its raw
    // pointer.
    std::unique_ptr<RecordList> list;
    std::unique_ptr<ResultList> handler;
};

TEST_F(SelectionsTest, Passes) {
    struct Case {
        std::string file, path;
        bool keep;
        std::vector<int64_t> expected;
    } cases[] = {
        {"", "/DATA/", false, {0, 4}}, // directly in the folder, any case; folder rows never
        {"", "/DATA/*", false, {0, 1, 4}}, {"", "/DATA", false, {}},
        {"*.TXT", "", false, {0, 1}},      {"*.txt", "/data/s*", false, {1}},
        {"nothing", "", false, {}}, // unticked: the old selection goes even without a match
        {"nothing", "", true, {2}},        {"a.txt", "", true, {1, 2}},
    };
    for (const auto& c : cases) {
        handler->ClearSelection();
        // No pass picks folder row 2 by itself, so finding it in a result shows that the old
        // selection was kept.
        handler->Select(2, true);
        Selections s(*handler);
        s.FileField = c.file;
        s.PathField = c.path;
        s.KeepSelection = c.keep;
        s.SelectClick();
        EXPECT_EQ(Selected(), c.expected) << c.file << "|" << c.path;
        EXPECT_EQ(ui.Selected, std::to_string(c.expected.size()));
    }
    Selections s(*handler);
    // Spaces alone are no criterion, and the path is not set either, so a message comes instead of
    // a pass.
    s.FileField = "  ";
    s.SelectClick();
    EXPECT_EQ(ui.Log.back(), "ErrorMsg(32)");
}

TEST_F(SelectionsTest, PrepareFromTheCurrentRow) {
    // The grid counts from 1: 3 means record 2, and 1 below means record 0.
    grid.Current = 3; // the folder row
    Selections s(*handler);
    s.Prepare();
    EXPECT_EQ(s.FileField, "");
    EXPECT_EQ(s.PathField, "/data/");
    grid.Current = 1;
    s.Prepare();
    EXPECT_EQ(s.FileField, "readme.txt");
    EXPECT_EQ(s.PathField, "/Data/");
}

TEST_F(SelectionsTest, StopsOnRequest) {
    list = ListOf(std::vector<FoundRecord>(3000, Rec(kRecFile, "f", "/d/")), 100);
    handler = std::make_unique<ResultList>(ListKind::Files, &grid, list.get());
    Selections s(*handler);
    s.FileField = "f";
    ui.OnPump = [&] {
        EXPECT_TRUE(s.Running());
        EXPECT_FALSE(s.Escape()); // Escape stops a running pass instead of closing
    };
    s.SelectClick();
    // All 3000 rows match, so only the stop asked for in the pump can leave 99 selected.
    EXPECT_EQ(handler->SelectedCount(), 99);
    EXPECT_FALSE(s.Running());
    EXPECT_TRUE(s.Escape());
}

} // namespace
} // namespace skr::rtest

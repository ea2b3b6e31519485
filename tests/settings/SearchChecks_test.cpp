/*
 * Pins down the messages given for incomplete or contradicting search criteria, and the wording of
 * size and date summaries. Each check test fills a page state, converts it to a criteria record
 * and compares the result with the expected message. A simple page gives an optional message
 * number; extended and duplicate-set pages give a text with one line per problem, empty when there
 * is none. Extended pages go through CheckExtended, which also builds the walk lists the check
 * needs. A record is a snapshot, so a changed page must be converted again before the next check.
 */
#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "settings/PageStates.h"
#include "settings/SearchChecks.h"
#include "settings/SizeDateWords.h"

#include <gtest/gtest.h>
#include <memory>

namespace skr {
namespace {

// The check of "Ext.Parameters" over a page model, with its walk lists built as a search does.
std::string CheckExtended(ExtendedPageState page, ListKind kind,
                          const OptionsRecord* options = nullptr) {
    // The page is turned into a record first, because the walk lists are built from it and the
    // check takes both. The simple criteria are only an empty partner for MakeWalkLists.
    auto rec = std::make_unique<ExtendedCriteria>(ExtendedPageToRecord(page));
    auto simple = std::make_unique<SimpleCriteria>(EmptySimpleCriteria());
    auto lists = std::make_unique<WalkListSet>();
    MakeWalkLists(false, *simple, *rec, true, *lists);
    // Without options a zeroed record takes their place, so no line about masks from the options
    // window can slip into a text that a test compares whole.
    auto none = std::make_unique<OptionsRecord>(ZeroRecord<OptionsRecord>());
    return CheckExtendedPage(*rec, *lists, kind, options ? *options : *none, page.MasksAreRegex);
}

TEST(SearchChecks, SimplePageNeedsACheckedFolderAndForTextATextToSearch) {
    SimplePageState p;
    // The values are the path, whether the row is checked for searching, and whether its
    // subfolders count. This row is listed but not checked, which must count as no folder at all.
    p.Folders = {{"/a/", false, true}};
    auto rec = std::make_unique<SimpleCriteria>(SimplePageToRecord(p));
    EXPECT_EQ(CheckSimplePage(*rec, ListKind::Files), Msg::NoFolderChosen);
    p.Folders[0].Search = true;
    // Checking the row changes the page alone; the record made earlier still holds the unchecked
    // folder.
    rec = std::make_unique<SimpleCriteria>(SimplePageToRecord(p));
    EXPECT_EQ(CheckSimplePage(*rec, ListKind::Files), std::nullopt);
    // The same record that passes for a file list fails for a text list, so the list kind decides
    // whether a text is required.
    EXPECT_EQ(CheckSimplePage(*rec, ListKind::Text), Msg::EnterSearchText);
    // In hex mode the hex codes count, not the decoded text.
    SetZ(rec->Text.Text, "abc");
    rec->Text.Hex = 1;
    EXPECT_EQ(CheckSimplePage(*rec, ListKind::Text), Msg::EnterSearchText);
    // These are the hex codes of "abc". Hex stays 1, so the filled HexText is what satisfies the
    // check here.
    SetZ(rec->Text.HexText, "616263");
    EXPECT_EQ(CheckSimplePage(*rec, ListKind::Text), std::nullopt);
}

TEST(SearchChecks, FolderContradictions) {
    // An active exclusion contradicts when it names the search folder itself, or a folder above it
    // with subfolders included. The trailing slash matters for the second case: "/data2/" begins
    // with "/data" but not with "/data/".
    struct Case {
        FolderRow search, excl;
        bool contradicts;
    } cases[] = {
        {{"/data/", true, true}, {"/data/", true, false}, true},    // the same folder
        {{"/data/a/", true, true}, {"/data/", true, true}, true},   // inside, with subfolders
        {{"/data/a/", true, true}, {"/data/", true, false}, false}, // inside, without them
        {{"/data/a/", true, true}, {"/data/", false, true}, false}, // exclusion not active
        {{"/data/", true, true}, {"/data/a/", true, true}, false},  // exclusion below search
        {{"/Data/", true, true}, {"/data/", true, true}, false},    // paths compare exactly
        {{"/data2/", true, true}, {"/data/", true, true}, false},   // a prefix is no parent
    };
    // Each pair gets a new page with the mask "*.*" and a file list, so a folder line is the only
    // one that can appear and the whole text can be compared.
    for (const auto& c : cases) {
        ExtendedPageState p;
        p.Masks = {"*.*"};
        p.Folders = {c.search};
        p.ExclFolders = {c.excl};
        std::string msg = CheckExtended(p, ListKind::Files);
        std::string expect = c.contradicts
                                 ? "Search folder " + c.search.Folder + " and excluded folder " +
                                       c.excl.Folder + " are contradicting.\n"
                                 : "";
        EXPECT_EQ(msg, expect) << c.search.Folder << " / " << c.excl.Folder;
    }
}

TEST(SearchChecks, MaskContradictions) {
    // The search mask is treated like a name and tested against the excluded pattern. "a.txt" fits
    // "*.txt", so nothing could be found; excluding "a.txt" from "*.txt" still leaves other files,
    // so that pair is allowed.
    struct Case {
        const char* search;
        const char* excl;
        bool contradicts;
    } cases[] = {
        {"*.TXT", "*.txt", true},  // equal but for case
        {"a.txt", "*.txt", true},  // the excluded pattern matches the search mask
        {"*.txt", "a.txt", false}, // not the other way round
        {"*", "*", false},         // "*" never contradicts
        {"*", "*.txt", false},     //
        {"*.doc", "*.txt", false}, //
    };
    for (const auto& c : cases) {
        ExtendedPageState p;
        p.Masks = {c.search};
        p.ExclMasks = {c.excl};
        p.Folders = {{"/data/", true, true}};
        std::string expect = c.contradicts
                                 ? std::string("Search file ") + c.search + " and excluded file " +
                                       c.excl + " are contradicting.\n"
                                 : "";
        EXPECT_EQ(CheckExtended(p, ListKind::Files), expect) << c.search << " / " << c.excl;
    }
}

// Masks as regular expressions: each must compile, and none is compared with the wildcard masks
// left out (a.txt as an expression names other files than the wildcard a.txt).
TEST(SearchChecks, MasksAsRegularExpressions) {
    ExtendedPageState p;
    p.Folders = {{"/data/", true, true}};
    p.MasksAreRegex = true;
    // The first mask compiles and the other two do not, so two lines are expected, in the order of
    // the masks. No line pairs a.txt with the excluded *.txt, although they would contradict as
    // wildcards.
    p.Masks = {"a.txt", "(?=x)", "[b"};
    p.ExclMasks = {"*.txt"};
    EXPECT_EQ(CheckExtended(p, ListKind::Files),
              "Invalid regular expression: invalid perl operator: (?= (look-ahead and "
              "look-behind are not supported)\n"
              "Invalid regular expression: missing ]: [b\n");
    p.Masks = {"a.txt"};
    EXPECT_EQ(CheckExtended(p, ListKind::Files), "");
    // Only the switch changes between these two calls, so it alone accounts for the contradiction
    // that appears now.
    p.MasksAreRegex = false;
    EXPECT_NE(CheckExtended(p, ListKind::Files), "");
}

TEST(SearchChecks, ProblemsAreCollectedOnePerLine) {
    // The page has several problems at once, to fix the order of the lines: folders, then the
    // page's own excluded masks, then those of the options, then the missing text.
    ExtendedPageState p;
    p.Masks = {"a.txt"};
    p.ExclMasks = {"*.txt"};
    p.Folders = {{"/data/", false, true}};
    auto options = std::make_unique<OptionsRecord>(ZeroRecord<OptionsRecord>());
    // "a.*" matches the search mask a.txt just as the page's "*.txt" does, but its line must name
    // the options window as the source.
    SetZ(options->TextExclMasks[0], "a.*");
    EXPECT_EQ(CheckExtended(p, ListKind::Text, options.get()),
              "Enter and select at least one drive/folder to be searched.\n"
              "Search file a.txt and excluded file *.txt are contradicting.\n"
              "Search file a.txt and excluded file a.* are contradicting (from "
              "Options-Window).\n"
              "Enter text to be searched.\n");
    // The options' masks count for text searches only, and skip masks that match "*.*".
    EXPECT_EQ(CheckExtended(p, ListKind::Files, options.get()),
              "Enter and select at least one drive/folder to be searched.\n"
              "Search file a.txt and excluded file *.txt are contradicting.\n");
    p.Masks = {"*.*"};
    p.ExclMasks.clear();
    p.Folders[0].Search = true;
    // One character is enough as search text. With "*.*" as the only mask, the "a.*" of the
    // options adds no line, so even a text search passes.
    p.Text.Text[0] = 'x';
    EXPECT_EQ(CheckExtended(p, ListKind::Text, options.get()), "");
}

TEST(SearchChecks, LongMessagesStopGrowing) {
    // 100 search folders inside one excluded folder: lines stop once the text passes 700.
    ExtendedPageState p;
    p.Masks = {"*.*"};
    // These rows give only a path, so the test relies on a new row being checked by default;
    // unchecked rows would yield no contradictions.
    for (int i = 0; i < 100; ++i) p.Folders.push_back({"/data/f" + std::to_string(100 + i) + "/"});
    p.ExclFolders = {{"/data/", true, true}};
    std::string msg = CheckExtended(p, ListKind::Files);
    // Each line has 72 characters here. Nine lines make 648, which is still below the limit, and
    // the tenth makes 720, where the folder lines stop. The limit is tested before a line is
    // added, so the text may pass it by part of a line but no line is cut.
    EXPECT_GT(msg.size(), 700u);
    EXPECT_LT(msg.size(), 800u);
    // Masks go on to 800.
    for (int i = 0; i < 100; ++i) p.Masks.push_back("m" + std::to_string(100 + i) + ".txt");
    p.ExclMasks = {"*.txt"};
    msg = CheckExtended(p, ListKind::Files);
    // A mask line such as the one for m100.txt has 64 characters. After the 720 of the folders the
    // first brings 784 and the second 848, which ends the growth below 900.
    EXPECT_GT(msg.size(), 800u);
    EXPECT_LT(msg.size(), 900u);
    // Shows that mask lines still get in after the folder lines have reached their own limit.
    EXPECT_NE(msg.find("m1"), std::string::npos);
}

TEST(SearchChecks, DuplicateSetPageState) {
    // Both folder lists are unchecked and each gets its own line. "*.JPG" hits a.jpg regardless of
    // case, while the "*" beside it gives no line.
    DuplicateSetPageState p;
    p.SourceFolders = {{"/src/", false, true}};
    p.SearchFolders = {{"/dst/", false, true}};
    p.SourceMasks = {"a.jpg", "*"};
    p.ExclMasks = {"*.JPG"};
    auto rec = std::make_unique<DuplicateSetCriteria>(DupSetPageToRecord(p));
    EXPECT_EQ(CheckDupSetPage(*rec), "Enter and select at least one source folder.\n"
                                     "Enter and select at least one search folder.\n"
                                     "Source file filter a.jpg and Exclude file *.JPG are "
                                     "contradicting.\n");
    p.SourceFolders[0].Search = p.SearchFolders[0].Search = true;
    p.SourceMasks = {"*"};
    rec = std::make_unique<DuplicateSetCriteria>(DupSetPageToRecord(p));
    EXPECT_EQ(CheckDupSetPage(*rec), "");
}

TEST(SizeDateWords, Summaries) {
    // A zeroed criterion means "ignored", with nothing on the second line.
    SizeCriterion s{};
    EXPECT_EQ(SizeSummaryLines(s), std::make_pair(std::string("ignored"), std::string()));
    s.Type = kCriterionSingle;
    s.Comparison = kSizeLarger;
    s.Value = 10;
    s.Unit = kUnitKB;
    EXPECT_EQ(SizeSummaryLines(s).first, "larger than 10 KB");
    // From here the two bounds and their units are used; the Value and Comparison set above stay
    // in the struct and must not show.
    s.Type = kCriterionRange;
    s.Lower = 1;
    s.LowerUnit = kUnitMB;
    s.Upper = 1024;
    s.UpperUnit = kUnitKB;
    // The numbers are padded to end in the same column. Each bound keeps its own unit: 1024 KB is
    // not turned into 1 MB although the two are equal.
    EXPECT_EQ(SizeSummaryLines(s),
              std::make_pair(std::string("between      1 MB"), std::string("and       1024 KB")));
    DateCriterion d{};
    EXPECT_EQ(DateSummaryLines(d).first, "ignored");
    d.Type = kCriterionSingle;
    d.Comparison = kDateBefore;
    d.Date = EncodeDate(2011, 3, 2);
    d.Time = EncodeTime(14, 30);
    EXPECT_EQ(DateSummaryLines(d).first, "before 02-Mar-11 14:30");
    d.Type = kCriterionRange;
    d.FirstDate = EncodeDate(2011, 3, 1);
    d.LastDate = EncodeDate(2011, 12, 31);
    // FirstTime is left at zero and prints as 00:00, so a range without a start time begins at
    // midnight.
    d.LastTime = EncodeTime(23, 59);
    EXPECT_EQ(DateSummaryLines(d), std::make_pair(std::string("between 01-Mar-11 00:00"),
                                                  std::string("and     31-Dec-11 23:59")));
}

} // namespace
} // namespace skr

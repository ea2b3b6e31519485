/*
 * Runs complete file searches over small folder trees made on disk, then checks the records found,
 * their order and what the user interface was told. Most tests build a criteria record and an
 * options record, change a few fields and hand both to one helper, which fills the shared options
 * and walk lists, runs the search and decodes the records. That order matters, because the search
 * receives the options and lists through shared objects and not as arguments. Tests that must
 * touch the search object before or after its run repeat the same steps themselves. Where messages
 * are checked, a fake interface is created before the search starts.
 */
#include "base/TextSlots.h"
#include "search/SearchOperation.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {

// A record decoded into ordinary strings and numbers, so that tests can still compare it once the
// search object local to Search is gone.
struct Found {
    int kind;
    std::string name, folder;
    int64_t size;
    bool truncated;
    uint32_t attrs;
};

// Runs a file search over the folders with the given page records and options.
std::vector<Found> Search(const ExtendedCriteria& ext, const OptionsRecord& opts,
                          bool simple = false, const SimpleCriteria* simplePar = nullptr,
                          ListKind kind = ListKind::Files, SearchCounters* counters = nullptr) {
    Options() = opts;
    // MakeWalkLists takes a reference and so needs an object even when no simple criteria were
    // given. FileSearch takes the pointer itself, which may stay null.
    static SimpleCriteria noSimple = EmptySimpleCriteria();
    MakeWalkLists(simple, simplePar ? *simplePar : noSimple, ext, true, WalkLists());
    FileSearch op(simple, &ext, simplePar);
    // Kind has to be set between construction and Go, since the constructor is not given it.
    op.Kind = kind;
    op.Go();
    std::vector<Found> out;
    // Copied before the early return below, so a caller gets the counters even when the search has
    // no record list.
    if (counters) *counters = op.Counters;
    if (!op.Records) return out;
    for (int64_t i = 0; i < op.Records->Count(); ++i) {
        FoundRecord r;
        // Copying the bytes into a local record avoids relying on the alignment of the pointer
        // that Get returns.
        std::memcpy(&r, op.Records->Get(i), sizeof r);
        out.push_back({r.Kind, GetShortString(r.Name, sizeof r.Name),
                       GetShortString(r.Folder, sizeof r.Folder), r.Size, r.Truncated != 0,
                       r.Attributes});
    }
    return out;
}

// Builds criteria with one mask and one slot per folder, each switched on and sharing the same
// subfolder setting. The folders must fit the record's fixed slots, as the loop does not check. An
// empty list leaves every folder slot as EmptyExtendedCriteria made it.
ExtendedCriteria Criteria(const std::vector<std::string>& folders, const std::string& mask = "*",
                          bool subdirs = true) {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], mask);
    for (size_t i = 0; i < folders.size(); ++i) {
        SetZ(x.Folders[i], folders[i]);
        x.FolderSearch[i] = 1;
        x.FolderSubdir[i] = subdirs;
    }
    return x;
}

// Returned by value, so a test can change its copy without affecting the others. Multi-threading
// is off, and the stop test relies on this when it reaches the running search through
// SingleThread.
OptionsRecord Opts() {
    OptionsRecord o = DefaultOptions("/nonexistent/program/");
    o.SearchArchives = 0;
    o.MultiThreaded = 0;
    return o;
}

// Joins the two parts without adding a separator, so the folder must end in a slash. A folder-name
// record has an empty name and therefore yields the folder path alone.
std::vector<std::string> Paths(const std::vector<Found>& f) {
    std::vector<std::string> r;
    for (const auto& x : f) r.push_back(x.folder + x.name);
    return r;
}

bool Has(const std::vector<Found>& f, const std::string& path) {
    auto p = Paths(f);
    return std::find(p.begin(), p.end(), path) != p.end();
}

} // namespace

TEST(Walker, FilesOfAFolderBeforeItsSubfoldersDepthFirst) {
    TempDir t;
    t.File("top.txt", "x");
    t.File("a/mid.txt", "x");
    t.File("a/b/deep.txt", "x");
    t.File("c/other.txt", "x");
    auto flat = Search(Criteria({t.Path()}, "*", false), Opts());
    EXPECT_EQ(Paths(flat), std::vector<std::string>{t.Path() + "top.txt"});

    auto all = Paths(Search(Criteria({t.Path()}), Opts()));
    ASSERT_EQ(all.size(), 4u);
    // Gives the index of a path below the temporary folder. A missing path gives the size of the
    // list, here 4.
    auto pos = [&](const std::string& p) {
        return std::find(all.begin(), all.end(), t.Path() + p) - all.begin();
    };
    EXPECT_EQ(pos("top.txt"), 0);
    // The order of the siblings a/ and c/ is left open: c/other.txt may stand at 1 or at 3, but
    // not between the two files below a/.
    EXPECT_LT(pos("a/mid.txt"), pos("a/b/deep.txt"));
    // pre-order: a/ and everything below it stand together
    EXPECT_EQ(std::abs(pos("a/mid.txt") - pos("a/b/deep.txt")), 1);
}

TEST(Walker, FolderNamesAsKindFiveRecords) {
    TempDir t;
    t.File("MyProject/x.c", "x");
    OptionsRecord o = Opts();
    o.SearchFolderNames = 1;
    // The lower-case mask has to match "MyProject", so this also checks that case is ignored. The
    // file x.c does not match and adds no record.
    auto f = Search(Criteria({t.Path()}, "*proj*"), o);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].kind, 5);
    EXPECT_EQ(f[0].name, "");
    EXPECT_EQ(f[0].folder, t.Path() + "MyProject/");
    EXPECT_EQ(f[0].attrs & kAttrFolder, kAttrFolder);
    o.SearchFolderNames = 0;
    EXPECT_TRUE(Search(Criteria({t.Path()}, "*proj*"), o).empty());
}

TEST(Walker, HiddenSystemAndEmptyFileOptions) {
    TempDir t;
    t.File(".hidden", "x");
    t.File("empty.txt", "");
    t.File("five.bin", "12345");
    symlink("five.bin", (t.Path() + "link").c_str());
    // Opening a FIFO for reading normally blocks until a writer appears, so a search that opened
    // it would hang here.
    mkfifo((t.Path() + "fifo").c_str(), 0600); // must never be opened
    OptionsRecord o = Opts();
    o.ExcludeHidden = 1;
    o.ExcludeSystem = 1;
    ExtendedCriteria x = Criteria({t.Path()});
    auto f = Search(x, o);
    EXPECT_FALSE(Has(f, t.Path() + ".hidden"));
    EXPECT_FALSE(Has(f, t.Path() + "empty.txt"));
    EXPECT_FALSE(Has(f, t.Path() + "link"));
    EXPECT_TRUE(Has(f, t.Path() + "five.bin"));

    x.AttrHidden = 1; // the hidden box brings hidden files back on the extended page
    f = Search(x, o);
    // The box narrows the result as well: five.bin, found a moment ago, is no longer there.
    EXPECT_EQ(Paths(f), std::vector<std::string>{t.Path() + ".hidden"});
    x.AttrHidden = 0;
    x.AttrSystem = 1;
    f = Search(x, o);
    ASSERT_EQ(f.size(), 1u); // a FIFO has length 0: passed over with the empty files
    // With empty files let through, the FIFO joins the link. The file empty.txt still stays out,
    // because the system box is ticked and it is no system entry.
    o.IgnoreZeroLength = 0;
    f = Search(x, o);
    // Switched back on for the size cases below, which show that a size criterion can let an empty
    // file through in spite of this option.
    o.IgnoreZeroLength = 1;
    ASSERT_EQ(f.size(), 2u); // the link and the FIFO, as system entries of their own
    EXPECT_TRUE(Has(f, t.Path() + "fifo"));
    EXPECT_EQ(f[0].attrs & kAttrSystem, kAttrSystem);

    // Never from the simple page.
    SimpleCriteria e = EmptySimpleCriteria();
    SetZ(e.Mask, "*");
    SetZ(e.Folders[0], t.Path());
    e.FolderSearch[0] = 1;
    // The extended criteria are empty here, so the folder and mask come from the simple ones.
    // ExcludeHidden is still on.
    f = Search(EmptyExtendedCriteria(), o, true, &e);
    EXPECT_FALSE(Has(f, t.Path() + ".hidden"));

    // Empty files: found with "equals 0" and "smaller than 1 KB", not with "smaller than 5".
    struct Case {
        int64_t v;
        SizeComparison cmp;
        SizeUnit unit;
        bool found;
    } cases[] = {{0, kSizeEquals, kUnitBytes, true},
                 {1, kSizeSmaller, kUnitKB, true},
                 {5, kSizeSmaller, kUnitBytes, false}};
    for (const auto& c : cases) {
        // Fresh criteria for each case, because x still has its system box ticked and would keep
        // empty.txt out whatever the size test says.
        ExtendedCriteria s = Criteria({t.Path()}, "empty.txt");
        s.Size.Type = kCriterionSingle;
        s.Size.Value = c.v;
        s.Size.Comparison = c.cmp;
        s.Size.Unit = c.unit;
        EXPECT_EQ(Search(s, o).size(), c.found ? 1u : 0u) << c.v;
    }
}

TEST(Walker, FourGigabyteFileIsNotEmpty) {
    TempDir t;
    std::string p = t.File("big.img");
    // The size is 2 to the power of 32, whose low 32 bits are all zero. Cut to 32 bits it would
    // read as 0, and the file would be passed over as empty.
    ASSERT_EQ(truncate(p.c_str(), 4294967296LL), 0); // sparse
    auto f = Search(Criteria({t.Path()}), Opts());
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].size, 4294967296LL);
}

TEST(Walker, ExcludedFolders) {
    TempDir t;
    t.File("keep.txt", "x");
    t.File("tmp/own.txt", "x");
    t.File("tmp/sub/inner.txt", "x");
    ExtendedCriteria x = Criteria({t.Path()});
    SetZ(x.ExclFolders[0], t.Path() + "tmp/");
    x.ExclSearch[0] = 1;
    x.ExclSubdir[0] = 0;
    auto f = Search(x, Opts());
    // The file tmp/sub/inner.txt is missing too, although ExclSubdir is 0: when the walk meets an
    // excluded folder on its way down, what lies below it is not reached.
    EXPECT_EQ(Paths(f), std::vector<std::string>{t.Path() + "keep.txt"});

    // The excluded folder as the search folder: its own files are passed over, its
    // subfolders walked.
    ExtendedCriteria y = Criteria({t.Path() + "tmp/"});
    std::memcpy(y.ExclFolders, x.ExclFolders, sizeof x.ExclFolders);
    y.ExclSearch[0] = 1;
    f = Search(y, Opts());
    EXPECT_EQ(Paths(f), std::vector<std::string>{t.Path() + "tmp/sub/inner.txt"});

    // With "Subdir." on, nothing below is walked at all.
    x.ExclSubdir[0] = 1;
    y.ExclSubdir[0] = 1;
    EXPECT_EQ(Search(x, Opts()).size(), 1u);
    EXPECT_TRUE(Search(y, Opts()).empty());

    // The options' excluded folders count only with their "Excl." flag.
    OptionsRecord o = Opts();
    SetZ(o.ExclFolders[3], t.Path() + "tmp/");
    o.ExclActive[3] = 0;
    o.ExclSubdir[3] = 1;
    // While the flag is off, all three files are found, even though ExclSubdir is set. Once it is
    // on, only keep.txt remains.
    EXPECT_EQ(Search(Criteria({t.Path()}), o).size(), 3u);
    o.ExclActive[3] = 1;
    EXPECT_EQ(Search(Criteria({t.Path()}), o).size(), 1u);
}

TEST(Walker, LinkLoopsUnreadableAndMissingFolders) {
    TempDir t;
    t.File("a/file.txt", "x");
    symlink("..", (t.Path() + "a/up").c_str());
    // Both links lead back to the top folder, one by a relative and one by an absolute path, so
    // following either would walk the same tree again.
    symlink(t.Path().c_str(), (t.Path() + "a/root").c_str());
    std::string locked = t.Folder("locked");
    t.File("locked/secret.txt", "x");
    // Done after secret.txt is written, since an ordinary user could no longer create a file in
    // the folder afterwards.
    chmod(locked.c_str(), 0);
    SearchCounters c;
    ExtendedCriteria x = Criteria({t.Path(), "/nonexistent-skr-test/"}, "*.txt");
    auto f = Search(x, Opts(), false, nullptr, ListKind::Files, &c);
    bool root = geteuid() == 0; // root reads the locked folder anyway
    EXPECT_EQ(f.size(), root ? 2u : 1u);
    // root, a, locked and the missing folder all count as walked
    EXPECT_EQ(c.Folders, 4u);
}

TEST(Walker, LongAndOddNames) {
    TempDir t;
    std::string n200(196, 'n');
    n200 += ".txt"; // exactly 200 bytes
    std::string n199(195, 'm');
    n199 += ".txt";
    // 195 letters and 4 for the extension make 199 bytes, the longest name here that is kept
    // whole. The 200-byte name is one over and loses its last byte.
    std::string n250(246, 'l');
    n250 += ".txt";
    t.File(n200, "x");
    t.File(n199, "x");
    t.File(n250, "x");
    // The bytes FF and FE never occur in UTF-8, so this name cannot be decoded as such.
    std::string bad = "bad\xFF\xFEname.txt";
    t.File(bad, "x");
    auto f = Search(Criteria({t.Path()}), Opts());
    ASSERT_EQ(f.size(), 4u);
    for (const auto& r : f) {
        if (r.name[0] == 'm') {
            EXPECT_FALSE(r.truncated);
        }
        // The different first letters tell the names apart, since the cut ones have lost their
        // endings.
        if (r.name[0] == 'n' || r.name[0] == 'l') {
            EXPECT_TRUE(r.truncated) << r.name.size();
        }
        EXPECT_LE(r.name.size(), 200u);
        // A cut name ends at a character, never at the field's closing zero.
        EXPECT_EQ(r.name.find('\0'), std::string::npos) << r.name.size();
        if (r.name[0] == 'n') {
            EXPECT_EQ(r.name, n200.substr(0, 199));
        }
        if (r.name[0] == 'l') {
            EXPECT_EQ(r.name, n250.substr(0, 199));
        }
    }
    EXPECT_TRUE(Has(f, t.Path() + bad)); // kept as its bytes

    // A folder path of 255 bytes or more marks its records.
    std::string deep = t.Path();
    while (deep.size() < 300) deep += std::string(40, 'd') + "/";
    t.Folder(deep.substr(t.Path().size()));
    t.File(deep.substr(t.Path().size()) + "x.txt", "x");
    f = Search(Criteria({t.Path()}, "x.txt"), Opts());
    ASSERT_EQ(f.size(), 1u);
    // The name x.txt fits easily, so the mark can come only from the folder path.
    EXPECT_TRUE(f[0].truncated);
    EXPECT_EQ(f[0].folder.find('\0'), std::string::npos);
    EXPECT_EQ(f[0].folder, deep.substr(0, 254));
}

TEST(Walker, TextSearchExclusionMasks) {
    TempDir t;
    t.File("setup.exe", "x");
    t.File("notes.txt", "x");
    // The test sets no masks of its own, so it is the default options that keep setup.exe out of a
    // text search. The file search below ignores them and finds both.
    auto f = Search(Criteria({t.Path()}), Opts(), false, nullptr, ListKind::Text);
    EXPECT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].name, "notes.txt");
    f = Search(Criteria({t.Path()}), Opts(), false, nullptr, ListKind::Files);
    EXPECT_EQ(f.size(), 2u);
}

TEST(Walker, NeverEntersPseudoFileSystems) {
    TempDir t;
    OptionsRecord o = Opts();
    // With the slots emptied, /proc/ cannot be kept out by the excluded folders, so the walker
    // itself has to refuse it.
    for (auto& s : o.ExclFolders) s[0] = 0; // no default exclusions
    ExtendedCriteria x = Criteria({"/proc/"}, "*", true);
    SearchCounters c;
    auto f = Search(x, o, false, nullptr, ListKind::Files, &c);
    EXPECT_TRUE(f.empty());
}

TEST(SearchOperation, OutcomesAndLabels) {
    TempDir t;
    t.File("a.txt", "hello");
    t.File("b.txt", "hi");
    skr::test::FakeUi ui;
    Search(Criteria({t.Path()}, "*.none"), Opts());
    EXPECT_EQ(ui.Info, "No files found.");
    EXPECT_EQ(ui.State, "No files found.");
    EXPECT_TRUE(ui.Has("MainWindowButton(1)"));
    EXPECT_FALSE(ui.Has("ShowFoundPage()"));
    EXPECT_TRUE(ui.WindowOpen);

    // A new fake interface for the second search, so that its checks do not read the messages of
    // the first.
    skr::test::FakeUi ui2;
    Search(Criteria({t.Path()}), Opts());
    EXPECT_TRUE(ui2.Has("ShowFoundPage()"));
    EXPECT_FALSE(ui2.WindowOpen);
    EXPECT_EQ(ui2.FoundLabel, "2");
    // The total of both files: 5 bytes for "hello" and 2 for "hi".
    EXPECT_EQ(ui2.SizeLabel, "7 bytes");

    skr::test::FakeUi ui3;
    Search(Criteria({t.Path()}, "*.none"), Opts(), false, nullptr, ListKind::Text);
    EXPECT_EQ(ui3.Info, "No text found.");
}

TEST(SearchOperation, EmptyFirstSlotWalksNothing) {
    skr::test::FakeUi ui;
    // No folder slot is filled, and the outcome is reported just like a search that matched
    // nothing.
    ExtendedCriteria x = Criteria({});
    EXPECT_TRUE(Search(x, Opts()).empty());
    EXPECT_EQ(ui.Info, "No files found.");
}

TEST(SearchOperation, StopEndsAtTheNextEntryAndKeepsWhatWasFound) {
    TempDir t;
    for (int i = 0; i < 300; ++i)
        t.File("d" + std::to_string(i % 30) + "/f" + std::to_string(i), "x");
    skr::test::FakeUi ui;
    Options() = Opts();
    ExtendedCriteria x = Criteria({t.Path()});
    MakeWalkLists(false, EmptySimpleCriteria(), x, true, WalkLists());
    // Built here and not through Search, because the callback below needs the object before Go
    // runs.
    FileSearch op(false, &x, nullptr);
    // The progress display pumps events; the "Stop" button acts from there.
    ui.OnPump = [&] {
        // SingleThread is tested because it may be null when events are pumped. The threshold of
        // 20 ensures that there is something to keep when the stop comes.
        if (op.Counters.Found >= 20 && op.SingleThread) {
            op.SingleThread->Stop();
            op.Stop();
        }
    };
    op.Go();
    ASSERT_TRUE(op.Records);
    // The exact count depends on when events are pumped, so only the limits are checked: at least
    // the 20 already found, and fewer than the 300 files on disk.
    EXPECT_GE(op.Records->Count(), 20);
    EXPECT_LT(op.Records->Count(), 300);
    EXPECT_TRUE(ui.Has("ShowFoundPage()"));
}

TEST(SearchOperation, UpdateItemNameOnlyForFiles) {
    TempDir t;
    t.File("x/a.txt", "1");
    OptionsRecord o = Opts();
    o.SearchFolderNames = 1;
    Options() = o;
    ExtendedCriteria x = Criteria({t.Path()});
    MakeWalkLists(false, EmptySimpleCriteria(), x, true, WalkLists());
    FileSearch op(false, &x, nullptr);
    op.Go();
    // One record for the file and one for the folder x/. The search folder itself gives none,
    // although the mask "*" would match it.
    ASSERT_EQ(op.Records->Count(), 2);
    for (int64_t i = 0; i < 2; ++i) {
        // The kind is read for each record, so the test does not depend on whether the folder or
        // the file comes first.
        int kind = op.ItemKind(i);
        op.UpdateItemName(i, "/new/", "b.txt");
        FoundRecord r;
        // Read again after the update, because the check is on the stored record. A folder record
        // must still hold its old path and not "/new/".
        std::memcpy(&r, op.Records->Get(i), sizeof r);
        if (kind == kRecFile)
            EXPECT_EQ(GetShortString(r.Name, sizeof r.Name), "b.txt");
        else
            EXPECT_EQ(GetShortString(r.Folder, sizeof r.Folder), t.Path() + "x/");
    }
}

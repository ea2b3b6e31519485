// The duplicate search on real trees: groups, order, numbering, the name rule, the safety
// rules for links and second paths, progress, stop and the faults mended in the comparison.
#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "duplicates/ContentComparer.h"
#include "duplicates/DuplicateComparison.h"
#include "duplicates/DuplicateSearch.h"
#include "results/ResultList.h"
#include "settings/MainSettings.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace skr;
using skr::test::TempDir;

namespace {

struct DupUi : skr::test::FakeUi, IDupStatsView {
    std::string DupFilesLabel, DupGroupsLabel, DupSizeLabel;
    std::vector<bool> FileBar;
    void SetDupFilesLabel(const std::string& t) override { DupFilesLabel = t; }
    void SetDupGroupsLabel(const std::string& t) override { DupGroupsLabel = t; }
    void SetDupSizeLabel(const std::string& t) override { DupSizeLabel = t; }
    void SetFileProgressVisible(bool on) override { FileBar.push_back(on); }
};

struct Mode {
    bool content = true, name = false, ignoreExt = false;
};

// Settings of one test, put back afterwards.
struct SettingsScope {
    MainSettings s;
    SettingsScope() { SetSettings(s); }
    // With or without the comparison store, which takes runs of at least `minItems` files.
    SettingsScope(bool store, int minItems) {
        s.useOptCompare = store;
        s.minItemsGrp = minItems;
        SetSettings(s);
    }
    ~SettingsScope() { SetSettings(MainSettings()); }
    void Apply() { SetSettings(s); }
};

ExtendedCriteria Criteria(const std::vector<std::string>& folders, Mode m) {
    ExtendedCriteria x = EmptyExtendedCriteria();
    SetZ(x.Masks[0], "*");
    for (size_t i = 0; i < folders.size(); ++i) {
        SetZ(x.Folders[i], folders[i]);
        x.FolderSearch[i] = 1;
        x.FolderSubdir[i] = 1;
    }
    x.SameContent = m.content;
    x.SameFilename = m.name;
    x.IgnoreExtension = m.ignoreExt;
    return x;
}

void PrepareOptions(const ExtendedCriteria& x, bool threads) {
    Options() = DefaultOptions("/nonexistent/");
    Options().SearchArchives = 0;
    Options().MultiThreaded = threads;
    Options().IgnoreZeroLength = 0;
    Options().ExcludeHidden = 0;
    Options().ExcludeSystem = 0; // links and special files are found, and must not be compared
    MakeWalkLists(false, EmptySimpleCriteria(), x, false, WalkLists());
}

// "group path" lines of the duplicate list, in list order.
std::vector<std::string> Groups(DuplicateSearch& op) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < op.DupList->Count(); ++i) {
        FoundRecord r = test::RecordAt(*op.DupList, i);
        out.push_back(std::to_string(r.Group) + " " + test::RecordPath(r));
    }
    return out;
}

std::unique_ptr<DuplicateSearch> RunSame(const ExtendedCriteria& x, bool threads = false) {
    PrepareOptions(x, threads);
    auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
    op->Go();
    op->WaitForRun();
    return op;
}

std::string Bytes(size_t n, char fill, size_t flipAt = std::string::npos) {
    std::string s(n, fill);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(fill + (i * 7) % 13);
    if (flipAt != std::string::npos) s[flipAt] ^= 0x5A;
    return s;
}

} // namespace

// Three identical files form one group in list order; groups are numbered by size, the largest
// first; a file that differs only in its last or its first byte joins none. The same with and
// without the comparison store.
TEST(DuplicateSearch, GroupsInOrderWithAndWithoutStore) {
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "files");
        SettingsScope settings(store, 5);
        DupUi ui;
        TempDir t;
        std::string big = Bytes(9000, 'a'), small = Bytes(5000, 'k');
        t.File("c.txt", big);
        t.File("a.txt", big);
        t.File("sub/b.txt", big);
        t.File("last.txt", Bytes(9000, 'a', 8999));
        t.File("first.txt", Bytes(9000, 'a', 0));
        t.File("s1.bin", small);
        t.File("s2.bin", small);
        t.File("lone.bin", Bytes(7000, 'z'));
        // Two groups in one run of one size, their members interleaved in list order.
        std::string k = Bytes(6000, 'K'), l = Bytes(6000, 'L');
        for (auto [name, content] : {std::pair{"k1", k},
                                     {"k2", l},
                                     {"k3", k},
                                     {"k4", l},
                                     {"k5", Bytes(6000, 'M')},
                                     {"k6", k}})
            t.File(name, content);
        ExtendedCriteria x = Criteria({t.Path()}, Mode{});
        auto op = RunSame(x);
        std::string p = t.Path();
        EXPECT_EQ(Groups(*op),
                  (std::vector<std::string>{"1 " + p + "a.txt", "1 " + p + "sub/b.txt",
                                            "1 " + p + "c.txt", "2 " + p + "k1", "2 " + p + "k3",
                                            "2 " + p + "k6", "3 " + p + "k2", "3 " + p + "k4",
                                            "4 " + p + "s1.bin", "4 " + p + "s2.bin"}));
        EXPECT_EQ(op->DupFiles, 6);
        EXPECT_EQ(op->DupGroups, 4);
        EXPECT_EQ(op->DupSize, 2 * 9000 + 3 * 6000 + 5000);
        EXPECT_EQ(op->Shown, op->DupList.get());
        EXPECT_EQ(op->Handed.Records, op->DupList.get());
        EXPECT_EQ(op->Kind, ListKind::Duplicates);
        EXPECT_EQ(ui.DupFilesLabel, "6");
        EXPECT_EQ(ui.DupGroupsLabel, "4");
        EXPECT_EQ(ui.DupSizeLabel, "40.0 KB");
        EXPECT_EQ(ui.FoundLabel, "14");
        EXPECT_TRUE(ui.Has("ShowFoundPage()"));
        // The group numbers are also in the found list.
        int grouped = 0;
        for (int64_t i = 0; i < op->Records->Count(); ++i) {
            FoundRecord r;
            std::memcpy(&r, op->Records->Get(i), sizeof r);
            if (r.Group > 0) ++grouped;
        }
        EXPECT_EQ(grouped, 10);
    }
}

// Thousands of runs: their keys are read in several batches, one batch while the runs of the
// one before are compared, and a run through the store in their midst waits for the batches
// before it. The groups come out numbered by size as with a single batch.
TEST(DuplicateSearch, RunsOverSeveralBatchesKeepTheirOrder) {
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "files");
        SettingsScope settings(store, 6);
        DupUi ui;
        TempDir t;
        constexpr int kSizes = 3000, kStoreSize = 1500;
        std::vector<std::string> want;
        for (int size = kSizes; size >= 1; --size) {
            const std::string name = "f" + std::to_string(size);
            std::string same = Bytes(static_cast<size_t>(size), 'a');
            std::string copies = size == kStoreSize ? "abcdefg" : "ab";
            for (char c : copies) {
                t.File(name + c, same);
                want.push_back(std::to_string(kSizes - size + 1) + " " + t.Path() + name + c);
            }
            // One more file of the size, unlike the others in its last byte.
            t.File(name + "z",
                   Bytes(static_cast<size_t>(size), 'a', static_cast<size_t>(size - 1)));
        }
        ExtendedCriteria x = Criteria({t.Path()}, Mode{});
        auto op = RunSame(x);
        EXPECT_EQ(Groups(*op), want);
        EXPECT_EQ(op->DupGroups, kSizes);
    }
}

// The signature is the last 20 bytes of the first chunk; files whose signatures are known and
// differ are not opened.
TEST(DuplicateSearch, SignaturesOfTheFirstChunk) {
    SettingsScope settings;
    settings.s.useOptCompare = false;
    settings.Apply();
    DupUi ui;
    TempDir t;
    std::string a = Bytes(300, 'a');
    t.File("a1", a);
    t.File("a2", a);
    t.File("tiny1", "xy");
    t.File("tiny2", "xz");
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    auto op = RunSame(x);
    for (int64_t i = 0; i < op->Records->Count(); ++i) {
        FoundRecord r;
        std::memcpy(&r, op->Records->Get(i), sizeof r);
        std::string name = GetShortString(r.Name, sizeof r.Name);
        EXPECT_EQ(r.SignatureFlag, 1) << name;
        std::string sig(reinterpret_cast<char*>(r.Signature), 20);
        if (name[0] == 'a') {
            EXPECT_EQ(sig, a.substr(280)) << name;
        }
        if (name == "tiny2") {
            EXPECT_EQ(sig, std::string("xz") + std::string(18, '\0'));
        }
    }
    // tiny1 and tiny2 differ in their signatures: only a1 and a2 were read pairwise.
    EXPECT_EQ(op->Worker->Reads, 1);

    CompareBuffers buffers;
    ASSERT_TRUE(buffers.Alloc(1 << 20, [](int64_t s) { return new uint8_t[s]; }));
    struct Probe : ContentComparer {
        using ContentComparer::ContentComparer;
        void Join(RunMember&, RunMember&, int64_t) override {}
    } probe(buffers, false, false);
    RunMember r, c;
    r.ReadPath = c.ReadPath = "/nonexistent/file";
    r.Sig[0] = 1;
    EXPECT_FALSE(probe.SameFileContent(r, c));
    EXPECT_EQ(probe.Reads, 0);
}

// Zero-length files never group by content; by name they group like other files.
TEST(DuplicateSearch, ZeroLengthFiles) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    t.File("e1/empty.txt");
    t.File("e2/empty.txt");
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    auto op = RunSame(x);
    EXPECT_EQ(op->DupList->Count(), 0);
    EXPECT_EQ(ui.Info, "No duplicate files founds.");
    EXPECT_TRUE(ui.Has("MainWindowButton(1)"));
    ExtendedCriteria n = Criteria({t.Path()}, Mode{false, true, false});
    auto byName = RunSame(n);
    EXPECT_EQ(byName->DupList->Count(), 2);
}

// The name rule: without regard to case, with or without the extension; every file of one
// comparison name in one group even where names sort between them; folders never join.
TEST(DuplicateSearch, NameComparison) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    t.File("x/Report.DOC", "1");
    t.File("y/report.final.doc", "22");
    t.File("z/report.TXT", "333");
    t.File("x/a.b.txt", "1");
    t.File("y/A.B.doc", "1");
    t.File("x/.profile", "p");
    t.File("y/.bashrc", "b");
    t.Folder("report");
    struct Case {
        bool ignoreExt;
        std::vector<std::string> want;
    } cases[] = {
        {false, {}},
        {true,
         {"1 y/.bashrc", "1 x/.profile", "2 y/A.B.doc", "2 x/a.b.txt", "3 x/Report.DOC",
          "3 z/report.TXT"}},
    };
    for (const auto& c : cases) {
        ExtendedCriteria x = Criteria({t.Path()}, Mode{false, true, c.ignoreExt});
        PrepareOptions(x, false);
        Options().SearchFolderNames = 1;
        auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
        op->Go();
        std::vector<std::string> got;
        for (auto& g : Groups(*op)) got.push_back(g.erase(g.find(' ') + 1, t.Path().size()));
        EXPECT_EQ(got, c.want) << c.ignoreExt;
    }
}

// Same content and same name: identical contents under other names form no group.
TEST(DuplicateSearch, ContentAndName) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    std::string s = Bytes(2000, 'q');
    t.File("a/data.bin", s);
    t.File("b/DATA.bin", s);
    t.File("c/other.bin", s);
    ExtendedCriteria x = Criteria({t.Path()}, Mode{true, true, false});
    auto op = RunSame(x);
    EXPECT_EQ(Groups(*op), (std::vector<std::string>{"1 " + t.Path() + "b/DATA.bin",
                                                     "1 " + t.Path() + "a/data.bin"}));
}

// Links are never read through, special files never opened, and two paths of one file are
// never two copies: a group holds each file once and never consists of one file.
TEST(DuplicateSearch, LinksAndSecondPathsOfOneFile) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    std::string s = Bytes(4000, 'h');
    std::string orig = t.File("a/orig.dat", s);
    t.Folder("b");
    ASSERT_EQ(link(orig.c_str(), (t.Path() + "b/hard.dat").c_str()), 0);
    ASSERT_EQ(symlink(orig.c_str(), (t.Path() + "b/soft.dat").c_str()), 0);
    ASSERT_EQ(mkfifo((t.Path() + "b/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((t.Path() + "b/fifo2").c_str(), 0600), 0);
    // One file twice through overlapping folders, one inode under two names: no group.
    ExtendedCriteria x = Criteria({t.Path(), t.Path() + "a/"}, Mode{});
    auto op = RunSame(x);
    EXPECT_EQ(op->Records->Count(), 6);
    EXPECT_EQ(op->DupList->Count(), 0);
    // A real copy: one group of two distinct files (in name order), the second path of the
    // hard-linked file (orig.dat after hard.dat) left out.
    t.File("c/copy.dat", s);
    auto op2 = RunSame(x);
    EXPECT_EQ(Groups(*op2), (std::vector<std::string>{"1 " + t.Path() + "c/copy.dat",
                                                      "1 " + t.Path() + "b/hard.dat"}));
    // By name the same holds: the file found twice is no duplicate of itself.
    ExtendedCriteria n = Criteria({t.Path(), t.Path() + "a/"}, Mode{false, true, false});
    auto byName = RunSame(n);
    EXPECT_EQ(byName->DupList->Count(), 0);
}

// A file that shrinks after it was opened for the comparison delivers a short chunk: that pair
// is unequal and the comparison goes on to a result.
TEST(DuplicateSearch, ShortReadIsNoMatchAndTheStageGoesOn) {
    SettingsScope settings;
    settings.s.useOptCompare = false;
    settings.Apply();
    DupUi ui;
    TempDir t;
    std::string s = Bytes(100000, 'r');
    t.File("x1", s);
    std::string x2 = t.File("x2", s);
    t.File("x3", s);
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    PrepareOptions(x, false);
    auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
    bool cut = false;
    ui.OnPump = [&] {
        if (!cut && op->Worker && op->Worker->Reads >= 1) {
            cut = true;
            ASSERT_EQ(truncate(x2.c_str(), 50000), 0);
        }
    };
    op->Go();
    EXPECT_TRUE(cut);
    EXPECT_EQ(Groups(*op),
              (std::vector<std::string>{"1 " + t.Path() + "x1", "1 " + t.Path() + "x3"}));
    EXPECT_EQ(op->DupFiles, 1);
}

// Large files are compared in stretches on several threads: a difference anywhere, also in the
// last byte or in a stretch that a helper takes, keeps a file out of the group, and so does a
// file that shrinks during the comparison.
TEST(DuplicateSearch, LargeFilesComparedInStretches) {
    SettingsScope settings;
    const int64_t size = 40 << 20;
    for (bool shrink : {false, true}) {
        SCOPED_TRACE(shrink ? "shrink" : "plain");
        DupUi ui;
        TempDir t;
        auto make = [&](const char* name, int64_t at) {
            std::string f = t.File(name);
            EXPECT_EQ(truncate(f.c_str(), size), 0); // sparse: zero bytes
            int fd = open(f.c_str(), O_WRONLY);
            for (int64_t off : {int64_t(30) << 20, at}) {
                if (off >= 0) {
                    EXPECT_EQ(pwrite(fd, off == at ? "y" : "x", 1, off), 1);
                }
            }
            close(fd);
            return f;
        };
        make("a", -1);
        std::string b = make("b", -1);
        make("c", -1);
        make("d", size - 1);
        make("e", (int64_t(21) << 20) + 5);
        ExtendedCriteria x = Criteria({t.Path()}, Mode{});
        PrepareOptions(x, false);
        auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
        bool cut = false;
        if (shrink)
            ui.OnPump = [&] {
                if (!cut && op->Worker && op->Worker->Reads >= 1) {
                    cut = true;
                    ASSERT_EQ(truncate(b.c_str(), size / 2), 0);
                }
            };
        op->Go();
        EXPECT_EQ(cut, shrink);
        std::string p = t.Path();
        std::vector<std::string> want{"1 " + p + "a", "1 " + p + "b", "1 " + p + "c"};
        if (shrink) want.erase(want.begin() + 1);
        EXPECT_EQ(Groups(*op), want);
        EXPECT_EQ(op->DupSize, (shrink ? 1 : 2) * size);
    }
}

// Only files above 52,428,800 bytes show the per-file progress bar.
TEST(DuplicateSearch, FileProgressBarAboveFiftyMegabytes) {
    SettingsScope settings;
    for (int64_t size : {52428800LL, 52428801LL}) {
        DupUi ui;
        TempDir t;
        for (const char* n : {"p", "q"}) {
            std::string f = t.File(n);
            ASSERT_EQ(truncate(f.c_str(), size), 0); // sparse: zero bytes
        }
        ExtendedCriteria x = Criteria({t.Path()}, Mode{});
        auto op = RunSame(x);
        EXPECT_EQ(op->DupFiles, 1);
        bool shown = std::find(ui.FileBar.begin(), ui.FileBar.end(), true) != ui.FileBar.end();
        EXPECT_EQ(shown, size > 52428800) << size;
    }
}

// A stop during the walk: no comparison, "No duplicate files founds."; fewer than two files: no
// sort.
TEST(DuplicateSearch, StopDuringTheWalkAndTooFewFiles) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    for (int i = 0; i < 200; ++i)
        t.File("d" + std::to_string(i % 10) + "/f" + std::to_string(i), "same");
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    PrepareOptions(x, false);
    auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
    ui.OnPump = [&] { op->StopCompare(); };
    op->Go();
    ui.OnPump = nullptr;
    EXPECT_EQ(op->Worker, nullptr);
    EXPECT_EQ(op->DupList->Count(), 0);
    EXPECT_EQ(ui.Info, "No duplicate files founds.");
    EXPECT_FALSE(ui.Has("ShowState(Sorting found files...)"));

    DupUi ui2;
    TempDir one;
    one.File("only", "x");
    ExtendedCriteria y = Criteria({one.Path()}, Mode{});
    auto op2 = RunSame(y);
    EXPECT_EQ(ui2.Info, "No duplicate files founds.");
    EXPECT_FALSE(ui2.Has("ShowState(Sorting found files...)"));
}

// A stop during the comparison ends it at once, and the groups found so far are shown.
TEST(DuplicateSearch, StopDuringTheComparisonShowsWhatWasFound) {
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "files");
        SettingsScope settings(store, 5);
        DupUi ui;
        TempDir t;
        for (int i = 0; i < 6; ++i) t.File("big" + std::to_string(i), Bytes(9000, 'b'));
        for (int i = 0; i < 6; ++i) t.File("small" + std::to_string(i), Bytes(5000, 's'));
        ExtendedCriteria x = Criteria({t.Path()}, Mode{});
        PrepareOptions(x, false);
        auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
        ui.OnPump = [&] {
            if (op->Worker && op->Worker->DupFiles > 0) op->StopCompare();
        };
        op->Go();
        ui.OnPump = nullptr;
        // The first group, as far as it was formed (the store compares pair by pair, so the
        // stop may come in the middle of it); nothing of the second.
        std::vector<std::string> got = Groups(*op), want;
        ASSERT_GE(got.size(), 2u);
        for (size_t i = 0; i < got.size(); ++i)
            want.push_back("1 " + t.Path() + "big" + std::to_string(i));
        EXPECT_EQ(got, want);
        EXPECT_EQ(op->DupFiles, static_cast<int64_t>(got.size()) - 1);
        EXPECT_TRUE(ui.Has("ShowFoundPage()"));
        EXPECT_EQ(ui.DupGroupsLabel, "1");
    }
}

// Many different files of one size that share their first 4 KiB and their last bytes: each is
// read about once, not once per pair. The same result with the multi-threaded walk.
TEST(DuplicateSearch, ManyDifferentFilesOfOneSizeCostNoPairwiseComparison) {
    SettingsScope settings;
    settings.s.useOptCompare = false;
    settings.Apply();
    DupUi ui;
    TempDir t;
    const int n = 1500;
    std::string base = Bytes(6000, 'm');
    for (int i = 0; i < n; ++i) {
        std::string s = base;
        std::memcpy(&s[5000], &i, sizeof i);
        t.File("m" + std::to_string(i / 100) + "/f" + std::to_string(i), s);
    }
    std::string dup = base;
    int k = 7;
    std::memcpy(&dup[5000], &k, sizeof k);
    t.File("copy/of7", dup);
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    auto op = RunSame(x, true);
    EXPECT_EQ(op->DupGroups, 1);
    EXPECT_EQ(op->DupFiles, 1);
    EXPECT_LT(op->Worker->Comparisons, 4 * n);
    // Pairwise that would be about n * n / 2 pairs of files opened.
    EXPECT_LT(op->Worker->Reads, 2 * n);
}

// The buffers: 10 percent of the free memory within 100 KiB and 200 MiB, two halvings, then
// NoCompareBuffers and no run.
TEST(DuplicateSearch, AllocBuffers) {
    DupUi ui;
    std::vector<int64_t> asked;
    CompareBuffers b;
    EXPECT_FALSE(b.Alloc(4000000000LL, [&](int64_t s) -> uint8_t* {
        asked.push_back(s);
        return nullptr;
    }));
    EXPECT_EQ(asked, (std::vector<int64_t>{209715200, 104857600, 52428800}));
    EXPECT_TRUE(ui.Has("ErrorMsg(19)"));
    asked.clear();
    EXPECT_TRUE(b.Alloc(0, [&](int64_t s) {
        asked.push_back(s);
        return new uint8_t[s];
    }));
    EXPECT_EQ(asked, (std::vector<int64_t>{102400}));
    EXPECT_EQ(b.HalfSize, 51200);
    EXPECT_EQ(b.Buffer2, b.Buffer.get() + 51200);
}

// Files inside archives take part like other files: the entry is extracted and compared, with
// and without the store; the extraction folder is gone afterwards.
TEST(DuplicateSearch, EntriesInsideArchives) {
    if (!skr::test::HaveTool("zip")) GTEST_SKIP() << "zip missing";
    for (bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "files");
        SettingsScope settings(store, 2);
        DupUi ui;
        TempDir t;
        // A work folder of its own: other test processes extract into the shared one.
        std::string oldWork = WorkFolder();
        SetWorkFolder(t.Folder("work"));
        std::string s = Bytes(3000, 'z');
        t.File("src/inner/page.html", s);
        t.File("src/other.html", Bytes(3000, 'y'));
        t.Folder("data");
        ASSERT_EQ(
            skr::test::Run("cd " + t.Path() + "src && zip -q -r ../data/pack.zip inner other.html"),
            0);
        std::filesystem::remove_all(t.Path() + "src");
        t.File("data/copy.html", s);
        ExtendedCriteria x = Criteria({t.Path() + "data/"}, Mode{});
        PrepareOptions(x, false);
        Options().SearchArchives = 1;
        auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
        op->Go();
        ASSERT_EQ(op->DupList->Count(), 2);
        FoundRecord a, b;
        std::memcpy(&a, op->DupList->Get(0), sizeof a);
        std::memcpy(&b, op->DupList->Get(1), sizeof b);
        EXPECT_EQ(GetShortString(a.Name, sizeof a.Name), "copy.html");
        EXPECT_EQ(b.Kind, kRecArchived);
        EXPECT_EQ(GetShortString(b.Entry.Name, sizeof b.Entry.Name), "inner/page.html");
        EXPECT_FALSE(std::filesystem::exists(WorkFolder() + "arch/"));
        SetWorkFolder(oldWork);
    }
}

// A sort that fails shows SortBySizeFailed and ends like a search without duplicates.
TEST(DuplicateSearch, SortFailureEndsTheSearch) {
    SettingsScope settings;
    DupUi ui;
    TempDir t;
    for (int i = 0; i < 20; ++i)
        t.File("d" + std::to_string(i % 4) + "/f" + std::to_string(i), "same");
    ExtendedCriteria x = Criteria({t.Path()}, Mode{});
    PrepareOptions(x, false);
    std::string work = WorkFolder();
    auto op = std::make_unique<DuplicateSearch>(false, &x, nullptr);
    // Once the walk runs, the sorter can no longer make its output file (a work folder whose
    // parent is gone is not made again).
    ui.OnPump = [&] {
        if (op->SingleThread) SetWorkFolder(t.Path() + "gone/deeper/");
    };
    op->Go();
    ui.OnPump = nullptr;
    SetWorkFolder(work);
    EXPECT_TRUE(ui.Has("ErrorMsg(48)"));
    EXPECT_EQ(op->DupList->Count(), 0);
    EXPECT_EQ(ui.Info, "No duplicate files founds.");
    EXPECT_TRUE(ui.Has("MainWindowButton(1)"));
}

// The text search as an operation: the records of the found list, the outcomes on the
// progress window and main window, what the walk passes to it (exclusion masks, archives,
// documents, special files), stop, and files of 2 GiB and more.
#include "textsearch/TextSearch.h"

#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "search/SearchWorker.h"
#include "settings/SearchContext.h"
#include "tests/support/FakeUi.h"
#include "tests/support/TestSupport.h"
#include "textsearch/DocumentFilters.h"
#include "textsearch/TextOptions.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {
namespace {

struct TextUi : test::FakeUi {
    std::string SearchText, FoundTextLabel, FileCaption;
    uint64_t FoundText = 0;
    bool FileProgress = false;
    int FilePercent = 0;
    std::vector<std::string> FoundFiles;
    void ShowSearchText(const std::string& t) override { SearchText = t; }
    void ShowFoundText(uint64_t n) override { FoundText = n; }
    void SetFoundTextLabel(const std::string& t) override { FoundTextLabel = t; }
    void ShowCompareSize(Msg caption, int64_t size) override {
        FileCaption = FileSizeCaption(MessageText(caption), size);
    }
    void SetFileProgressVisible(bool on) override { FileProgress = on; }
    void ShowFileProgress(int position) override { FilePercent = position; }
    void AddFoundFile(const std::string& name, const std::string& folder, const std::string& entry,
                      bool inArchive, int64_t) override {
        FoundFiles.push_back(folder + name + (inArchive ? ":" + entry : ""));
    }
};

// A file of the found list with the records that follow it.
struct Group {
    int kind;
    std::string entry;
    std::vector<std::string> lines; // "text" or "text|colour" when colours are asked for
};

class TextSearchTest : public testing::Test {
protected:
    void SetUp() override {
        Options() = DefaultOptions("/nonexistent/program/");
        SetWorkFolder(t.Folder("work"));
        root = t.Folder("tree");
    }
    void TearDown() override { SetWorkFolder(DefaultWorkFolder()); }

    // `sizeCriterion`: only files larger than 0 bytes (the walk then reads every file's status
    // itself; no file with a hit is empty).
    std::unique_ptr<TextSearch> Run(const TextOptionsInput& in, size_t block = 0, int helpers = -1,
                                    bool sizeCriterion = false) {
        ext = EmptyExtendedCriteria();
        if (sizeCriterion) {
            ext.Size.Type = kCriterionSingle;
            ext.Size.Comparison = kSizeLarger;
        }
        SetZ(ext.Masks[0], "*");
        SetZ(ext.Folders[0], root);
        ext.FolderSearch[0] = 1;
        ext.FolderSubdir[0] = 1;
        EXPECT_TRUE(CheckTextOptions(in).Ok());
        ext.Text = FillTextSearchParams(in);
        SimpleCriteria simple = EmptySimpleCriteria();
        MakeWalkLists(false, simple, ext, true, WalkLists());
        auto op = std::make_unique<TextSearch>(false, &ext, nullptr);
        if (block) op->SetBlockSize(block);
        if (helpers >= 0) op->SetHelperThreads(helpers);
        current = op.get();
        hits = op->Go();
        return op;
    }
    // The found list by file (path below the tree), checking that each file's records follow it.
    std::map<std::string, Group> Groups(TextSearch& op, bool colours = false) {
        std::map<std::string, Group> g;
        std::string file;
        for (int64_t i = 0; op.Records && i < op.Records->Count(); ++i) {
            TextFoundRecord r;
            std::memcpy(&r, op.Records->Get(i), sizeof r);
            std::string path =
                GetShortString(r.File.Folder, sizeof r.File.Folder).substr(root.size()) +
                GetShortString(r.File.Name, sizeof r.File.Name);
            std::string entry = GetShortString(r.File.Entry.Name, sizeof r.File.Entry.Name);
            if (r.File.Kind == kRecTextLine) {
                EXPECT_EQ(path + entry, file) << "a line record after another file's record";
                std::string line = GetShortString(r.Line, sizeof r.Line);
                if (colours) line.append("|").append(std::to_string(r.File.LineColour));
                g[file].lines.push_back(line);
            } else {
                file = path + entry;
                EXPECT_EQ(g.count(file), 0u) << "file recorded twice: " << file;
                g[file] = {r.File.Kind, entry, {}};
            }
        }
        return g;
    }
    std::string Path(const std::string& rel) { return root + rel; }
    // Files left in the work folder, but for the found list's own spill file.
    std::string LeftInWorkFolder(TextSearch& op) {
        std::string left;
        test::Run("find " + test::ShellQuote(WorkFolder()) + " -type f ! -path " +
                      test::ShellQuote(op.Records ? op.Records->FileName() : "-"),
                  &left);
        return left;
    }

    test::TempDir t;
    TextUi ui;
    std::string root;
    ExtendedCriteria ext;
    TextSearch* current = nullptr;
    uint64_t hits = 0;
};

TextOptionsInput Text(const std::string& text) {
    TextOptionsInput in;
    in.Text = text;
    return in;
}

TEST_F(TextSearchTest, FoundListHoldsFilesAndTheirLinesWithColours) {
    t.File("tree/a.txt", "one\ncat here\nthree\n");
    t.File("tree/sub/b.txt", "no match\n");
    t.File("tree/sub/c.txt", "cat\nCAT cat\n");
    TextOptionsInput in = Text("cat");
    in.LineNumbers = in.ShowLine = true;
    in.LinesAfter = true;
    in.AfterCount = 1;
    auto op = Run(in);
    EXPECT_EQ(hits, 4u);
    EXPECT_EQ(op->FoundCount(), 4u);
    auto g = Groups(*op, true);
    const std::string red = "|255", blue = "|16711680";
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g["a.txt"].kind, kRecFile);
    EXPECT_EQ(g["a.txt"].lines, (std::vector<std::string>{"2:cat here" + red, "3:three" + blue}));
    EXPECT_EQ(g["sub/c.txt"].lines, (std::vector<std::string>{"1:cat" + red, "2:CAT cat" + red}));
    // Files with hits and their size; hits on the found-text label.
    EXPECT_EQ(op->Counters.Found, 2u);
    EXPECT_EQ(op->Counters.FoundSize, 19u + 12u);
    EXPECT_EQ(ui.FoundLabel, "2");
    EXPECT_EQ(ui.FoundTextLabel, "4");
    EXPECT_EQ(ui.SearchText, "cat");
    EXPECT_TRUE(ui.Has("ShowFoundPage()"));
    EXPECT_TRUE(ui.Has("Open(3)"));
    EXPECT_EQ(ui.FoundFiles.size(), 2u); // each file once in the progress window's list

    // Without context lines a found line is blue; without line output only the files.
    in.LinesAfter = false;
    op = Run(in);
    EXPECT_EQ(Groups(*op, true)["sub/c.txt"].lines,
              (std::vector<std::string>{"1:cat" + blue, "2:CAT cat" + blue}));
    op = Run(Text("cat"));
    g = Groups(*op);
    EXPECT_EQ(g.size(), 2u);
    EXPECT_TRUE(g["a.txt"].lines.empty());
    EXPECT_EQ(hits, 4u);
}

TEST_F(TextSearchTest, NothingFoundLeavesTheProgressWindowOpen) {
    t.File("tree/a.txt", "nothing here\n");
    TextOptionsInput in = Text("0D0A");
    in.Hex = true;
    auto op = Run(in);
    EXPECT_EQ(hits, 0u);
    EXPECT_EQ(ui.Info, "No text found.");
    EXPECT_TRUE(ui.Has("MainWindowButton(1)"));
    EXPECT_FALSE(ui.Has("ShowFoundPage()"));
    EXPECT_EQ(ui.SearchText, "0D0A (Hex)");
}

TEST_F(TextSearchTest, ExclusionMasksApplyToTextNotToHexCodes) {
    t.File("tree/tool.exe", "cat");
    t.File("tree/notes.txt", "cat");
    auto op = Run(Text("cat"));
    auto g = Groups(*op);
    EXPECT_EQ(g.size(), 1u);
    EXPECT_EQ(g.count("notes.txt"), 1u);
    TextOptionsInput in = Text("636174");
    in.Hex = true;
    op = Run(in);
    EXPECT_EQ(Groups(*op).size(), 2u);
}

TEST_F(TextSearchTest, ArchiveEntriesAreExtractedAndSearched) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    t.File("z/docs/inner.txt", "first\na cat inside\n");
    t.File("z/other.txt", "no match\n");
    t.Folder("tree");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(t.Path() + "z") + " && zip -qr " +
                        test::ShellQuote(root + "pack.zip") + " docs other.txt"),
              0);
    TextOptionsInput in = Text("cat");
    in.ShowLine = true;
    auto op = Run(in);
    auto g = Groups(*op);
    ASSERT_EQ(g.size(), 1u);
    const Group& e = g["pack.zipdocs/inner.txt"];
    EXPECT_EQ(e.kind, kRecArchived);
    EXPECT_EQ(e.lines, std::vector<std::string>{"a cat inside"});
    EXPECT_EQ(op->Counters.FoundSize, 19u); // the entry's size
    EXPECT_EQ(LeftInWorkFolder(*op), "") << "the extracted copies are deleted";
}

// An entry that cannot be read is passed over, and the window says so: on the result page's
// status line, or below "No text found.".
TEST_F(TextSearchTest, PassedOverEntriesAreSaid) {
    if (!test::HaveTool("zip")) GTEST_SKIP() << "zip is not installed";
    t.File("z/locked.txt", "a cat inside\n");
    t.Folder("tree");
    ASSERT_EQ(test::Run("cd " + test::ShellQuote(t.Path() + "z") + " && zip -q -P pw " +
                        test::ShellQuote(root + "locked.zip") + " locked.txt"),
              0);
    auto op = Run(Text("cat"));
    EXPECT_EQ(ui.Info, "No text found.\n1 encrypted or unreadable archive entry was passed over.");
    t.File("tree/open.txt", "a cat outside\n");
    op = Run(Text("cat"));
    EXPECT_EQ(Groups(*op).size(), 1u);
    EXPECT_EQ(op->Skips.Count(SkipReason::EntryUnreadable), 1);
    EXPECT_EQ(ui.Status, "1 encrypted or unreadable archive entry was passed over.");
}

TEST_F(TextSearchTest, DocumentsAreSearchedInTheirTextOrAsTheyAre) {
    // Nobody loads the filters: the first document met loads them.
    UnloadFilters();
    t.File("tree/letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b black} cat\\par "
                              "next line\\par}");
    t.File("tree/damaged.doc", "not a compound file, with a cat in it\n");
    TextOptionsInput in = Text("cat");
    in.ShowLine = true;
    auto op = Run(in);
    auto g = Groups(*op);
    EXPECT_EQ(g["letter.rtf"].lines, std::vector<std::string>{"The black cat"});
    EXPECT_EQ(g["damaged.doc"].lines,
              std::vector<std::string>{"not a compound file, with a cat in it"});
    EXPECT_EQ(LeftInWorkFolder(*op), "") << "converted text files are deleted";
    EXPECT_TRUE(FilterLoaded(kFilterRtf)) << FilterFolder();
    EXPECT_FALSE(FilterLoaded(kFilterPdf)) << "loaded although no PDF document was met";

    // Without filters (a folder that has none) a document is searched as raw bytes.
    ASSERT_EQ(LoadFilters(Path("no-filters")), 0);
    t.File("tree/report.pdf", "%PDF-1.4 raw cat\n");
    op = Run(in);
    g = Groups(*op);
    EXPECT_EQ(g["report.pdf"].lines, std::vector<std::string>{"%PDF-1.4 raw cat"});
    EXPECT_EQ(g["letter.rtf"].lines.size(), 1u);
    EXPECT_NE(g["letter.rtf"].lines[0].find("\\rtf1"), std::string::npos);
    UnloadFilters();
}

TEST_F(TextSearchTest, SpecialFilesAreNeverOpened) {
    Options().ExcludeSystem = 0; // links and FIFOs are walked, but never read
    std::string target = t.File("tree/target.txt", "cat");
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(target.c_str(), Path("link.txt").c_str()), 0);
    auto op = Run(Text("cat"));
    auto g = Groups(*op);
    EXPECT_EQ(g.size(), 1u);
    EXPECT_EQ(g.count("target.txt"), 1u);
}

TEST_F(TextSearchTest, StopEndsTheFileBeingRead) {
    std::string big;
    for (int i = 0; i < (6 << 20) / 4; ++i) big += "cat\n";
    t.File("tree/big.txt", big);
    TextOptionsInput in = Text("cat");
    in.ShowLine = true;
    ui.OnPump = [&] {
        // At the pump that shows the first block read: that block is searched, no more.
        if (ui.FileProgress && ui.FilePercent > 0) {
            current->SingleThread->Stop();
            current->Stop();
        }
    };
    auto op = Run(in);
    EXPECT_EQ(ui.FileCaption, "Searching file of size:  6.0 MB");
    EXPECT_FALSE(ui.FileProgress); // hidden again
    EXPECT_GT(hits, 0u);
    EXPECT_LT(hits, 1u << 18);
    // The file's record and the lines found; the last hit's line ends in the block not read.
    EXPECT_EQ(op->Records->Count(), static_cast<int64_t>(hits));
}

TEST_F(TextSearchTest, FilesOfTwoGigabytesAndMore) {
    // A sparse file: 2 GiB of holes, then the text.
    const int64_t at = (int64_t(1) << 31) + 100;
    std::string path = Path("huge.bin");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "needle\nx", 8, at), 8);
    close(fd);
    TextOptionsInput in = Text("needle");
    in.Fast = true;
    auto op = Run(in);
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(op->Counters.FoundSize, static_cast<uint64_t>(at + 8));

    // The line starts with 2 GiB of zeros, shown as blanks and trimmed.
    in.Fast = false;
    in.ShowLine = true;
    op = Run(in);
    EXPECT_EQ(hits, 1u);
    EXPECT_EQ(Groups(*op)["huge.bin"].lines, std::vector<std::string>{"needle"});
    std::remove(path.c_str());
}

} // namespace
} // namespace skr

namespace skr {
namespace {
// Files searched on helper threads come back in walk order: the found list, its counters and
// hits are those of a search on one thread, also with archives and documents in between.
TEST_F(TextSearchTest, HelperThreadsGiveTheSameList) {
    for (int i = 0; i < 400; ++i) {
        std::string body;
        for (int l = 0; l < i % 7; ++l) body += (l % 3 == 0 ? "a needle here\n" : "hay\n");
        t.File("tree/d" + std::to_string(i % 9) + "/f" + std::to_string(i) + ".txt", body);
    }
    // A document, searched by the walk in its turn (read-only: its attributes come from the
    // status the walk reads for it).
    chmod(t.File("tree/d3/note.rtf", "{\\rtf1 a needle in rtf}").c_str(), 0444);
    // A large file with more lines than the helpers hold (its lines go to the list while a
    // helper reads it, the walk showing its progress), and a small one with as many, which the
    // walk searches again itself.
    std::string big;
    while (big.size() <= (5u << 20) || big.size() < TextSearchPool::kHeldRecords * 160 + 100)
        big += "a needle " + std::string(150, 'x') + "\n";
    t.File("tree/d4/big.txt", big);
    std::string lines;
    for (size_t l = 0; l < TextSearchPool::kHeldRecords + 100; ++l) lines += "needle\n";
    t.File("tree/d5/many.txt", lines);
    // Attributes that come from the status: read-only, and hidden.
    chmod(t.File("tree/d6/locked.txt", "a needle\n").c_str(), 0444);
    t.File("tree/d6/.hidden.txt", "a needle\n");
    TextOptionsInput in = Text("needle");
    in.ShowLine = true;
    in.LineNumbers = true;
    // The reference: on the walk's thread alone, every status read by the walk.
    auto one = Run(in, 0, 0, true);
    uint64_t hitsOne = hits, foundOne = one->Counters.Found, bytesOne = one->Counters.FoundSize;
    std::vector<std::vector<uint8_t>> a;
    for (int64_t i = 0; i < one->Records->Count(); ++i)
        a.emplace_back(one->Records->Get(i), one->Records->Get(i) + one->Records->RecordSize());
    // Without helpers, and with helpers that read the status of the files they open.
    for (int helpers : {0, 4}) {
        auto many = Run(in, 0, helpers);
        EXPECT_EQ(hits, hitsOne);
        EXPECT_EQ(many->Counters.Found, foundOne);
        EXPECT_EQ(many->Counters.FoundSize, bytesOne);
        ASSERT_EQ(many->Records->Count(), static_cast<int64_t>(a.size()));
        for (int64_t i = 0; i < many->Records->Count(); ++i)
            ASSERT_EQ(std::vector<uint8_t>(many->Records->Get(i),
                                           many->Records->Get(i) + many->Records->RecordSize()),
                      a[static_cast<size_t>(i)])
                << helpers << " helpers, record " << i;
    }
}
} // namespace
} // namespace skr

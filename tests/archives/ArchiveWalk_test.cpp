// Archives in a search: entries found as kRecArchived records by their own name, size, date and
// attributes, the archive types table, ".EXE" always tried, the text-search exemption, stop,
// damaged archives, and the command line's output of entries.
#include "tests/archives/ArchiveFixture.h"

#include "base/DateTime.h"
#include "base/TextSlots.h"
#include "search/FolderWalker.h"
#include "search/SearchOperation.h"
#include "settings/SearchContext.h"

#include <algorithm>
#include <cstring>

namespace skr::test {
namespace {

// A found record turned into plain strings and numbers. It holds copies, so rows stay valid after
// the search operation and its records are gone.
struct Row {
    int kind;
    std::string name, folder, entry;
    int64_t size;
    double modified;
    uint32_t attributes;
    bool truncated;
};

// Runs real searches over tree/ in the test's folder. A test fills tree/, changes `options` and
// `ext`, and calls Find, which applies both anew each time; several searches with different
// settings can therefore follow each other in one test.
class ArchiveWalk : public ArchiveTest {
protected:
    void SetUp() override {
        // The base class sets the work folder, which has to be in place before a search opens
        // archives.
        ArchiveTest::SetUp();
        options = DefaultOptions("/nonexistent/program/");
        // One thread unless a test asks for more.
        options.MultiThreaded = 0;
        ext = EmptyExtendedCriteria();
        // Only the first mask and folder slots are filled; tests put further masks into the next
        // slots.
        SetZ(ext.Masks[0], "*");
        SetZ(ext.Folders[0], tmp.Path() + "tree/");
        ext.FolderSearch[0] = 1;
        ext.FolderSubdir[0] = 1;
    }
    // A file search over tree/ with `options` and `ext`.
    std::vector<Row> Find() {
        // The search takes its settings from shared state, so the fixture's copy has to be put
        // there before the lists are made and the operation starts.
        Options() = options;
        SimpleCriteria noSimple = EmptySimpleCriteria();
        MakeWalkLists(false, noSimple, ext, true, WalkLists());
        FileSearch op(false, &ext, nullptr);
        op.Go();
        // Go only starts the search; the records may be read once the run has ended.
        op.WaitForRun();
        std::vector<Row> rows;
        // `Records` may be null, in which case there are no rows.
        for (int64_t i = 0; op.Records && i < op.Records->Count(); ++i) {
            FoundRecord r;
            // Copied into a real FoundRecord, so the stored bytes need no particular alignment.
            std::memcpy(&r, op.Records->Get(i), sizeof r);
            rows.push_back({r.Kind, GetShortString(r.Name, sizeof r.Name),
                            GetShortString(r.Folder, sizeof r.Folder),
                            GetShortString(r.Entry.Name, sizeof r.Entry.Name), r.Size, r.Modified,
                            r.Attributes, r.Truncated != 0});
        }
        // The order in which a folder's files are met is not fixed, so rows are sorted by folder,
        // then name, then entry to make comparisons with fixed lists possible.
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return std::tie(a.folder, a.name, a.entry) < std::tie(b.folder, b.name, b.entry);
        });
        return rows;
    }
    // Writes archive entries as "archive:entry" and drops the other kinds. The order is that of
    // the rows, hence sorted when they come from Find.
    static std::vector<std::string> Entries(const std::vector<Row>& rows) {
        std::vector<std::string> e;
        for (const auto& r : rows)
            if (r.kind == kRecArchived) e.push_back(r.name + ":" + r.entry);
        return e;
    }
    static std::vector<std::string> Files(const std::vector<Row>& rows) {
        std::vector<std::string> e;
        for (const auto& r : rows)
            if (r.kind == kRecFile) e.push_back(r.name);
        return e;
    }
    // tree/x/docs.zip holding docs/, docs/readme.txt (2011-03-01 14:30:10) and big.bin.
    void MakeDocsZip() {
        tmp.File("z/docs/readme.txt", "read me\n");
        tmp.File("z/big.bin", RandomBytes(20000, 1));
        // The date has to be set before zip runs, because zip stores the one it finds.
        SetMTime(P("z/docs/readme.txt"), 1298989810);
        tmp.Folder("tree/x");
        Sh("cd z && zip -qr ../tree/x/docs.zip docs big.bin");
    }
    OptionsRecord options;
    ExtendedCriteria ext;
};

TEST_F(ArchiveWalk, EntryIsAKindSixRecordOfTheArchive) {
    MakeDocsZip();
    // "readme*" has to match the last part of "docs/readme.txt". docs.zip itself does not match,
    // so a single row is left.
    SetZ(ext.Masks[0], "readme*");
    auto rows = Find();
    ASSERT_EQ(rows.size(), 1u);
    const Row& r = rows[0];
    EXPECT_EQ(r.kind, kRecArchived);
    // Name and folder are those of the archive on disk, while size, date and attributes below
    // belong to the entry: 8 is the length of "read me" with its line end.
    EXPECT_EQ(r.name, "docs.zip");
    EXPECT_EQ(r.folder, tmp.Path() + "tree/x/");
    EXPECT_EQ(r.entry, "docs/readme.txt");
    EXPECT_EQ(r.size, 8);
    // Dates count in days, so 1.0 / 86400 allows a difference of one second.
    EXPECT_NEAR(r.modified, FileTimeToDateTime(1298989810, 0), 1.0 / 86400);
    EXPECT_EQ(r.attributes & 0x10, 0u);
    // The archive itself matches "*" too: listed as a file besides its entries (folders not).
    SetZ(ext.Masks[0], "*");
    rows = Find();
    EXPECT_EQ(Files(rows), std::vector<std::string>{"docs.zip"});
    EXPECT_EQ(Entries(rows),
              (std::vector<std::string>{"docs.zip:big.bin", "docs.zip:docs/readme.txt"}));
    // Off: nothing inside archives.
    options.SearchArchives = 0;
    EXPECT_TRUE(Entries(Find()).empty());
}

TEST_F(ArchiveWalk, EntriesFilteredByTheirOwnSizeDateAndAttributes) {
    MakeDocsZip();
    ext.Size.Type = kCriterionSingle;
    ext.Size.Comparison = kSizeLarger;
    ext.Size.Value = 10;
    // big.bin has 20000 bytes and passes a limit of 10 KB, readme.txt has 8 and does not. The size
    // of docs.zip plays no part, as Entries leaves out its file row.
    ext.Size.Unit = kUnitKB;
    EXPECT_EQ(Entries(Find()), std::vector<std::string>{"docs.zip:big.bin"});
    // Setting the type to none switches a criterion off, so each of the three filters is tried
    // alone.
    ext.Size.Type = kCriterionNone;
    ext.Date.Type = kCriterionSingle;
    ext.Date.Comparison = kDateBefore;
    // Only readme.txt was given a date in 2011; big.bin carries the time at which the test wrote
    // it.
    ext.Date.Date = EncodeDate(2012, 1, 1);
    EXPECT_EQ(Entries(Find()), std::vector<std::string>{"docs.zip:docs/readme.txt"});
    ext.Date.Type = kCriterionNone;
    ext.AttrReadOnly = 1; // no entry is read-only
    EXPECT_TRUE(Entries(Find()).empty());
}

// Goes by the extension alone, without options. The whole text after the dot counts: ".zi" is too
// short and ".docxx" too long, and "zip" lacks its dot.
TEST(ArchiveType, ExtensionsWithoutRegardToCase) {
    const std::pair<const char*, int> cases[] = {
        {".zip", kArchiveZip},  {".ZIP", kArchiveZip},     {".Docx", kArchiveZip},
        {".mmap", kArchiveZip}, {".wmd", kArchiveZip},     {".cab", kArchiveCab},
        {".ARJ", kArchiveArj},  {".lzh", kArchiveLzh},     {".rar", kArchiveRar},
        {".Tar", kArchiveTar},  {".7z", kArchive7z},       {".7Z", kArchive7z},
        {"", kNotAnArchive},    {".", kNotAnArchive},      {".z", kNotAnArchive},
        {".zi", kNotAnArchive}, {".zipx", kNotAnArchive},  {"zip", kNotAnArchive},
        {".gz", kNotAnArchive}, {".docxx", kNotAnArchive}, {".exe", kNotAnArchive}};
    for (const auto& [ext, type] : cases) EXPECT_EQ(ArchiveReader::ArchiveType(ext), type) << ext;
}

TEST_F(ArchiveWalk, ArchiveTypesTableAndExeFiles) {
    tmp.File("z/word/document.xml", "<w/>");
    Sh("mkdir -p tree && cd z && zip -qr ../tree/report.docx word");
    // The copies need tree/, which the command before has made. setup.exe is a self-extracting
    // RAR, so its contents and not its extension make it an archive.
    Sh("cp " + ShellQuote(Shipped("rar_sfx.exe")) + " tree/setup.exe && cp " +
       ShellQuote(Shipped("cab_1.cab")) + " tree/data.cab && cp " +
       ShellQuote(Shipped("lha_lh6.lzh")) + " tree/old.lzh");
    tmp.File("tree/plain.exe", "MZ not an archive at all");
    // One mask for each source: the XML file in the .docx, the texts in setup.exe, and file1 in
    // both the CAB and the LZH. The names of the archives match none of them.
    SetZ(ext.Masks[0], "*.xml");
    SetZ(ext.Masks[1], "test.txt");
    SetZ(ext.Masks[2], "file1");
    EXPECT_EQ(Entries(Find()),
              (std::vector<std::string>{"data.cab:dir1/file1", "old.lzh:file1",
                                        "report.docx:word/document.xml", "setup.exe:test.txt",
                                        "setup.exe:testdir/test.txt"}));
    // ZIP off for "Search Files": the .docx stays closed, the others open.
    options.ArchiveMatrix[ArchiveMatrixSlot(kArchiveFileSearch, kArchiveZip)] = 0;
    auto e = Entries(Find());
    EXPECT_EQ(std::count(e.begin(), e.end(), "report.docx:word/document.xml"), 0);
    // The counterpart: switching off ZIP must leave the LZH cell alone.
    EXPECT_EQ(std::count(e.begin(), e.end(), "old.lzh:file1"), 1);
    // Every cell off: ".EXE" files are still tried.
    for (auto& c : options.ArchiveMatrix) c = 0;
    // data.cab, old.lzh and report.docx are now closed by their cells, so the two entries of
    // setup.exe are all that is left.
    EXPECT_EQ(Entries(Find()),
              (std::vector<std::string>{"setup.exe:test.txt", "setup.exe:testdir/test.txt"}));
}

// Puts good archives of seven types next to three damaged ones and expects exactly the entries of
// the good ones, with one thread and with several.
TEST_F(ArchiveWalk, EveryTypeInOneWalkAndDamagedOnesDoNotStopIt) {
    tmp.File("z/a/hit.txt", "hit");
    Sh("mkdir -p tree/sub && cd z && zip -qr ../tree/t.zip a && 7z a -bd ../tree/t.7z a >/dev/null "
       "&& tar -cf ../tree/t.tar a && gcab -c ../tree/t.cab a/hit.txt && "
       "lha a ../tree/t.lzh a >/dev/null && arj a -r ../tree/sub/t.arj 'a/*' >/dev/null");
    Sh("cp " + ShellQuote(Shipped("rar.rar")) + " tree/t.rar && cp " +
       ShellQuote(Shipped("7zip_malformed.7z")) + " tree/bad.7z && cp " +
       ShellQuote(Shipped("rar_invalid1.rar")) + " tree/bad.rar");
    std::string zip = ReadFile(P("tree/t.zip"));
    // Half a ZIP has lost its end record but may still show its first entry, so rows of cut.zip
    // are left out of the comparison below.
    WriteFile(P("tree/cut.zip"), zip.substr(0, zip.size() / 2));
    tmp.File("tree/zz/after.txt", "walk goes on");
    SetZ(ext.Masks[0], "*.txt");
    const std::vector<std::string> expected = {
        "after.txt",       "t.7z:a/hit.txt", "t.arj:a/hit.txt",        "t.cab:a/hit.txt",
        "t.lzh:a/hit.txt", "t.rar:test.txt", "t.rar:testdir/test.txt", "t.tar:a/hit.txt",
        "t.zip:a/hit.txt"};
    // Both settings have to give the same rows; only the order of finding may differ.
    for (int threads = 0; threads <= 1; ++threads) {
        options.MultiThreaded = static_cast<uint8_t>(threads);
        auto rows = Find();
        std::vector<std::string> got;
        for (const auto& r : rows)
            if (r.kind == kRecFile || r.name != "cut.zip")
                got.push_back(r.kind == kRecFile ? r.name : r.name + ":" + r.entry);
        // Find sorts by folder first, the expected list by the joined text. after.txt lies in
        // tree/zz/ and comes late in the rows, but has to stand first here.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << "threads " << threads;
    }
}

TEST_F(ArchiveWalk, LongEntryNameMarksTheRecordTruncated) {
    // 150 + 1 + 120 + 4 = 275 bytes with slash and ".txt", so the entry's name goes over 255 while
    // each part is still a valid name on disk.
    std::string deep(150, 'd'), name(120, 'n');
    tmp.File("z/" + deep + "/" + name + ".txt", "x");
    tmp.File("z/short.txt", "y");
    Sh("mkdir -p tree && cd z && zip -qr ../tree/long.zip .");
    auto rows = Find();
    ASSERT_EQ(rows.size(), 3u); // the archive, and its two files
    for (const auto& r : rows) {
        if (r.kind != kRecArchived) continue;
        // The long name is cut to 255 and must be marked, "short.txt" must not be. The length can
        // serve as the test because no entry here has exactly 255 bytes uncut.
        EXPECT_EQ(r.truncated, r.entry.size() == 255) << r.entry;
        EXPECT_LE(r.entry.size(), 255u);
    }
}

// The walker on its own, for what a file search cannot show: text-search kind, stop.
class ArchiveWalker : public ArchiveWalk {
protected:
    // `files` holds the names given to the file callback, `found` what also passed the filter. The
    // difference shows whether a file was passed over early or merely not accepted.
    struct Report {
        std::vector<std::string> found, files;
    };
    // Builds its own lists and walker, so neither the shared options nor the shared lists take
    // part; `options` and `ext` are used as they stand at the call.
    Report Walk(ListKind kind, std::function<void(FolderWalker&)> onEntry = {}) {
        SimpleCriteria noSimple = EmptySimpleCriteria();
        WalkListSet lists;
        MakeWalkLists(false, noSimple, ext, true, lists);
        FolderWalker w(kind, options, &ext, nullptr, false, true, lists);
        Report rep;
        w.SetCallbacks([](const std::string&) {},
                       [&](const std::string&, const std::string& n) { rep.files.push_back(n); },
                       [&](const WalkEntry& r) {
                           // Runs ahead of the filter, so a Stop made here is already in force
                           // when the same entry is judged.
                           if (onEntry) onEntry(w);
                           return w.ExtendedFilter(r);
                       },
                       [&](const std::string&, const WalkEntry& r, ArchiveReader* a) {
                           // An entry inside an archive comes with the reader that lists it, a
                           // file on disk with null.
                           EXPECT_EQ(r.InArchive, a != nullptr);
                           rep.found.push_back(r.InArchive ? r.Name + ":" +
                                                                 GetShortString(r.Entry.Name, 256)
                                                           : r.Name);
                       });
        w.Walk(tmp.Path() + "tree/", true);
        std::sort(rep.found.begin(), rep.found.end());
        return rep;
    }
};

TEST_F(ArchiveWalker, TextSearchOpensExcludedArchivesButNotTheirFiles) {
    MakeDocsZip();
    Sh("cp " + ShellQuote(Shipped("rar_sfx.exe")) + " tree/x/setup.exe");
    tmp.File("tree/x/notes.txt", "n");
    // Default exclusions "*.ZIP", "*.EXE", ...: docs.zip is opened, itself not searched; the
    // self-extracting setup.exe is passed over before any archive test.
    Report r = Walk(ListKind::Text);
    EXPECT_EQ(r.found, (std::vector<std::string>{"docs.zip:big.bin", "docs.zip:docs/readme.txt",
                                                 "notes.txt"}));
    // setup.exe never reaches the file callback, whereas docs.zip does and is still missing from
    // `found`: it was opened but not taken as a file to search.
    EXPECT_EQ(std::count(r.files.begin(), r.files.end(), "setup.exe"), 0);
    EXPECT_EQ(std::count(r.files.begin(), r.files.end(), "docs.zip"), 1);
    // ZIP off for "Search Text": the mask excludes docs.zip completely.
    options.ArchiveMatrix[ArchiveMatrixSlot(kArchiveTextSearch, kArchiveZip)] = 0;
    r = Walk(ListKind::Text);
    // With the cell off docs.zip loses its exemption, and its entries disappear along with it.
    EXPECT_EQ(r.found, std::vector<std::string>{"notes.txt"});
    // A hex search has no exclusion list: the archive is searched too.
    options.ArchiveMatrix[ArchiveMatrixSlot(kArchiveTextSearch, kArchiveZip)] = 1;
    // The ZIP cell has been switched on again, so the hex flag is the only difference from the
    // first walk.
    ext.Text.Hex = 1;
    r = Walk(ListKind::Text);
    EXPECT_EQ(std::count(r.found.begin(), r.found.end(), "docs.zip"), 1);
    EXPECT_EQ(std::count(r.found.begin(), r.found.end(), "setup.exe:test.txt"), 1);
    // Archives not searched: the exemption goes too.
    ext.Text.Hex = 0;
    options.SearchArchives = 0;
    r = Walk(ListKind::Text);
    // With archives off docs.zip is an excluded file like any other, although its matrix cell is
    // on.
    EXPECT_EQ(r.found, std::vector<std::string>{"notes.txt"});
}

TEST_F(ArchiveWalker, StopEndsTheListingAtTheNextEntry) {
    // 200 entries leave a long way to go after the stop at the fifth.
    for (int i = 0; i < 200; ++i) tmp.File("z/f" + std::to_string(i) + ".txt", "x");
    Sh("mkdir -p tree && cd z && zip -q ../tree/many.zip *.txt");
    int filtered = 0;
    Report r = Walk(ListKind::Files, [&](FolderWalker& w) {
        if (++filtered == 5) w.Stop();
    });
    // The fifth entry's filter saw the stop; the listing ended before a sixth.
    EXPECT_EQ(filtered, 5);
    // Four and not five: the filter refuses the one during which Stop was called.
    EXPECT_EQ(r.found.size(), 4u);
}

TEST_F(ArchiveWalk, CommandLineShowsEntries) {
    MakeDocsZip();
    // The path goes through a shell. The program is a process of its own, so the fixture's
    // `options` and `ext` do not reach it and everything has to be said on the command line.
    std::string root = ShellQuote(tmp.Path() + "tree/");
    std::string out, err;
    ASSERT_EQ(
        test::Run(std::string(SEEKRAFT_CLI) + " find --format json -m 'readme*' " + root, &out), 0);
    // Kind 6 is kRecArchived; the size is the entry's, name and folder are the archive's. The path
    // is compared as it stands, so it must hold no character that JSON escapes.
    EXPECT_NE(out.find("\"kind\":6,\"name\":\"docs.zip\",\"folder\":\"" + tmp.Path() +
                       "tree/x/\",\"size\":8,"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"entry\":\"docs/readme.txt\""), std::string::npos) << out;
    ASSERT_EQ(
        test::Run(std::string(SEEKRAFT_CLI) + " find --format tab -m 'readme*' " + root, &out), 0);
    // The line break in front ties the match to the start of a row. The entry appears as its bare
    // file name with the archive in brackets, so "docs/" is not shown.
    EXPECT_NE(out.find("\r\nreadme.txt*(docs.zip)\t" + tmp.Path() + "tree/x/\t8\t"),
              std::string::npos)
        << out;
    ASSERT_EQ(
        test::Run(std::string(SEEKRAFT_CLI) + " find --format text -m 'readme*' " + root, &out), 0);
    // The text format puts the archive's folder in front of the same name and ends the line with a
    // plain newline.
    EXPECT_NE(out.find(tmp.Path() + "tree/x/readme.txt*(docs.zip)\n"), std::string::npos) << out;
    // Without archives nothing matches "readme*", and the exit code 1 says so, where the runs
    // above gave 0.
    EXPECT_EQ(test::Run(std::string(SEEKRAFT_CLI) + " find --no-archives -m 'readme*' " + root,
                        &out, &err),
              1);
}

} // namespace
} // namespace skr::test

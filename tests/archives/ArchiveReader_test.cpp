// Listing archives: which extensions are opened, the entries of every archive type as real
// tools write them, the stop rule, odd and damaged files.
#include "tests/archives/ArchiveFixture.h"

#include "base/DateTime.h"
#include "records/SearchRecords.h"

#include <atomic>
#include <cmath>
#include <sys/stat.h>
#include <thread>

namespace skr::test {
namespace {

// Checks the default answers first, then switches off one cell of the archive matrix at a time to
// see which kinds of list and which types depend on it.
TEST(ArchiveExtension, TypesKindsAndMatrix) {
    OptionsRecord o = DefaultOptions("/opt/skr/");
    const ListKind files = ListKind::Files;
    // Numbers that are no kind at all.
    const ListKind belowAll = static_cast<ListKind>(-1), aboveAll = static_cast<ListKind>(7);
    struct Case {
        ListKind kind;
        const char* ext;
        bool expected;
    } cases[] = {
        {files, ".zip", true},
        {files, ".ZIP", true},
        {files, ".Docx", true},
        {files, ".sxw", true},
        {files, ".war", true},
        {files, ".JAR", true},
        {files, ".xpi", true},
        {files, ".mmap", true},
        {files, ".u3i", true},
        {files, ".dgn", true},
        {files, ".wmd", true},
        {files, ".cab", true},
        {files, ".arj", true},
        {files, ".lzh", true},
        {files, ".rar", true},
        {files, ".tar", true},
        {files, ".7z", true},
        {files, ".7Z", true},
        {files, ".exe", false},
        {files, ".gz", false},
        {files, ".lha", false},
        {files, "", false},
        {files, "zip", false},
        {files, ".zipx", false},
        {ListKind::Duplicates, ".rar", true},
        {ListKind::Text, ".7z", true},
        {ListKind::DuplicateSetSide, ".zip", true},
        {ListKind::DuplicateSet, ".zip", true},
        {ListKind::LargestFiles, ".zip", true},
        {ListKind::Disks, ".zip", false},
        {belowAll, ".zip", false},
        {aboveAll, ".zip", false},
    };
    // The extension must match as a whole and with its dot: "zip" and ".zipx" are refused, while
    // ".ZIP" passes because case does not count. A kind outside the known ones is refused too,
    // even for ".zip".
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveReader::IsArchiveExtension(o, c.kind, c.ext), c.expected)
            << "kind " << static_cast<int>(c.kind) << " " << c.ext;

    // Each kind reads its own column: 1 files (and largest files), 2 duplicates (and both
    // kinds of duplicates by set), 3 text.
    const ListKind kinds[] = {ListKind::DuplicateSetSide, ListKind::Files,
                              ListKind::Duplicates,       ListKind::Text,
                              ListKind::DuplicateSet,     ListKind::LargestFiles};
    const int column[] = {kArchiveDuplicates, kArchiveFileSearch, kArchiveDuplicates,
                          kArchiveTextSearch, kArchiveDuplicates, kArchiveFileSearch};
    // Three columns by seven types give 21 matrices, each asked for six kinds.
    for (int col = kArchiveFileSearch; col <= kArchiveTextSearch; ++col) {
        for (int type = kArchiveZip; type <= kArchive7z; ++type) {
            // A fresh copy each round, so exactly one cell differs from the defaults.
            OptionsRecord m = o;
            m.ArchiveMatrix[ArchiveMatrixSlot(col, type)] = 0;
            const char* ext[] = {"", ".docx", ".cab", ".arj", ".lzh", ".rar", ".tar", ".7z"};
            // Only kinds that read the switched-off column may refuse. With column 2 off for a
            // type, Duplicates, DuplicateSetSide and DuplicateSet answer false, while Files,
            // LargestFiles and Text still answer true. The type number indexes `ext`, so its first
            // place is a filler, and ".docx" shows that the ZIP cell rules the other ZIP
            // extensions as well.
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(ArchiveReader::IsArchiveExtension(m, kinds[k], ext[type]),
                          column[k] != col)
                    << "column " << col << " type " << type << " kind "
                    << static_cast<int>(kinds[k]);
        }
    }
    // The extension keeps its dot and its case and starts at the last dot of the file name. A dot
    // in a folder name does not count, so "dir.zip/README" has none.
    EXPECT_EQ(ArchiveReader::ExtensionOf("report.final.DOCX"), ".DOCX");
    EXPECT_EQ(ArchiveReader::ExtensionOf("dir.zip/README"), "");
    EXPECT_EQ(ArchiveReader::ExtensionOf("archive.tar.gz"), ".gz");
}

TEST(ArchiveEntryRecord, RoundTripAndFileNamePart) {
    ArchiveEntry e{std::string(300, 'x'), 1234567890123LL, 40000.5, 0x21};
    // 255 is the longest name whose length fits the single length byte checked below, so the round
    // trip is tried at its upper limit.
    e.Name.resize(255);
    ArchiveEntryRecord r = ToEntryRec(e);
    // Looks at the record as raw bytes: the first one holds the name's length, ahead of the
    // characters.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&r);
    EXPECT_EQ(b[0], 255);
    ArchiveEntry back = FromEntryRec(r);
    EXPECT_EQ(back.Name, e.Name);
    // The size is above what 32 bits can hold, so a narrowed field would show here.
    EXPECT_EQ(back.Size, e.Size);
    // Exact comparison is fine: 40000.5 has an exact binary form and is only copied, not computed.
    EXPECT_EQ(back.Modified, e.Modified);
    EXPECT_EQ(back.Attributes, e.Attributes);
    EXPECT_EQ(EntryFileName("docs/sub/readme.txt"), "readme.txt");
    EXPECT_EQ(EntryFileName("readme.txt"), "readme.txt");
    // A folder entry ends in a slash, so nothing is left for the file name.
    EXPECT_EQ(EntryFileName("docs/"), "");
    // Backslashes separate as slashes do, which makes the climbing "..\..\" part fall away.
    EXPECT_EQ(EntryFileName("..\\..\\evil4.txt"), "evil4.txt");
}

// Adds a small source tree with known sizes, date and attributes. `readmeTime` is 0 until
// MakeSource has run, so a test that compares dates must call that first.
class ArchiveListing : public ArchiveTest {
protected:
    // docs/readme.txt (6 bytes, 2011-03-01 14:30:10), docs/sub/deep.bin (5000 bytes),
    // top.txt (4 bytes, read-only) below src/.
    void MakeSource() {
        tmp.File("src/docs/readme.txt", "hello\n");
        tmp.File("src/docs/sub/deep.bin", RandomBytes(5000, 1));
        tmp.File("src/top.txt", "top\n");
        // The mode is changed after writing, since the file could not normally be opened for
        // writing afterwards. This is where the read-only bit expected of top.txt comes from.
        chmod(P("src/top.txt").c_str(), 0444);
        readmeTime = 1298989810; // 2011-03-01 14:30:10 UTC, an even second for DOS times
        SetMTime(P("src/docs/readme.txt"), readmeTime);
    }
    int64_t readmeTime = 0;
};

// Packs the same tree with seven commands and expects the same three files from each, so the
// reader has to give names, sizes, dates and attributes in one form whatever the format.
TEST_F(ArchiveListing, EveryTypeMadeByItsTool) {
    MakeSource();
    struct Tool {
        const char* file;
        const char* command; // run in src/
        // False for .cab and .lzh: their entries are expected without the read-only bit although
        // top.txt has it on disk.
        bool keepsReadOnly;
    } tools[] = {
        {"t.zip", "zip -qr ../t.zip .", true},
        {"t.docx", "zip -qr ../t.docx .", true},
        {"t.7z", "7z a -bd ../t.7z . >/dev/null", true},
        {"t.tar", "tar -cf ../t.tar docs top.txt", true},
        {"t.cab", "gcab -c ../t.cab docs/readme.txt docs/sub/deep.bin top.txt", false},
        {"t.lzh", "lha a ../t.lzh docs top.txt >/dev/null", false},
        {"t.arj", "arj a -r ../t.arj '*' >/dev/null", true},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.file);
        // The commands run inside src/ so that entry names start at "docs/" and "top.txt". The
        // archives go one level up; written into src/, a later recursive command would pack the
        // earlier archives too.
        Sh(std::string("cd src && ") + t.command);
        bool ok = false;
        auto entries = ListAll(P(t.file), &ok);
        EXPECT_TRUE(ok);
        const ArchiveEntry* r = Find(entries, "docs/readme.txt");
        const ArchiveEntry* d = Find(entries, "docs/sub/deep.bin");
        const ArchiveEntry* top = Find(entries, "top.txt");
        // The pointers are used right below, so a missing entry has to end the test here. The
        // names actually listed are printed, which shows a wrong separator or prefix at once.
        ASSERT_TRUE(r && d && top) << ::testing::PrintToString(Names(entries));
        EXPECT_EQ(r->Size, 6);
        EXPECT_EQ(d->Size, 5000);
        EXPECT_EQ(top->Size, 4);
        // 0x10 marks a folder and 0x20 is the archive bit: an ordinary file has the second without
        // the first.
        EXPECT_EQ(r->Attributes & 0x10, 0);
        EXPECT_NE(r->Attributes & 0x20, 0);
        EXPECT_EQ((top->Attributes & 0x01) != 0, t.keepsReadOnly);
        // Local time as the walker gives it for files on disk (DOS times hold even seconds).
        EXPECT_NEAR(r->Modified, FileTimeToDateTime(readmeTime, 0), 1.0 / 86400);
        // Folder entries are checked where they occur but not demanded: the gcab command, for one,
        // names files only.
        for (const auto& e : entries) {
            if (!e.Name.empty() && e.Name.back() == '/') {
                EXPECT_EQ(e.Attributes & 0x10, 0x10) << e.Name;
            }
        }
    }
}

// Holds the reader to archives that lie ready in the fixtures folder, among them formats for which
// no packing command is run here, such as RAR. Each case names files that must be present; further
// entries do not fail it.
TEST_F(ArchiveListing, ShippedArchivesListAsTheirTools) {
    struct Expect {
        const char* file;
        std::vector<std::pair<std::string, int64_t>> files; // files (not folders) with sizes
    } cases[] = {
        {"rar.rar", {{"test.txt", 20}, {"testdir/test.txt", 20}}},
        {"rar_compress_normal.rar",
         {{"LibarchiveAddingTest.html", 20111},
          {"testdir/test.txt", 20},
          {"testdir/LibarchiveAddingTest.html", 20111}}},
        {"rar_noeof.rar", {{"test.txt", 20}}},
        {"rar5_stored.rar", {{"helloworld.txt", 29}}},
        {"rar5_compressed.rar", {{"test.bin", 1200}}},
        {"rar5_multiple_files.rar",
         {{"test1.bin", 4096}, {"test2.bin", 4096}, {"test3.bin", 4096}, {"test4.bin", 4096}}},
        {"rar5_symlink.rar", {{"file.txt", 5}}},
        {"rar5_unicode.rar", {{"👋🌎.txt", 13}}},
        {"rar_unicode.rar",
         {{"表だよ/漢字長いファイル名long-filename-in-漢字.txt", 5},
          {"abcdefghijklmnopqrsテスト.txt", 16}}},
        {"rar_sfx.exe", {{"test.txt", 16}, {"testshortcut.lnk", 441}, {"testdir/test.txt", 16}}},
        {"rar4_encrypted.rar", {{"a.txt", 18}, {"d.txt", 18}}},
        {"rar5_encrypted.rar", {{"a.txt", 18}, {"d.txt", 18}}},
        {"cab_1.cab", {{"empty", 0}, {"dir1/file1", 60}, {"dir2/file2", 78}}},
        {"cab_2.cab", {{"zero", 33000}, {"dir1/file1", 60}}},
        {"cab_3.cab", {{"zero", 33000}, {"dir2/file2", 78}}},
        {"cab_lzx_16bit.cab", {{"lzx16.bin", 16}}},
        {"lha_header0.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_header1.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_header2.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_header3.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_lh0.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_lh6.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_lh7.lzh", {{"file1", 60}, {"file2", 78}}},
        {"lha_withjunk.lzh", {{"file1", 60}, {"file2", 78}}},
        {"7zip_lzma2.7z", {{"file1", 2844}}},
        {"7zip_ppmd.7z", {{"ppmd_test.txt", 102400}}},
        {"7zip_bcj2_lzma2_1.7z", {{"x86exe", 27328}}},
        {"7zip_encryption.7z", {{"bar.txt", 4}}},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.file);
        // Without the `ok` argument only the entries are judged, not the result of ListEntries.
        auto entries = ListAll(Shipped(c.file));
        for (const auto& [name, size] : c.files) {
            const ArchiveEntry* e = Find(entries, name);
            ASSERT_NE(e, nullptr) << name << " in " << ::testing::PrintToString(Names(entries));
            EXPECT_EQ(e->Size, size) << name;
            // 0x14 joins the folder bit 0x10 and the system bit 0x04, so zero means neither folder
            // nor link.
            EXPECT_EQ(e->Attributes & 0x14, 0) << name; // a plain file
        }
    }
    // Links come as system entries, folders as folders, without a slash of their own in RAR.
    auto rar = ListAll(Shipped("rar.rar"));
    // Guards the dereferences below. The names are looked up without a trailing slash, so in RAR
    // only the attribute tells a folder from a file.
    ASSERT_TRUE(Find(rar, "testlink") && Find(rar, "testdir") && Find(rar, "testemptydir"));
    // Masked with 0x14, a link leaves 0x04 alone: it is a system entry and must not look like a
    // folder.
    EXPECT_EQ(Find(rar, "testlink")->Attributes & 0x14, 0x04);
    EXPECT_EQ(Find(rar, "testdir")->Attributes & 0x10, 0x10);
    auto lzh = ListAll(Shipped("lha_header2.lzh"));
    ASSERT_TRUE(Find(lzh, "dir2/symlink1"));
    EXPECT_EQ(Find(lzh, "dir2/symlink1")->Attributes & 0x14, 0x04);
}

// Three formats are tried, each with 50 entries, so a listing that ran on after the stop would
// give a count far above three.
TEST_F(ArchiveListing, StopAnswerEndsTheListingAtOnce) {
    for (int i = 0; i < 50; ++i) tmp.File("many/f" + std::to_string(i) + ".txt", "x");
    Sh("cd many && zip -q ../many.zip *.txt && tar -cf ../many.tar *.txt && "
       "arj a ../many.arj '*.txt' >/dev/null");
    for (const char* f : {"many.zip", "many.tar", "many.arj"}) {
        SCOPED_TRACE(f);
        int seen = 0;
        ArchiveReader h(P(f), [&](const ArchiveEntry&, bool& cont) {
            EXPECT_TRUE(cont); // preset to go on
            // Clearing `cont` at the third entry must be the last thing that happens: a fourth
            // call would leave `seen` at 4 and fail the check below.
            if (++seen == 3) cont = false;
        });
        ASSERT_TRUE(h.IsArchive());
        // A stop asked for by the callback is no failure. ListEntries still returns true, and
        // Stopped() is what tells a broken-off listing from a full one.
        EXPECT_TRUE(h.ListEntries());
        EXPECT_TRUE(h.Stopped());
        EXPECT_EQ(seen, 3);
        // A new listing starts afresh.
        seen = -100;
        // The same reader is used again. Starting at -100, the 50 entries bring `seen` to -50, so
        // it never reaches 3 and the callback does not stop this run; Stopped() must have been
        // cleared.
        EXPECT_TRUE(h.ListEntries());
        EXPECT_FALSE(h.Stopped());
        EXPECT_EQ(seen, -50);
    }
}

TEST_F(ArchiveListing, FilesThatAreNoArchives) {
    tmp.File("plain.zip", "this is only text, no archive at all\n");
    tmp.File("empty.zip", "");
    // Begins like a program but carries only random bytes, so the search for an archive inside it
    // has to end with a no.
    tmp.File("prog.exe", "MZ" + RandomBytes(100000, 7));
    // Starts with the two bytes that open an ARJ header, followed by noise: the mark alone must
    // not be enough. The explicit length 2 takes exactly those bytes.
    tmp.File("notes.arj", std::string("\x60\xEA", 2) + RandomBytes(3000, 8));
    // real.zip packs plain.zip, so that file must exist by now. The fifo has no writer: a reader
    // that opened it in the ordinary blocking way would hang the test instead of failing it.
    Sh("zip -q real.zip plain.zip && ln -s real.zip link.zip && mkfifo fifo.zip && mkdir dir.zip");
    for (const char* f : {"plain.zip", "empty.zip", "prog.exe", "notes.arj", "link.zip", "fifo.zip",
                          "dir.zip", "missing.zip"}) {
        ArchiveReader h(P(f));
        EXPECT_FALSE(h.IsArchive()) << f;
        // Asking for the entries in spite of the first answer must give false as well, also for a
        // path that does not exist.
        EXPECT_FALSE(h.ListEntries()) << f;
    }
    // The counterpart to link.zip: its target is a good archive, so the refusal above is due to
    // the link and not to the contents.
    EXPECT_TRUE(ArchiveReader(P("real.zip")).IsArchive());
}

TEST_F(ArchiveListing, DamagedArchivesListWhatTheyCan) {
    // A ZIP cut before its central directory, and one with garbage in front.
    tmp.File("src/a.txt", WordText(20000, 1));
    tmp.File("src/b.txt", WordText(20000, 2));
    Sh("cd src && zip -q ../whole.zip a.txt b.txt && arj a ../whole.arj a.txt b.txt >/dev/null");
    std::string zip = ReadFile(P("whole.zip"));
    // The end record of a ZIP without a comment takes 22 bytes, so cutting 60 removes it
    // completely along with part of the directory before it. The data of a.txt at the front stays
    // whole and can still be found from its own header.
    WriteFile(P("cut.zip"), zip.substr(0, zip.size() - 60));
    struct Case {
        std::string path;
        // Names that must turn up in spite of the damage. An empty list asks only that the listing
        // comes to an end.
        std::vector<std::string> atLeast;
    } cases[] = {
        {P("cut.zip"), {"a.txt"}},
        {Shipped("rar_invalid1.rar"), {"test"}},
        {Shipped("lha_symlink_missing_target.lzh"), {"second"}},
        {Shipped("lha_oversize_header.lzh"), {"file1", "file2"}},
        {Shipped("cab_skip_malformed.cab"), {}},
        {Shipped("7zip_malformed.7z"), {}},
        {Shipped("rar5_truncated_huff.rar"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto entries = ListAll(c.path);
        for (const auto& n : c.atLeast) EXPECT_TRUE(Find(entries, n)) << n;
    }
    // ARJ: a damaged first header is passed over, the entries after it stand; a cut archive
    // keeps the entries before the cut.
    std::string arj = ReadFile(P("whole.arj"));
    size_t first = arj.find("a.txt");
    // The position is used as an index below, where npos would write far outside the string.
    ASSERT_NE(first, std::string::npos);
    std::string bad = arj;
    bad[first] = 'X'; // breaks the header's CRC
    WriteFile(P("bad.arj"), bad);
    bool ok = true;
    auto entries = ListAll(P("bad.arj"), &ok);
    EXPECT_EQ(Names(entries), std::vector<std::string>{"b.txt"});
    // Ten bytes before the name lies inside the header of b.txt, since an ARJ header has a longer
    // fixed part ahead of the name. So a.txt stays whole, b.txt has no usable header, and the
    // listing has to report failure while keeping what it read.
    WriteFile(P("cut.arj"), arj.substr(0, arj.find("b.txt") - 10));
    entries = ListAll(P("cut.arj"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Names(entries), std::vector<std::string>{"a.txt"});
}

TEST_F(ArchiveListing, LongAndMultibyteNamesAreCutAtACharacterBoundary) {
    // 200 bytes of folder, a slash and 53 bytes of name make 254, so "ä", two bytes in UTF-8,
    // takes bytes 255 and 256. On disk each part stays below the usual limit of 255 bytes for one
    // name.
    std::string folder(200, 'd');
    std::string name = std::string(53, 'n') + "äöü.txt"; // the 255th byte is inside "ä"
    tmp.File("src/" + folder + "/" + name, "long");
    Sh("cd src && zip -qr ../long.zip . && tar -cf ../long.tar " + folder);
    for (const char* f : {"long.zip", "long.tar"}) {
        auto entries = ListAll(P(f));
        std::string full = folder + "/" + name;
        bool found = false;
        for (const auto& e : entries) {
            EXPECT_LE(e.Name.size(), 255u);
            // Picks out the file: the folder's own entry is only about 201 bytes long. `found`
            // makes sure that the exact comparison was reached at all.
            if (e.Name.size() >= 250) {
                found = true;
                EXPECT_EQ(e.Name, full.substr(0, 254)) << f; // "ä" does not fit: 254 bytes
            }
        }
        EXPECT_TRUE(found) << f;
    }
}

TEST_F(ArchiveListing, SelfExtractingProgramsAndLongArchivePaths) {
    MakeSource();
    // Stands in front of the archives as the program part, 30002 bytes long, so the reader must
    // look well past the start of the file.
    tmp.File("stub", "MZ" + RandomBytes(30000, 5));
    // Joining stub and ZIP leaves the offsets in the ZIP counted from its own start; "zip -A"
    // corrects them for the bytes in front. The CAB and LZH archives are appended as they are, and
    // 7z adds a program part of its own.
    Sh("cd src && zip -qr ../t.zip docs && 7z a -bd -sfx ../s7.exe docs >/dev/null && "
       "gcab -c ../t.cab docs/readme.txt && lha a ../t.lzh docs >/dev/null && cd .. && "
       "cat stub t.zip > zip.exe && zip -qA zip.exe && cat stub t.cab > cab.exe && "
       "cat stub t.lzh > lzh.exe");
    for (const char* f : {"zip.exe", "s7.exe", "cab.exe", "lzh.exe"}) {
        auto entries = ListAll(P(f));
        const ArchiveEntry* e = Find(entries, "docs/readme.txt");
        ASSERT_TRUE(e) << f << ": " << ::testing::PrintToString(Names(entries));
        EXPECT_EQ(e->Size, 6) << f;
    }
    // The archive's path is kept whole, however long.
    std::string deep = std::string(120, 'a') + "/" + std::string(120, 'b') + "/";
    // The two folders alone take 242 bytes, to which the path of the test's tree and "t.zip" are
    // added.
    tmp.Folder(deep);
    Sh("cp t.zip " + deep + "t.zip");
    ArchiveReader h(P(deep + "t.zip"));
    // Asked before IsArchive, so the path has to be there from construction on.
    EXPECT_EQ(h.ArchivePath(), P(deep + "t.zip"));
    ASSERT_TRUE(h.IsArchive());
    EXPECT_TRUE(Find(ListAll(P(deep + "t.zip")), "docs/readme.txt"));
    Extraction x;
    // Listing and extraction both have to work with the long path, here on the reader that has
    // already recognised the archive.
    EXPECT_TRUE(h.ExtractEntry("docs/readme.txt", x));
}

// Each call of ListAll makes its own reader, so what is tried here is whether readers disturb each
// other through anything they share.
TEST_F(ArchiveListing, HandlersOnSeveralThreadsAtOnce) {
    tmp.File("src/a.txt", WordText(50000, 3));
    Sh("cd src && zip -q ../t.zip a.txt && 7z a -bd ../t.7z a.txt >/dev/null && "
       "arj a -m1 ../t.arj a.txt >/dev/null");
    std::vector<std::thread> threads;
    // The threads only count their good results and the check follows after the join. The counter
    // is atomic because eight threads raise it.
    std::atomic<int> good{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            const char* f[] = {"t.zip", "t.7z", "t.arj"};
            for (int k = 0; k < 20; ++k) {
                // The offset `i` makes the threads begin with different formats: thread 0 with
                // ZIP, thread 1 with 7z, thread 2 with ARJ, and then each goes round all three.
                auto entries = ListAll(P(f[(i + k) % 3]));
                if (entries.size() == 1 && entries[0].Size == 50000) ++good;
            }
        });
    // The threads hold references to `good` and to the fixture, so they must end before the count
    // is read and before these go away.
    for (auto& t : threads) t.join();
    // 8 threads with 20 listings each; one wrong listing is enough to miss it.
    EXPECT_EQ(good.load(), 160);
}

} // namespace
} // namespace skr::test

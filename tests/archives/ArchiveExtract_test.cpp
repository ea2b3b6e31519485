// Extracting entries: the contents of every archive type, folders kept or not, and the safety
// rules for hostile, encrypted, damaged and oversized entries.
#include "tests/archives/ArchiveFixture.h"

#include "base/DateTime.h"
#include "base/FileSystem.h"
#include "settings/SearchContext.h"

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace skr::test {
namespace {

class ArchiveExtract : public ArchiveTest {
protected:
    void MakeSource() {
        text = WordText(300000, 11);
        bin = RandomBytes(70000, 12);
        tmp.File("src/docs/readme.txt", text);
        tmp.File("src/docs/sub/deep.bin", bin);
        tmp.File("src/top.txt", "top\n");
        SetMTime(P("src/docs/readme.txt"), 1298989810);
    }
    // The extraction folder lies in the work folder's "arch/" and is private.
    void ExpectPrivateFolder(const Extraction& x) {
        ASSERT_EQ(x.Folder().rfind(work + "arch/", 0), 0u) << x.Folder();
        struct stat st;
        ASSERT_EQ(lstat(x.Folder().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    std::string text, bin;
};

TEST_F(ArchiveExtract, OneEntryOfEveryType) {
    MakeSource();
    const char* commands[][2] = {
        {"t.zip", "zip -qr ../t.zip ."},
        {"t.7z", "7z a -bd ../t.7z . >/dev/null"},
        {"t.tar", "tar -cf ../t.tar docs top.txt"},
        {"t.cab", "gcab -cz ../t.cab docs/readme.txt docs/sub/deep.bin top.txt"},
        {"t.lzh", "lha a ../t.lzh docs top.txt >/dev/null"},
        {"t.arj", "arj a -r ../t.arj '*' >/dev/null"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c[0]);
        Sh(std::string("cd src && ") + c[1]);
        ArchiveReader h(P(c[0]));
        ASSERT_TRUE(h.IsArchive());
        {
            Extraction x;
            ASSERT_TRUE(h.ExtractEntry("docs/readme.txt", x));
            ExpectPrivateFolder(x);
            std::string path = x.PathOf("docs/readme.txt");
            EXPECT_EQ(path, x.Folder() + "readme.txt"); // the file name part only
            EXPECT_EQ(ReadFile(path), text);
            struct stat st;
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_NEAR(static_cast<double>(st.st_mtime), 1298989810.0, 2.0);
            ASSERT_TRUE(h.ExtractEntry("docs/sub/deep.bin", x)); // a second one beside it
            EXPECT_EQ(ReadFile(x.Folder() + "deep.bin"), bin);
            EXPECT_FALSE(h.ExtractEntry("docs/missing.txt", x));
            EXPECT_FALSE(h.ExtractEntry("docs/", x));
            EXPECT_EQ(x.Files().size(), 2u);
        }
        EXPECT_TRUE(ArchLeftovers().empty()); // only the extraction's own folder went away
    }
    // RAR, which no tool here writes.
    ArchiveReader rar(Shipped("rar_compress_normal.rar"));
    Extraction x;
    ASSERT_TRUE(rar.ExtractEntry("testdir/test.txt", x));
    EXPECT_EQ(ReadFile(x.PathOf("testdir/test.txt")), "test text document\r\n");
    ASSERT_TRUE(rar.ExtractEntry("LibarchiveAddingTest.html", x));
    EXPECT_EQ(ReadFile(x.PathOf("LibarchiveAddingTest.html")).size(), 20111u);
    // A second entry of the same file name part replaces the first one's file.
    ArchiveReader sfx(Shipped("rar_sfx.exe"));
    ASSERT_TRUE(sfx.ExtractEntry("test.txt", x));
    EXPECT_EQ(ReadFile(x.PathOf("test.txt")), "test text file\r\n");
    EXPECT_EQ(x.PathOf("testdir/test.txt"), "");
    EXPECT_EQ(x.Files().size(), 2u);
}

// Sparse tar entries (GNU and POSIX forms) come out whole, their holes, a trailing one too,
// as zero bytes.
TEST_F(ArchiveExtract, SparseEntriesKeepTheirHoles) {
    tmp.File("src/holes.bin", "");
    Sh("cd src && printf start | dd of=holes.bin bs=1 seek=0 conv=notrunc 2>/dev/null && "
       "printf middle | dd of=holes.bin bs=1 seek=300000 conv=notrunc 2>/dev/null && "
       "truncate -s 1000000 holes.bin && tar --sparse --format=gnu -cf ../gnu.tar holes.bin && "
       "tar --sparse --format=posix -cf ../pax.tar holes.bin");
    std::string want = ReadFile(P("src/holes.bin"));
    ASSERT_EQ(want.size(), 1000000u);
    for (const char* f : {"gnu.tar", "pax.tar"}) {
        SCOPED_TRACE(f);
        ArchiveReader h(P(f));
        Extraction x;
        ASSERT_TRUE(h.ExtractEntry("holes.bin", x));
        EXPECT_EQ(ReadFile(x.PathOf("holes.bin")), want);
    }
}

TEST_F(ArchiveExtract, ListOfEntriesKeepsTheirFolders) {
    MakeSource();
    Sh("cd src && zip -qr ../t.zip . && arj a -r ../t.arj '*' >/dev/null");
    for (const char* f : {"t.zip", "t.arj"}) {
        SCOPED_TRACE(f);
        ArchiveReader h(P(f));
        Extraction x;
        ASSERT_TRUE(h.ExtractEntries({"docs/readme.txt", "docs/sub/deep.bin", "top.txt"}, x));
        EXPECT_EQ(ReadFile(x.Folder() + "docs/readme.txt"), text);
        EXPECT_EQ(ReadFile(x.Folder() + "docs/sub/deep.bin"), bin);
        EXPECT_EQ(ReadFile(x.Folder() + "top.txt"), "top\n");
        EXPECT_EQ(x.PathOf("docs/sub/deep.bin"), x.Folder() + "docs/sub/deep.bin");
        // One name missing: false, and the others are there for the caller.
        Extraction y;
        EXPECT_FALSE(h.ExtractEntries({"top.txt", "nothing.txt"}, y));
        EXPECT_EQ(ReadFile(y.PathOf("top.txt")), "top\n");
        std::string folder = x.Folder();
        x.Remove();
        y.Remove();
        EXPECT_FALSE(Exists(folder));
        EXPECT_TRUE(ArchLeftovers().empty());
    }
}

TEST_F(ArchiveExtract, NameTwiceInTheArchiveIsNoSingleEntry) {
    tmp.File("v/a.txt", "first");
    Sh("cd v && tar -cf ../dup.tar a.txt && echo second > a.txt && tar -rf ../dup.tar a.txt");
    ArchiveReader h(P("dup.tar"));
    Extraction x;
    EXPECT_FALSE(h.ExtractEntry("a.txt", x));
    EXPECT_TRUE(x.Files().empty());
    EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    // In a list the first of them is extracted.
    ASSERT_TRUE(h.ExtractEntries({"a.txt"}, x));
    EXPECT_EQ(ReadFile(x.PathOf("a.txt")), "first");
    // A single entry that fails (its name twice, its data damaged) leaves an earlier file of
    // the same name and the list of files as they were; one that is out whole replaces it.
    tmp.File("w/a.txt", WordText(100000, 3));
    Sh("cd w && tar -cf ../long.tar a.txt && cd ../v && echo third > a.txt && tar -cf ../one.tar "
       "a.txt");
    WriteFile(P("cut.tar"), ReadFile(P("long.tar")).substr(0, 50000));
    for (const char* name : {"dup.tar", "cut.tar"}) {
        SCOPED_TRACE(name);
        ArchiveReader again(P(name));
        EXPECT_FALSE(again.ExtractEntry("a.txt", x));
        EXPECT_EQ(ReadFile(x.PathOf("a.txt")), "first");
        EXPECT_EQ(x.Files().size(), 1u);
        EXPECT_EQ(FilesBelow(x.Folder()).size(), 1u);
    }
    ArchiveReader one(P("one.tar"));
    ASSERT_TRUE(one.ExtractEntry("a.txt", x));
    EXPECT_EQ(ReadFile(x.PathOf("a.txt")), "third\n");
    EXPECT_EQ(x.Files().size(), 1u);
    EXPECT_EQ(FilesBelow(x.Folder()).size(), 1u);
}

// Entries extracted from the listing's callback come from where the listing stands: once the
// names are counted the archive is never opened again (here it is gone from its folder), and
// a name that occurs twice is still no single entry. Several entries at once are extracted in
// one pass, the names that occur twice left out.
TEST_F(ArchiveExtract, EntriesOfAListingComeFromItsOnePass) {
    MakeSource();
    tmp.File("v/a.txt", "first");
    Sh("cd src && tar -cf ../t.tar docs top.txt && cd ../v && tar -rf ../t.tar a.txt && "
       "echo second > a.txt && tar -rf ../t.tar a.txt && cd ../src && zip -qr ../t.zip . && "
       "arj a -r ../t.arj '*' >/dev/null");
    for (const char* f : {"t.tar", "t.zip", "t.arj"}) {
        SCOPED_TRACE(f);
        const std::string copy = P(std::string("listed-") + f);
        WriteFile(copy, ReadFile(P(f)));
        ArchiveReader* self = nullptr;
        std::map<std::string, std::string> got;
        Extraction x;
        ArchiveReader h(copy, [&](const ArchiveEntry& e, bool&) {
            if (e.Attributes & 0x10) return;
            if (self->ExtractEntry(e.Name, x)) got[e.Name] = ReadFile(x.PathOf(e.Name));
            x.Clear();
            unlink(copy.c_str());
        });
        self = &h;
        ASSERT_TRUE(h.ListEntries());
        EXPECT_EQ(got["docs/readme.txt"], text);
        EXPECT_EQ(got["docs/sub/deep.bin"], bin);
        EXPECT_EQ(got["top.txt"], "top\n");
        EXPECT_EQ(got.count("a.txt"), 0u);
        EXPECT_EQ(got.size(), 3u);
        EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    ArchiveReader t(P("t.tar"));
    Extraction y;
    EXPECT_EQ(t.ExtractUniqueEntries({"a.txt", "top.txt", "docs/readme.txt", "none"}, y), 2u);
    EXPECT_EQ(ReadFile(y.PathOf("top.txt")), "top\n");
    EXPECT_EQ(ReadFile(y.PathOf("docs/readme.txt")), text);
    EXPECT_TRUE(y.PathOf("a.txt").empty());
    // Entries of one file name in several folders, and one whose stored path climbs out, each
    // under a name of its own inside the extraction's folder.
    tmp.File("u/a/same.txt", "in a\n");
    tmp.File("u/b/same.txt", "in b\n");
    tmp.File("u/up.txt", "up\n");
    Sh("cd u && tar -cPf ../u.tar a/same.txt b/same.txt --transform='s,^up,../up,' up.txt");
    ArchiveReader u(P("u.tar"));
    Extraction z;
    ASSERT_EQ(u.ExtractUniqueEntries({"a/same.txt", "b/same.txt", "../up.txt"}, z), 3u);
    EXPECT_EQ(ReadFile(z.PathOf("a/same.txt")), "in a\n");
    EXPECT_EQ(ReadFile(z.PathOf("b/same.txt")), "in b\n");
    EXPECT_EQ(ReadFile(z.PathOf("../up.txt")), "up\n");
    EXPECT_EQ(z.PathOf("../up.txt").rfind(z.Folder(), 0), 0u);
    const std::string folder = z.Folder();
    z.Remove();
    EXPECT_FALSE(Exists(folder));
}

TEST_F(ArchiveExtract, HostileNamesLinksAndDevicesStayInside) {
    // Outside targets that a careless extraction would write or follow.
    std::string outside = tmp.Folder("outside");
    tmp.File("w/dotdot.txt", "evil");
    tmp.File("w/abs.txt", "evil");
    tmp.File("w/through.txt", "evil");
    tmp.File("w/SKRspill", "entry data");
    tmp.File("w/ok.txt", "fine");
    Sh("cd w && ln -s " + ShellQuote(outside) +
       " lnk && ln -s /etc/passwd pw && "
       "tar -cPf ../h.tar --transform='s,^dotdot,../../evil,;s,^abs," +
       outside +
       "abs,;s,^through,lnk/through,' lnk pw dotdot.txt abs.txt through.txt SKRspill ok.txt");
    tmp.File("m/entries.mtree",
             "#mtree\ndev type=char device=native,1,3\nfifo type=fifo\n"
             "blk type=block device=native,7,0\nok.txt type=file contents=ok.txt\n");
    Sh("cp w/ok.txt m/ && cd m && bsdtar -cf ../dev.tar @entries.mtree");
    Sh("cd w && zip -qy ../h.zip lnk pw ok.txt ../w/dotdot.txt && "
       "7z a -bd -spf ../h.7z " +
       ShellQuote(P("w/abs.txt")) + " >/dev/null");
    // A file named like a spill file in the work folder itself must stay untouched.
    WriteFile(work + "SKRspill", "spill");

    for (const char* f : {"h.tar", "dev.tar", "h.zip", "h.7z"}) {
        SCOPED_TRACE(f);
        auto entries = ListAll(P(f));
        ASSERT_FALSE(entries.empty());
        ArchiveReader h(P(f));
        std::vector<std::string> all;
        for (const auto& e : entries) {
            all.push_back(e.Name);
            Extraction one;
            bool ok = h.ExtractEntry(e.Name, one);
            // Links and devices are never written; plain files are, inside the folder.
            if (e.Attributes & 0x04) {
                EXPECT_FALSE(ok) << e.Name;
            }
            if (ok) {
                EXPECT_EQ(one.PathOf(e.Name).rfind(one.Folder(), 0), 0u);
                struct stat st;
                ASSERT_EQ(lstat(one.PathOf(e.Name).c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
            }
        }
        Extraction x;
        h.ExtractEntries(all, x);
        for (const auto& [name, path] : x.Files()) {
            EXPECT_EQ(path.rfind(x.Folder(), 0), 0u) << name;
            EXPECT_EQ(path.find("/../"), std::string::npos) << name;
            struct stat st;
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        }
        EXPECT_TRUE(x.PathOf("../../evil.txt").empty());
        EXPECT_TRUE(FilesBelow(outside).empty());
        EXPECT_FALSE(Exists(tmp.Path() + "evil.txt"));
        EXPECT_FALSE(Exists(work + "evil.txt"));
        EXPECT_EQ(ReadFile(work + "SKRspill"), "spill");
    }
    // The absolute name lands below the folder, the spill-like name beside the others.
    ArchiveReader h(P("h.tar"));
    Extraction x;
    ASSERT_TRUE(h.ExtractEntries({outside + "abs.txt", "SKRspill", "lnk/through.txt"}, x));
    EXPECT_EQ(x.PathOf(outside + "abs.txt"), x.Folder() + outside.substr(1) + "abs.txt");
    EXPECT_EQ(ReadFile(x.PathOf("SKRspill")), "entry data");
    EXPECT_EQ(ReadFile(x.PathOf("lnk/through.txt")), "evil"); // a real folder "lnk", no link
    x.Remove();
    EXPECT_EQ(ReadFile(work + "SKRspill"), "spill");
    EXPECT_TRUE(ArchLeftovers().empty());
}

// Entries whose stored path has ".." parts: one on its own is extracted under its file name
// part, inside the extraction folder; with their folders kept they are refused.
TEST_F(ArchiveExtract, DotDotEntriesAloneUnderTheirFileName) {
    tmp.File("w/e1.txt", "evil one");
    tmp.File("w/e3.txt", "evil three");
    tmp.File("w/e4.txt", "evil four");
    Sh("cd w && tar -cPf ../dd.tar --transform='s,^e1,../evil1,;s,^e3,sub/../../evil3,;"
       "s,^e4,..\\..\\evil4,' e1.txt e3.txt e4.txt");
    tmp.Folder("w/z/sub");
    Sh("cd w/z/sub && zip -q ../../../dd.zip ../../e1.txt");
    struct Case {
        const char* archive;
        std::string entry, file, content;
        bool keptRefused; // a backslash is no folder delimiter in a stored path on Linux
    } cases[] = {
        {"dd.tar", "../evil1.txt", "evil1.txt", "evil one", true},
        {"dd.tar", "sub/../../evil3.txt", "evil3.txt", "evil three", true},
        {"dd.tar", "..\\..\\evil4.txt", "evil4.txt", "evil four", false},
        {"dd.zip", "../../e1.txt", "e1.txt", "evil one", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Find(ListAll(P(c.archive)), c.entry)) << c.entry;
        ArchiveReader h(P(c.archive));
        Extraction one;
        ASSERT_TRUE(h.ExtractEntry(c.entry, one)) << c.entry;
        EXPECT_EQ(one.PathOf(c.entry), one.Folder() + c.file);
        EXPECT_EQ(ReadFile(one.PathOf(c.entry)), c.content);
        Extraction kept;
        EXPECT_EQ(h.ExtractEntries({c.entry}, kept), !c.keptRefused) << c.entry;
        if (c.keptRefused) {
            EXPECT_TRUE(kept.Files().empty());
        } else {
            EXPECT_EQ(kept.PathOf(c.entry), kept.Folder() + c.entry);
        }
    }
    EXPECT_FALSE(Exists(tmp.Path() + "evil1.txt"));
    EXPECT_FALSE(Exists(work + "evil1.txt"));
    EXPECT_FALSE(Exists(work + "arch/evil1.txt"));
    EXPECT_TRUE(ArchLeftovers().empty());
}

TEST_F(ArchiveExtract, RemoveDeletesOnlyWhatWasExtracted) {
    tmp.File("src/a/b.txt", "b");
    Sh("cd src && zip -qr ../t.zip a");
    ArchiveReader h(P("t.zip"));
    Extraction x;
    ASSERT_TRUE(h.ExtractEntries({"a/b.txt"}, x));
    // Someone puts a file of their own into the extraction folder.
    WriteFile(x.Folder() + "a/mine.txt", "mine");
    std::string folder = x.Folder();
    x.Remove();
    EXPECT_FALSE(Exists(folder + "a/b.txt"));
    EXPECT_EQ(ReadFile(folder + "a/mine.txt"), "mine");
}

TEST_F(ArchiveExtract, EncryptedEntriesFailWithoutAsking) {
    tmp.File("src/secret.txt", WordText(5000, 3));
    Sh("cd src && zip -q -P pass ../enc.zip secret.txt && "
       "7z a -bd -ppass ../enc.7z secret.txt >/dev/null && "
       "7z a -bd -ppass -mhe=on ../hdr.7z secret.txt >/dev/null && "
       "arj a -gpass ../enc.arj secret.txt >/dev/null");
    struct Case {
        std::string path, entry;
    } cases[] = {
        {P("enc.zip"), "secret.txt"},
        {P("enc.7z"), "secret.txt"},
        {P("enc.arj"), "secret.txt"},
        {Shipped("7zip_encryption.7z"), "bar.txt"},
        {Shipped("rar4_encrypted.rar"), "b.txt"},
        {Shipped("rar5_encrypted.rar"), "d.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto entries = ListAll(c.path);
        EXPECT_TRUE(Find(entries, c.entry)); // listed all the same
        ArchiveReader h(c.path);
        Extraction x;
        EXPECT_FALSE(h.ExtractEntry(c.entry, x));
        EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    // Encrypted headers: nothing to list, nothing asked.
    EXPECT_TRUE(ListAll(P("hdr.7z")).empty());
}

TEST_F(ArchiveExtract, DamagedDataFailsAndLeavesNothing) {
    tmp.File("src/a.txt", WordText(200000, 5));
    Sh("cd src && zip -q ../t.zip a.txt && 7z a -bd ../t.7z a.txt >/dev/null && "
       "arj a -m1 ../t1.arj a.txt >/dev/null && arj a -m4 ../t4.arj a.txt >/dev/null && "
       "gcab -cz ../t.cab a.txt && tar -cf ../t.tar a.txt");
    for (const char* f : {"t.zip", "t.7z", "t1.arj", "t4.arj", "t.cab"}) {
        SCOPED_TRACE(f);
        std::string data = ReadFile(P(f));
        for (size_t at : {data.size() / 2, data.size() / 3})
            data[at] = static_cast<char>(data[at] ^ 0x55);
        WriteFile(P(std::string("bad-") + f), data);
        ArchiveReader h(P(std::string("bad-") + f));
        Extraction x;
        EXPECT_FALSE(h.ExtractEntry("a.txt", x));
        EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    // A cabinet whose data block is damaged: libarchive must not be asked for a further header
    // (its skip over the rest of the broken block reads through a null pointer).
    {
        ArchiveReader h(Shipped("cab_skip_malformed.cab"));
        Extraction x;
        EXPECT_FALSE(h.ExtractEntry("0/@", x));
        EXPECT_FALSE(h.ExtractEntries({"0/@"}, x));
        EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    // A stored ZIP entry without data whose headers claim 100 MB (a damaged header: the
    // check sum of no bytes is 0): the missing part is no hole to fill with zeros.
    {
        tmp.File("src/empty", "");
        Sh("cd src && zip -q -0 ../stored.zip empty");
        std::string zip = ReadFile(P("stored.zip"));
        auto claim = [&](size_t at) {
            for (int i = 0; i < 4; ++i)
                zip[at + i] = static_cast<char>((100000000 >> (8 * i)) & 0xFF);
        };
        size_t central = zip.find("PK\x01\x02");
        ASSERT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
        ASSERT_NE(central, std::string::npos);
        claim(22);           // the local header's uncompressed size
        claim(central + 24); // the central directory's
        WriteFile(P("claims.zip"), zip);
        auto entries = ListAll(P("claims.zip"));
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].Size, 100000000);
        ArchiveReader h(P("claims.zip"));
        Extraction x;
        EXPECT_FALSE(h.ExtractEntry("empty", x));
        EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    // A tar cut inside the data.
    std::string tar = ReadFile(P("t.tar"));
    WriteFile(P("cut.tar"), tar.substr(0, 100000));
    ArchiveReader h(P("cut.tar"));
    Extraction x;
    EXPECT_FALSE(h.ExtractEntry("a.txt", x));
    EXPECT_TRUE(FilesBelow(x.Folder()).empty());
}

// A tar header by hand: a size no file system has room for (base-256 size field).
std::string HugeTarHeader(const std::string& name, uint64_t size) {
    std::string h(512, '\0');
    name.copy(h.data(), 100);
    std::string("0000644").copy(h.data() + 100, 7);
    std::string("0000000").copy(h.data() + 108, 7);
    std::string("0000000").copy(h.data() + 116, 7);
    h[124] = static_cast<char>(0x80);
    for (int i = 0; i < 8; ++i) h[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    std::string("12345670123").copy(h.data() + 136, 11);
    h[156] = '0';
    std::string("ustar").copy(h.data() + 257, 5);
    h[263] = '0';
    h[264] = '0';
    std::string(8, ' ').copy(h.data() + 148, 8);
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    char chk[8];
    snprintf(chk, sizeof chk, "%06o", sum);
    std::string(chk, 6).copy(h.data() + 148, 6);
    h[154] = '\0';
    return h;
}

TEST_F(ArchiveExtract, EntryLargerThanTheFreeSpaceIsRefused) {
    const uint64_t huge = 1ULL << 52; // 4 PiB
    WriteFile(P("huge.tar"), HugeTarHeader("huge.bin", huge) + std::string(4096, 'x'));
    auto entries = ListAll(P("huge.tar"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Size, static_cast<int64_t>(huge));
    ASSERT_LT(FreeSpaceOfPath(work), static_cast<int64_t>(huge));
    ArchiveReader h(P("huge.tar"));
    Extraction x;
    EXPECT_FALSE(h.ExtractEntry("huge.bin", x));
    EXPECT_TRUE(FilesBelow(x.Folder()).empty());
}

// A decompression bomb: an entry that expands far beyond what its archive holds is refused
// (and counted), nothing of it stays; an entry that does not compress, or one within the bound,
// comes out whole. The floor is lowered here so that small files show the rule.
TEST_F(ArchiveExtract, EntriesThatExpandBeyondTheBoundAreRefused) {
    EngineTuning saved = Tuning();
    Tuning().ExpansionFloor = 1 << 20;
    Tuning().MaxExpansionRatio = 100;
    tmp.File("src/zeros.bin", std::string(4 << 20, '\0'));
    tmp.File("src/random.bin", RandomBytes(4 << 20, 5));
    tmp.File("src/small.txt", std::string(512 << 10, 'a')); // below the floor
    Sh("cd src && zip -q -9 ../bomb.zip zeros.bin small.txt && 7z a -bd ../bomb.7z zeros.bin "
       ">/dev/null");
    Sh("cd src && zip -q -9 ../z.zip random.bin small.txt");
    struct Case {
        const char* archive;
        const char* entry;
        int64_t maxEntry;
        bool out;
    } cases[] = {
        {"bomb.zip", "zeros.bin", int64_t(1) << 40, false},
        {"bomb.7z", "zeros.bin", int64_t(1) << 40, false},
        {"bomb.zip", "small.txt", int64_t(1) << 40, true},
        {"z.zip", "random.bin", int64_t(1) << 40, true},
        {"z.zip", "small.txt", int64_t(1) << 40, true},
        {"z.zip", "random.bin", 1 << 20, false}, // beyond the bound for every entry
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + " " + c.entry);
        Tuning().MaxEntryBytes = c.maxEntry;
        uint64_t before = RefusedEntries().Count;
        ArchiveReader h(P(c.archive));
        Extraction x;
        EXPECT_EQ(h.ExtractEntry(c.entry, x), c.out);
        EXPECT_EQ(RefusedEntries().Count, before + (c.out ? 0 : 1));
        if (c.out)
            EXPECT_EQ(ReadFile(x.PathOf(c.entry)), ReadFile(P(std::string("src/") + c.entry)));
        else
            EXPECT_TRUE(FilesBelow(x.Folder()).empty());
    }
    EXPECT_NE(RefusedEntries().Last.find("*(random.bin)"), std::string::npos);
    Tuning() = saved;
}

} // namespace
} // namespace skr::test

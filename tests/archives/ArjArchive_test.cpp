// The ARJ reader against archives written by arj: every method on data of every kind, headers
// of Unix and DOS hosts, self-extracting and multi-volume archives, and damaged data.
#include "tests/archives/ArchiveFixture.h"

#include "archives/ArjArchive.h"
#include "archives/ArjDecoder.h"
#include "base/DateTime.h"

#include <random>
#include <sys/stat.h>

namespace skr::test {
namespace {

class ArjTest : public ArchiveTest {
protected:
    // Everything the reader gives for an archive: names with their data (empty when the
    // data cannot be read).
    std::vector<std::pair<FormatEntry, std::string>> ReadAll(const std::string& path,
                                                             bool* opened = nullptr) {
        std::vector<std::pair<FormatEntry, std::string>> all;
        ArjArchive a;
        bool ok = a.Open(path);
        if (opened) *opened = ok;
        if (!ok) return all;
        FormatEntry e;
        while (a.NextEntry(e) == ArchiveFormat::Next::Entry) {
            std::string data;
            bool read = a.ReadData([&](const uint8_t* d, size_t n) {
                data.append(reinterpret_cast<const char*>(d), n);
                return true;
            });
            if (!read) data = "<failed>";
            all.emplace_back(e, data);
        }
        return all;
    }
};

TEST_F(ArjTest, EveryMethodOnEveryKindOfData) {
    std::mt19937 rng(42);
    std::string runs;
    while (runs.size() < 150000)
        runs += std::string(1 + rng() % 300, static_cast<char>('a' + rng() % 3));
    const std::pair<const char*, std::string> files[] = {
        {"empty.dat", ""},
        {"one.dat", "x"},
        {"short.txt", "hello, arj\n"},
        {"words.txt", WordText(400000, 1)}, // many blocks, long distances
        {"random.bin", RandomBytes(90000, 2)},
        {"runs.bin", runs},                       // long matches
        {"zeros.bin", std::string(300000, '\0')}, // the longest matches, all the time
        {"window.bin",
         RandomBytes(26000, 3) + RandomBytes(26000, 3)}, // a match near the window's end
    };
    for (const auto& [name, data] : files) tmp.File(std::string("src/") + name, data);
    for (int method = 0; method <= 4; ++method) {
        SCOPED_TRACE("method " + std::to_string(method));
        std::string arj = "m" + std::to_string(method) + ".arj";
        Sh("cd src && arj a -m" + std::to_string(method) + " ../" + arj + " '*' >/dev/null");
        auto all = ReadAll(P(arj));
        ASSERT_EQ(all.size(), std::size(files));
        for (const auto& [entry, data] : all) {
            std::string expected;
            for (const auto& f : files)
                if (entry.Name == f.first) expected = f.second;
            EXPECT_EQ(entry.Size, static_cast<int64_t>(expected.size())) << entry.Name;
            EXPECT_TRUE(data == expected) << entry.Name << ": " << data.size() << " bytes";
        }
    }
}

TEST_F(ArjTest, TextModeAndFoldersAndUnixHeaders) {
    tmp.File("src/notes/a.txt", "line one\nline two\n" + WordText(5000, 9));
    tmp.File("src/ro.txt", "read only");
    chmod(P("src/ro.txt").c_str(), 0444);
    tmp.File("src/d/.hidden", "h"); // arj itself loops on a hidden name given directly
    SetMTime(P("src/notes/a.txt"), 1300000000);
    Sh("cd src && ln -s ro.txt link && arj a -t1 ../text.arj 'notes/*' ro.txt >/dev/null && "
       "arj a -a1 ../links.arj link 'd/*' >/dev/null");
    auto all = ReadAll(P("text.arj"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first.Name, "notes/a.txt");
    EXPECT_EQ(all[0].second, ReadFile(P("src/notes/a.txt")));
    EXPECT_EQ(all[0].first.Modified, FileTimeToDateTime(1300000000, 0)); // Unix time, local
    EXPECT_EQ(all[0].first.Attributes, 0x20);
    EXPECT_EQ(all[1].first.Name, "ro.txt");
    EXPECT_EQ(all[1].first.Attributes, 0x21);
    auto links = ReadAll(P("links.arj"));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].first.Type, EntryType::Link);
    EXPECT_EQ(links[0].first.Attributes & 0x04, 0x04);
    EXPECT_EQ(links[0].second, "<failed>"); // a link is never read as data
    EXPECT_EQ(links[1].first.Attributes & 0x02, 0x02);
}

// A DOS archive by hand: main header, one stored entry with DOS time and attributes and a
// backslash path, end marker: the layout of archives made on a DOS host.
std::string DosArj(const std::string& name, const std::string& data, uint16_t attributes) {
    auto le16 = [](std::string& s, uint32_t v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    auto le32 = [&](std::string& s, uint32_t v) {
        le16(s, v & 0xFFFF);
        le16(s, v >> 16);
    };
    auto header = [&](uint8_t type, uint32_t time, uint32_t size, uint32_t crc, uint16_t mode,
                      const std::string& fname) {
        std::string b;
        b += static_cast<char>(30);
        b += static_cast<char>(6); // version
        b += static_cast<char>(1);
        b += static_cast<char>(0); // host MS-DOS
        b += static_cast<char>(0); // flags
        b += static_cast<char>(0); // stored
        b += static_cast<char>(type);
        b += static_cast<char>(0);
        le32(b, time);
        le32(b, size);
        le32(b, size);
        le32(b, crc);
        le16(b, 0);
        le16(b, mode);
        le16(b, 0);
        b += fname;
        b += '\0';
        b += '\0'; // no comment
        std::string h("\x60\xEA", 2);
        le16(h, static_cast<uint32_t>(b.size()));
        h += b;
        le32(h, ArjCrc32(0, reinterpret_cast<const uint8_t*>(b.data()), b.size()));
        le16(h, 0); // no extended header
        return h;
    };
    // 2011-03-01 14:30:10 as a DOS date and time.
    uint32_t dos = ((2011 - 1980) << 25) | (3 << 21) | (1 << 16) | (14 << 11) | (30 << 5) | 5;
    uint32_t crc = ArjCrc32(0, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    return header(2, dos, 0, 0, 0, "DOS.ARJ") +
           header(0, dos, static_cast<uint32_t>(data.size()), crc, attributes, name) + data +
           std::string("\x60\xEA\0\0", 4);
}

TEST_F(ArjTest, DosHeadersKeepTheirTimesAttributesAndPaths) {
    WriteFile(P("dos.arj"), DosArj("DOCS\\README.TXT", "dos data", 0x23));
    auto all = ReadAll(P("dos.arj"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first.Name, "DOCS/README.TXT");
    EXPECT_EQ(all[0].first.Attributes, 0x23);
    EXPECT_EQ(all[0].first.Modified, EncodeDateTime({2011, 3, 1, 14, 30, 10, 0}));
    EXPECT_EQ(all[0].second, "dos data");
    // The handler sees the same through its one interface.
    auto entries = ListAll(P("dos.arj"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, "DOCS/README.TXT");
    // A self-extracting program: the archive behind some program code.
    WriteFile(P("setup.exe"), "MZ" + RandomBytes(40000, 4) + DosArj("A.TXT", "sfx", 0x20));
    auto sfx = ListAll(P("setup.exe"));
    ASSERT_EQ(Names(sfx), std::vector<std::string>{"A.TXT"});
    ArchiveReader h(P("setup.exe"));
    Extraction x;
    ASSERT_TRUE(h.ExtractEntry("A.TXT", x));
    EXPECT_EQ(ReadFile(x.PathOf("A.TXT")), "sfx");
}

TEST_F(ArjTest, VolumesGarbledAndDamagedDataFail) {
    tmp.File("src/big.bin", RandomBytes(120000, 5));
    tmp.File("src/words.txt", WordText(100000, 6));
    Sh("cd src && arj a -v50k -y ../vol.arj big.bin >/dev/null && "
       "arj a -gsecret ../garbled.arj words.txt >/dev/null && arj a -m1 ../ok.arj words.txt "
       ">/dev/null");
    // The first volume lists the entry, but its data goes on in the next volume.
    auto vol = ReadAll(P("vol.arj"));
    ASSERT_EQ(vol.size(), 1u);
    EXPECT_FALSE(vol[0].first.Readable);
    EXPECT_EQ(vol[0].second, "<failed>");
    auto garbled = ReadAll(P("garbled.arj"));
    ASSERT_EQ(garbled.size(), 1u);
    EXPECT_TRUE(garbled[0].first.Encrypted);
    EXPECT_EQ(garbled[0].second, "<failed>");
    // A changed byte in the data: the check sum (or the code tables) catch it.
    std::string ok = ReadFile(P("ok.arj"));
    for (size_t at : {ok.size() / 2, ok.size() - 40}) {
        std::string bad = ok;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        WriteFile(P("bad.arj"), bad);
        auto all = ReadAll(P("bad.arj"));
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].second, "<failed>") << at;
    }
}

// Random damage anywhere in archives of every method: the reader ends every listing and every
// read, without crashing, and never gives more bytes than an entry's size.
TEST_F(ArjTest, RandomDamageNeverHangsOrOverruns) {
    tmp.File("src/a.txt", WordText(60000, 7));
    tmp.File("src/b.bin", RandomBytes(3000, 8));
    std::vector<std::string> archives;
    for (int m = 0; m <= 4; ++m) {
        std::string f = "r" + std::to_string(m) + ".arj";
        Sh("cd src && arj a -m" + std::to_string(m) + " ../" + f + " a.txt b.bin >/dev/null");
        archives.push_back(ReadFile(P(f)));
    }
    std::mt19937 rng(1234);
    int listed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string data = archives[round % archives.size()];
        int changes = 1 + static_cast<int>(rng() % 8);
        for (int c = 0; c < changes; ++c) data[rng() % data.size()] = static_cast<char>(rng());
        if (round % 7 == 0) data.resize(rng() % data.size());
        WriteFile(P("fuzz.arj"), data);
        ArjArchive a;
        if (!a.Open(P("fuzz.arj"))) continue;
        FormatEntry e;
        int entries = 0;
        while (a.NextEntry(e) == ArchiveFormat::Next::Entry && entries < 100) {
            ++entries;
            uint64_t got = 0;
            a.ReadData([&](const uint8_t*, size_t n) {
                got += n;
                return true;
            });
            EXPECT_LE(got, static_cast<uint64_t>(e.Size));
        }
        EXPECT_LT(entries, 100);
        listed += entries;
    }
    EXPECT_GT(listed, 0);
}

TEST(ArjCrc, KnownValue) {
    const std::string s = "123456789";
    EXPECT_EQ(ArjCrc32(0, reinterpret_cast<const uint8_t*>(s.data()), s.size()), 0xCBF43926u);
    // Continued in pieces gives the same.
    uint32_t c = ArjCrc32(0, reinterpret_cast<const uint8_t*>(s.data()), 4);
    EXPECT_EQ(ArjCrc32(c, reinterpret_cast<const uint8_t*>(s.data()) + 4, 5), 0xCBF43926u);
}

} // namespace
} // namespace skr::test

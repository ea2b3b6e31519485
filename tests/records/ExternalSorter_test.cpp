// The sorter on its own: the command text it accepts and refuses, the character order of text
// keys, and files that need several runs and merge passes.
#include "records/ExternalSorter.h"

#include "base/TextCase.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

namespace skr {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SortParamRecord Params(const std::string& in, const std::string& out, const std::string& log = "") {
    SortParamRecord p;
    std::memset(&p, 0, sizeof p);
    p.RecSize = 1069;
    p.Reserved264 = -1;
    std::strncpy(p.InputFile, in.c_str(), sizeof p.InputFile - 1);
    std::strncpy(p.OutputFile, out.c_str(), sizeof p.OutputFile - 1);
    std::strncpy(p.LogFile, log.c_str(), sizeof p.LogFile - 1);
    return p;
}

// Create, sort and free as the program does; returns the first failing status.
int32_t SortWith(const std::string& command, const SortParamRecord& p) {
    SortHandle* h = nullptr;
    int32_t st = CreateSorter(&h, command.c_str(), &p);
    if (st != kSortOk) {
        EXPECT_EQ(h, nullptr);
        return st;
    }
    st = RunSorter(h);
    int32_t freed = FreeSorter(h);
    return st != kSortOk ? st : freed;
}

std::string Message(int32_t status) {
    char buf[513];
    int32_t len = 512;
    SorterMessage(status, buf, &len);
    return std::string(buf, static_cast<size_t>(len));
}

TEST(ExternalSorter, AcceptsCommandsWithFreeSpacingAndCase) {
    SortCommand cmd;
    std::string err;
    ASSERT_TRUE(ParseSortCommand(
        "FILETYPE(FIXED,804)\r\nKEY(StringN, ASC,  0, 21, 200)\r\nkey(longint64,desc,0,8)\n"
        "  KEY( Double , DESC ,   0, 0 )  \r\n\r\nKEY(LongInt, ASC,    0, 16)",
        cmd, err))
        << err;
    EXPECT_EQ(cmd.RecordSize, 804u);
    ASSERT_EQ(cmd.Keys.size(), 4u);
    EXPECT_EQ(cmd.Keys[0].Type, SortKeyType::String);
    EXPECT_EQ(cmd.Keys[0].Offset, 21u);
    EXPECT_EQ(cmd.Keys[0].Length, 200u);
    EXPECT_FALSE(cmd.Keys[0].Descending);
    EXPECT_EQ(cmd.Keys[1].Type, SortKeyType::Int64);
    EXPECT_TRUE(cmd.Keys[1].Descending);
    EXPECT_EQ(cmd.Keys[2].Type, SortKeyType::Double);
    EXPECT_EQ(cmd.Keys[3].Type, SortKeyType::Int32);
    EXPECT_EQ(cmd.Keys[3].Offset, 16u);
}

TEST(ExternalSorter, RefusesMalformedCommandsWithAClearMessage) {
    struct Case {
        const char* Command;
        const char* Says; // part of the message
    } cases[] = {
        {"", "empty command"},
        {"\r\n  \r\n", "empty command"},
        {"KEY(Longint64, ASC, 0, 8)", "line 1"},
        {"FILETYPE(VARIABLE,804)\r\nKEY(Longint64, ASC, 0, 8)", "line 1"},
        {"FILETYPE(FIXED,0)\r\nKEY(Longint64, ASC, 0, 8)", "line 1"},
        {"FILETYPE(FIXED,-4)\r\nKEY(Longint64, ASC, 0, 8)", "line 1"},
        {"FILETYPE(FIXED,99999999999999)\r\nKEY(Longint64, ASC, 0, 8)", "line 1"},
        {"FILETYPE(FIXED,804)", "no key"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint32, ASC, 0, 8)", "unknown key type"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, UP, 0, 8)", "ASC or DESC"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 1, 8)", "third value"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0)", "takes 4 values"},
        {"FILETYPE(FIXED,804)\r\nKEY(StringN, ASC, 0, 21)", "takes 5 values"},
        {"FILETYPE(FIXED,804)\r\nKEY(StringN, ASC, 0, 21, 0)", "invalid key length"},
        {"FILETYPE(FIXED,804)\r\nKEY(StringN, ASC, 0, 700, 200)", "outside the record"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, 800)", "outside the record"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, x8)", "invalid key offset"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, 8", "line 2"},
        {"FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, 8) junk", "line 2"},
        {"FILETYPE(FIXED,804)\r\nKEY((Longint64), ASC, 0, 8)", "line 2"},
        {"FILETYPE(FIXED,804)\r\nSORT(Longint64, ASC, 0, 8)", "line 2"},
    };
    test::TempDir dir;
    std::string in = dir.File("in", std::string(804, 'x'));
    for (const Case& c : cases) {
        SortCommand cmd;
        std::string err;
        EXPECT_FALSE(ParseSortCommand(c.Command, cmd, err)) << c.Command;
        EXPECT_NE(err.find(c.Says), std::string::npos) << c.Command << " -> " << err;
        EXPECT_EQ(SortWith(c.Command, Params(in, dir.Path() + "out")), kSortBadCommand);
        std::string msg = Message(kSortBadCommand);
        EXPECT_NE(msg.find(c.Says), std::string::npos) << msg;
    }
    SortCommand cmd;
    std::string err;
    EXPECT_FALSE(ParseSortCommand(nullptr, cmd, err));
}

TEST(ExternalSorter, RefusesBadParameterRecordsAndHandles) {
    test::TempDir dir;
    std::string in = dir.File("in", std::string(16, 'x'));
    const std::string cmd = "FILETYPE(FIXED,8)\r\nKEY(Longint64, ASC, 0, 0)\r\n";
    SortParamRecord p = Params(in, dir.Path() + "out");
    p.RecSize = 1068;
    EXPECT_EQ(SortWith(cmd, p), kSortBadParams);
    EXPECT_EQ(SortWith(cmd, Params("", dir.Path() + "out")), kSortBadParams);
    EXPECT_EQ(SortWith(cmd, Params(in, "")), kSortBadParams);
    EXPECT_EQ(SortWith(cmd, Params(in, in)), kSortBadParams);
    // The same file under another name is refused too, and left as it was.
    std::string alias = dir.Path() + "alias";
    ASSERT_EQ(link(in.c_str(), alias.c_str()), 0);
    EXPECT_EQ(SortWith(cmd, Params(in, alias)), kSortBadParams);
    EXPECT_EQ(ReadAll(in), std::string(16, 'x'));
    // An input name without its terminating zero.
    p = Params(in, dir.Path() + "out");
    std::memset(p.InputFile, 'a', sizeof p.InputFile);
    EXPECT_EQ(SortWith(cmd, p), kSortBadParams);
    EXPECT_EQ(CreateSorter(nullptr, cmd.c_str(), &p), kSortBadHandle);
    EXPECT_EQ(RunSorter(nullptr), kSortBadHandle);
    EXPECT_EQ(FreeSorter(nullptr), kSortBadHandle);
}

TEST(ExternalSorter, TextKeysIgnoreCaseAndFollowCodePoints) {
    struct Case {
        const char* A;
        const char* B;
        int Sign;
    } cases[] = {
        {"apple", "Apple", 0},
        {"README.TXT", "readme.txt", 0},
        {"\xC3\x84pfel", "\xC3\xA4PFEL", 0},                         // Äpfel, äPFEL
        {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\xBF\xD0\xA0\xD0\x98", 0}, // При, пРИ
        {"abc", "abd", -1},
        {"ab", "abc", -1}, // the end of a text before any character
        {"", "a", -1},
        {"Zebra", "apple", 1},
        {"_x", "a", 1}, // "_" after the letters (they compare in upper case)
        {"-x", "a", -1},
        {"\xC5\xBF", "S", 0}, // long s is an s
        {"9", "a", -1},
        {"z", "\xC3\xA9", -1},    // é after the ASCII letters
        {"\xC3\xA9", "\xFF", -1}, // a byte that is not UTF-8 after every character
        {"\xC3", "\xC3\xA9", 1},  // a cut sequence counts as a byte, not a character
        {"a\xFF", "a\xFE", 1},
    };
    for (const Case& c : cases) {
        uint8_t a[16] = {}, b[16] = {};
        std::memcpy(a, c.A, std::strlen(c.A));
        std::memcpy(b, c.B, std::strlen(c.B));
        int r = CompareTextKeys(a, b, sizeof a);
        EXPECT_EQ((r > 0) - (r < 0), c.Sign) << c.A << " vs " << c.B;
        r = CompareTextKeys(b, a, sizeof a);
        EXPECT_EQ((r > 0) - (r < 0), -c.Sign) << c.B << " vs " << c.A;
    }
    // Equal keys are exactly the names that the name comparison calls equal.
    const char* names[] = {"k",        "K",        "\xE2\x84\xAA", "\xC4\xB1", "I",
                           "i",        "\xC3\x9F", "SS",           "\xCE\xA3", "\xCF\x82",
                           "\xCF\x83", "\xFF",     "\xC3\xBF",     "\xC5\xB8"};
    for (const char* x : names)
        for (const char* y : names) {
            uint8_t a[8] = {}, b[8] = {};
            std::memcpy(a, x, std::strlen(x));
            std::memcpy(b, y, std::strlen(y));
            EXPECT_EQ(CompareTextKeys(a, b, 8) == 0, SameTextNoCase(x, y)) << x << " vs " << y;
        }
    // Only `length` bytes count, whatever follows.
    uint8_t a[8] = {'a', 'b', 'c', 'X'}, b[8] = {'a', 'b', 'c', 'Y'};
    EXPECT_EQ(CompareTextKeys(a, b, 3), 0);
    EXPECT_LT(CompareTextKeys(a, b, 4), 0);
}

// Records of 40 bytes: a text key of 10 bytes at 0, a double at 10, an int64 at 18, an int32 at
// 26, a running number at 30, random filler that must come out unchanged.
std::vector<uint8_t> RandomRecords(size_t n, size_t recSize, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(n * recSize);
    const char* words[] = {"alpha",       "Alpha", "ALPHA", "beta", "b\xC3\xA9ta",
                           "B\xC3\x89TA", "",      "gamma", "z",    "\xFF\xFE"};
    for (size_t i = 0; i < n; ++i) {
        uint8_t* r = data.data() + i * recSize;
        for (size_t k = 0; k < recSize; ++k) r[k] = static_cast<uint8_t>(rng());
        std::memset(r, 0, 10);
        const char* w = words[rng() % 10];
        std::memcpy(r, w, std::strlen(w));
        double d = static_cast<double>(static_cast<int>(rng() % 7) - 3) * 0.5;
        std::memcpy(r + 10, &d, 8);
        int64_t v = static_cast<int64_t>(rng() % 5) - 2;
        v *= 1'000'000'000'000LL;
        std::memcpy(r + 18, &v, 8);
        int32_t s = static_cast<int32_t>(rng() % 3) - 1;
        std::memcpy(r + 26, &s, 4);
        int32_t id = static_cast<int32_t>(i);
        std::memcpy(r + 30, &id, 4);
    }
    return data;
}

// What a correct sort gives: a stable sort by the keys in memory.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& data, const std::string& command) {
    SortCommand cmd;
    std::string err;
    EXPECT_TRUE(ParseSortCommand(command.c_str(), cmd, err)) << err;
    size_t rs = cmd.RecordSize, n = data.size() / rs;
    std::vector<size_t> idx(n);
    for (size_t i = 0; i < n; ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
        return CompareRecords(cmd, data.data() + a * rs, data.data() + b * rs) < 0;
    });
    std::vector<uint8_t> out(data.size());
    for (size_t i = 0; i < n; ++i) std::memcpy(out.data() + i * rs, data.data() + idx[i] * rs, rs);
    return out;
}

class ExternalSorterFiles : public ::testing::Test {
protected:
    void TearDown() override {
        SetSortMemoryLimit(64u << 20);
        SetSortMapLimit(SIZE_MAX);
    }
    test::TempDir dir;
};

// Records of 64 bytes shaped like found-file records: a name of 30 bytes at 0, a folder of 22
// at 30, a size at 52, the running number at 60. Few distinct values, so that most keys tie;
// names in several cases and scripts, with bytes that are not UTF-8, and long shared starts so
// that the keys do not fit the sorter's 40-byte heads.
std::vector<uint8_t> FoundLikeRecords(size_t n, uint32_t seed) {
    const char* names[] = {"readme.txt",
                           "README.TXT",
                           "ReadMe.txt",
                           "Ãnderung.doc", // Änderung
                           "Ã¤NDERUNG.DOC",
                           ("straÃ"
                            "e"),                  // straße
                           "Î£Î¿ÏÎ¯Î±", // Σοφία
                           "ÏÎ¿ÏÎ¯Î±",
                           "badÿþ.bin",
                           "",
                           "a_very_long_shared_name_part_1",
                           "A_VERY_LONG_SHARED_NAME_PART_2",
                           "a_very_long_shared_name_part_Ã©",
                           "z"};
    const char* folders[] = {"/home/u/",           "/HOME/U/", "/srv/data/dir/",
                             "/srv/data/dir/sub/", "/Ã©tÃ©/",  "/a/"};
    std::mt19937 rng(seed);
    const size_t rs = 64;
    std::vector<uint8_t> data(n * rs, 0);
    for (size_t i = 0; i < n; ++i) {
        uint8_t* r = data.data() + i * rs;
        const char* name = names[rng() % 14];
        const char* folder = folders[rng() % 6];
        std::memcpy(r, name, std::strlen(name));
        std::memcpy(r + 30, folder, std::strlen(folder));
        int64_t size = static_cast<int64_t>(rng() % 4) * 1000 - 1000; // -1000 to 2000
        std::memcpy(r + 52, &size, 8);
        int32_t id = static_cast<int32_t>(i);
        std::memcpy(r + 60, &id, 4);
    }
    return data;
}

TEST_F(ExternalSorterFiles, LargeInputsMatchAStableSortOnEveryPath) {
    // 80,000 records: enough for the helper threads, two runs in 4 MiB, many in 256 KiB. Name,
    // folder, size as the result list sorts them, size then name as the duplicate search does, and
    // names descending.
    const std::string commands[] = {
        "FILETYPE(FIXED,64)\r\nKEY(StringN, ASC,  0, 0, 30)\r\nKEY(StringN, ASC, 0, 30, 22)\r\n"
        "KEY(Longint64, DESC, 0, 52)\r\n",
        "FILETYPE(FIXED,64)\r\nKEY(LongInt64, DESC, 0, 52)\r\nKEY(StringN, ASC, 0, 0, 30)",
        "FILETYPE(FIXED,64)\r\nKEY(StringN, DESC, 0, 0, 30)\r\nKEY(StringN, ASC, 0, 30, 22)\r\n",
    };
    std::vector<uint8_t> data = FoundLikeRecords(80000, 11);
    std::string in = dir.File("in", std::string(data.begin(), data.end()));
    struct Path {
        const char* Name;
        size_t Memory, MapLimit;
        int64_t Runs; // at least
    } paths[] = {
        {"mapped, one run", 64u << 20, SIZE_MAX, 1},
        {"mapped, runs merged", 4u << 20, SIZE_MAX, 2},
        {"mapped, many runs merged", 256u << 10, SIZE_MAX, 10},
        {"read into runs", 4u << 20, 0, 2},
    };
    for (const std::string& c : commands) {
        std::vector<uint8_t> want = Expected(data, c);
        for (const Path& p : paths) {
            SetSortMemoryLimit(p.Memory);
            SetSortMapLimit(p.MapLimit);
            std::string out = dir.Path() + "out";
            unlink(out.c_str());
            ASSERT_EQ(SortWith(c, Params(in, out)), kSortOk) << p.Name;
            EXPECT_GE(LastSortStats().Runs, p.Runs) << p.Name;
            std::string got = ReadAll(out);
            ASSERT_EQ(got.size(), want.size()) << p.Name;
            EXPECT_TRUE(std::memcmp(got.data(), want.data(), want.size()) == 0)
                << c << " / " << p.Name;
        }
    }
}

TEST_F(ExternalSorterFiles, SpillsToRunsAndMergesInSeveralPasses) {
    const std::string commands[] = {
        "FILETYPE(FIXED,40)\r\nKEY(StringN, ASC, 0, 0, 10)\r\nKEY(Double, DESC, 0, 10)\r\n",
        "FILETYPE(FIXED,40)\r\nKEY(Longint64, DESC, 0, 18)\r\nKEY(LongInt, ASC, 0, 26)\r\n"
        "KEY(StringN, DESC, 0, 0, 10)",
    };
    // Read into runs (as files larger than the map limit are): 64 KiB of memory holds about
    // 1,400 records of 40 bytes, so 20,000 records need 14 runs and, with merge buffers of
    // 64 KiB, a merge in pairs over four passes.
    SetSortMemoryLimit(64 * 1024);
    SetSortMapLimit(0);
    std::vector<uint8_t> data = RandomRecords(20000, 40, 7);
    std::string in = dir.File("in", std::string(data.begin(), data.end()));
    for (const std::string& c : commands) {
        std::string out = dir.Path() + "out";
        ASSERT_EQ(SortWith(c, Params(in, out, dir.Path() + "sortsol.log")), kSortOk)
            << Message(kSortTempError);
        SortStats st = LastSortStats();
        EXPECT_EQ(st.Records, 20000);
        EXPECT_GT(st.Runs, 8);
        EXPECT_GT(st.MergePasses, 1);
        EXPECT_LE(st.MemoryUsed, size_t(64 * 1024 + (1u << 20)));
        std::vector<uint8_t> want = Expected(data, c);
        std::string got = ReadAll(out);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::memcmp(got.data(), want.data(), want.size()) == 0) << c;
        std::string log = ReadAll(dir.Path() + "sortsol.log");
        EXPECT_NE(log.find("records: 20000"), std::string::npos) << log;
        EXPECT_NE(log.find("result: 0 success"), std::string::npos) << log;
    }
    // No run files are left beside the output.
    std::string listing;
    test::Run("ls -A " + test::ShellQuote(dir.Path()), &listing);
    EXPECT_EQ(listing, "in\nout\nsortsol.log\n");
    // The input is untouched.
    EXPECT_EQ(ReadAll(in), std::string(data.begin(), data.end()));
}

TEST_F(ExternalSorterFiles, LongTextKeysThatShareTheirStart) {
    // Texts of up to 60 bytes that agree in their first 29 and differ in case, in characters of
    // two and three bytes that straddle byte 32, and in invalid bytes further on.
    const char* middles[] = {"e", "E", "\xC3\xA9", "\xC3\x89", "\xE2\x82\xAC", "\xFF", ""};
    const char* tails[] = {"abc", "ABD", "", "\xC3\xA4x", "zz\xFE", "a"};
    std::mt19937 rng(5);
    const size_t rs = 80;
    std::vector<uint8_t> data(3000 * rs);
    for (size_t i = 0; i < 3000; ++i) {
        uint8_t* r = data.data() + i * rs;
        for (size_t k = 0; k < rs; ++k) r[k] = static_cast<uint8_t>(rng());
        std::string t = std::string(29, 'q') + middles[rng() % 7] + tails[rng() % 6] +
                        middles[rng() % 7] + tails[rng() % 6];
        std::memset(r, 0, 60);
        std::memcpy(r, t.data(), std::min<size_t>(t.size(), 60));
    }
    SetSortMemoryLimit(64 * 1024);
    std::string in = dir.File("in", std::string(data.begin(), data.end()));
    for (const char* c : {"FILETYPE(FIXED,80)\r\nKEY(StringN, ASC, 0, 0, 60)\r\n",
                          "FILETYPE(FIXED,80)\r\nKEY(StringN, DESC, 0, 0, 60)\r\n"}) {
        std::string out = dir.Path() + "out";
        ASSERT_EQ(SortWith(c, Params(in, out)), kSortOk);
        std::vector<uint8_t> want = Expected(data, c);
        std::string got = ReadAll(out);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(std::memcmp(got.data(), want.data(), want.size()) == 0) << c;
    }
}

TEST_F(ExternalSorterFiles, EmptyInputGivesEmptyOutput) {
    std::string in = dir.File("in");
    std::string out = dir.File("out", "old contents");
    EXPECT_EQ(SortWith("FILETYPE(FIXED,804)\r\nKEY(Longint64, ASC, 0, 8)\r\n", Params(in, out)),
              kSortOk);
    EXPECT_EQ(ReadAll(out), "");
}

TEST_F(ExternalSorterFiles, FailuresLeaveNoOutputAndAreLogged) {
    const std::string cmd = "FILETYPE(FIXED,8)\r\nKEY(Longint64, ASC, 0, 0)\r\n";
    std::string log = dir.Path() + "sortsol.log";
    std::string out = dir.Path() + "out";
    EXPECT_EQ(SortWith(cmd, Params(dir.Path() + "missing", out, log)), kSortInputError);
    EXPECT_NE(Message(kSortInputError).find("missing"), std::string::npos);
    EXPECT_NE(ReadAll(log).find("result: 3"), std::string::npos);

    std::string odd = dir.File("odd", std::string(12, 'x'));
    EXPECT_EQ(SortWith(cmd, Params(odd, out, log)), kSortBadInput);
    EXPECT_EQ(ReadAll(out), "");

    std::string in = dir.File("in", std::string(16, 'x'));
    EXPECT_EQ(SortWith(cmd, Params(in, dir.Path() + "no/such/folder/out", log)), kSortOutputError);
    // A log that cannot be written costs nothing.
    EXPECT_EQ(SortWith(cmd, Params(in, out, dir.Path() + "no/such/sortsol.log")), kSortOk);
}

TEST_F(ExternalSorterFiles, ADiskThatFillsUpFailsTheSort) {
    // A file size limit makes every write beyond it fail as a full disk would.
    SetSortMemoryLimit(64 * 1024);
    std::vector<uint8_t> data = RandomRecords(8000, 40, 3); // 320,000 bytes
    std::string in = dir.File("in", std::string(data.begin(), data.end()));
    std::string out = dir.Path() + "out";
    const std::string cmd = "FILETYPE(FIXED,40)\r\nKEY(Longint64, ASC, 0, 18)\r\n";
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 200000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    int32_t st = SortWith(cmd, Params(in, out));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(st == kSortTempError || st == kSortOutputError) << st;
    EXPECT_EQ(ReadAll(out), "");
    EXPECT_EQ(ReadAll(in), std::string(data.begin(), data.end()));
}

TEST(ExternalSorter, ErrorMessageIsCutToTheBuffer) {
    char buf[8];
    int32_t len = 8;
    SorterMessage(kSortNoMemory, buf, &len);
    EXPECT_EQ(len, 7);
    EXPECT_STREQ(buf, "not eno");
}

} // namespace
} // namespace skr

/*
 * Checks a byte-offset text search, first over memory buffers and then over files. A matcher gets
 * a buffer or file, a pattern and its modes; FindFirst and FindNext then walk through the
 * occurrences until they return -1. Tables of fixed cases pin down the rules for letter case, zero
 * bytes and 16-bit text, and a slow, simple model of the same rules is compared with the matcher
 * on random input. Other tests cover reading in blocks, stopping, and files that are special, very
 * large or cut short while open.
 */
#include "textsearch/PatternMatcher.h"

#include "base/TextCase.h"
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace skr {
namespace {

using Offsets = std::vector<int64_t>;

// Runs the matcher to exhaustion from the first occurrence; buffer, modes and pattern must be set
// before. Afterwards the matcher is in the state that follows a failed search, which the callers
// use to check Position, MatchEnd and PartialMatchStart.
Offsets FindAll(PatternMatcher& s) {
    Offsets r;
    for (int64_t at = s.FindFirst(); at >= 0; at = s.FindNext()) r.push_back(at);
    return r;
}

Offsets FindAll(std::string_view buffer, std::string_view pattern, bool matchCase,
                bool skipZeros = false) {
    PatternMatcher s;
    s.SetBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
    s.SetCaseSensitive(matchCase);
    s.SetSkipZeros(skipZeros);
    s.SetPattern(pattern);
    return FindAll(s);
}

struct Case {
    const char* name;
    std::string buffer;
    std::string pattern;
    bool matchCase;
    bool skipZeros;
    Offsets expected;
};

TEST(PatternMatcher, TableOfCases) {
    using namespace std::string_literals;
    // Expected offsets count bytes, not characters. In "Grüße GRÜSSE grÜße" the first word takes 7
    // bytes and the second also 7, so the third starts at 16; the middle word is no hit because ß
    // does not match SS. In "aaab" the try at 0 fails on its third byte, and the match at 1 must
    // still be found.
    const Case cases[] = {
        {"empty pattern", "abc", "", false, false, {}},
        {"buffer shorter than pattern", "ab", "abc", false, false, {}},
        {"no case: every spelling", "ABC aBc abc", "abc", false, false, {0, 4, 8}},
        {"with case: only the exact one", "ABC aBc abc", "abc", true, false, {8}},
        {"no overlap", "aaaa", "aa", true, false, {0, 2}},
        {"failed partial match keeps later starts", "aaab", "aab", true, false, {1}},
        {"failed partial match, no case", "AAAB", "aab", false, false, {1}},
        {"one byte finds every byte", "xaxxa", "x", true, false, {0, 2, 3}},
        {"hex bytes re-examined", "\x00\x00\x01"s, "\x00\x01"s, true, false, {1}},
        {"hex bytes with 0 in text mode off", "\x01\x00\x02"s, "\x01\x02"s, true, false, {}},
        {"16-bit text in text mode", "a\0b\0c\0"s, "abc", false, true, {0}},
        {"16-bit text with case", "A\0b\0c\0a\0b\0c\0"s, "abc", true, true, {6}},
        {"zeros never start an occurrence", "\0\0ab"s, "ab", true, true, {2}},
        {"umlauts without case", "Grüße GRÜSSE grÜße", "GRÜßE", false, false, {0, 16}},
        {"umlauts with case", "Grüße GRÜßE", "GRÜßE", true, false, {8}},
        {"long s is an s", "ſtop Stop stop", "STOP", false, false, {0, 6, 11}},
        {"dotless i is an i", "Fıle FILE", "file", false, false, {0, 6}},
        {"Greek sigma forms", "ΣΟΦΟΣ σοφος", "σοφοσ", false, false, {0, 11}},
        {"Cyrillic with a 3-byte form", "ВОТ вот ᲀот", "вот", false, false, {0, 7, 14}},
        {"invalid bytes match themselves", "\xff\xfeX\xff\xfex", "\xff\xfex", false, false, {0, 3}},
        {"pattern at the very end",
         "0123456789abcdefghijklmnopqrstuvwxyzNEEDLE",
         "needle",
         false,
         false,
         {36}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAll(c.buffer, c.pattern, c.matchCase, c.skipZeros), c.expected) << c.name;
}

// UTF-16 of a text, little- or big-endian, with a byte-order mark when asked.
std::string Utf16(std::u16string_view text, bool bigEndian, bool mark = false) {
    std::string out;
    // Writes one 16-bit unit as two bytes: "a" becomes 61 00 in little-endian order and 00 61 in
    // big-endian order.
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    if (mark) put(0xFEFF);
    // The loop goes over 16-bit units, so a character beyond the 16-bit range passes through as
    // its two surrogates.
    for (char16_t u : text) put(u);
    return out;
}

// Text stored as 16-bit characters: the pattern's 16-bit forms are found by the same case rule,
// in either byte order; plain 8-bit text is found as before.
TEST(PatternMatcher, SixteenBitForms) {
    // Both texts start with a two-byte mark, and ten characters precede the K, so its unit is at 2
    // + 20 = 22. In big-endian order byte 22 is the zero half of the K, and since a zero never
    // starts an occurrence, the hit is at 23. Ł has a nonzero high byte, so its big-endian case
    // starts on the unit itself, at 4.
    const std::string le = Utf16(u"Grüße aus Köln", false, true);
    const std::string be = Utf16(u"Grüße aus Köln", true, true);
    struct WideCase {
        const char* name;
        std::string buffer, pattern;
        bool matchCase;
        Offsets expected;
    } cases[] = {
        {"little-endian, no case", le, "köln", false, {22}},
        {"big-endian, no case", be, "KÖLN", false, {23}},
        {"little-endian, with case", le, "Köln", true, {22}},
        {"with case, other spelling", le, "köln", true, {}},
        {"ß and ü", le, "grüße", false, {2}},
        {"beyond Latin-1", Utf16(u"x ŁÓDŹ", false), "łódź", false, {4}},
        {"beyond Latin-1, big-endian", Utf16(u"x ŁÓDŹ", true), "ŁÓDŹ", true, {4}},
        {"a surrogate pair", Utf16(u"ab\U0001F600", false), "\U0001F600", true, {4}},
        {"8-bit text as before", "Köln KÖLN", "köln", false, {0, 6}},
        {"ASCII in 16 bits as before", Utf16(u"Bonn", false), "bonn", false, {0}},
    };
    for (const auto& c : cases) {
        PatternMatcher s;
        s.SetBuffer(c.buffer.data(), static_cast<int64_t>(c.buffer.size()));
        s.SetCaseSensitive(c.matchCase);
        s.SetSkipZeros(true);
        // Zero skipping and the 16-bit forms are on together. "Bonn" in 16 bits fits both ways and
        // must still be reported once.
        s.SetWideForms(true);
        s.SetPattern(c.pattern);
        EXPECT_EQ(FindAll(s), c.expected) << c.name;
    }
    // Without the 16-bit forms (the text search's whole-word and hex modes) none of this.
    EXPECT_EQ(FindAll(le, "köln", false, true), Offsets{});
}

TEST(PatternMatcher, LongBuffersUseTheVectorScanCorrectly) {
    // Hits at every distance from block starts, including the last possible offset.
    for (size_t len : {31u, 32u, 33u, 63u, 64u, 65u, 200u, 4099u}) {
        // The last start, len - 6, makes the six-byte word end exactly with the buffer; for a
        // length of 31 the starts are 0, 15 and 25.
        for (size_t at : {size_t(0), len / 2, len - 6}) {
            std::string buf(len, 'x');
            buf.replace(at, 6, "NeEdLe");
            EXPECT_EQ(FindAll(buf, "needle", false), Offsets{int64_t(at)}) << len << " " << at;
            EXPECT_EQ(FindAll(buf, "NeEdLe", true), Offsets{int64_t(at)}) << len << " " << at;
            EXPECT_EQ(FindAll(buf, "needle", true), Offsets{}) << len << " " << at;
        }
    }
}

TEST(PatternMatcher, TablesKeptForSamePatternRebuiltOnChange) {
    std::string buf = "abc ABC";
    PatternMatcher s;
    s.SetBuffer(buf.data(), static_cast<int64_t>(buf.size()));
    s.SetPattern("abc");
    // Setting a pattern does not build the tables; the first search does.
    EXPECT_FALSE(s.TableValid());
    EXPECT_EQ(FindAll(s), (Offsets{0, 4}));
    EXPECT_TRUE(s.TableValid());
    // Setting the same pattern or the same mode again must not throw the tables away, so a caller
    // can repeat its settings for each buffer at no cost.
    s.SetPattern("abc");
    EXPECT_TRUE(s.TableValid());
    s.SetCaseSensitive(false); // unchanged
    EXPECT_TRUE(s.TableValid());
    // The tables depend on the case mode, so a real change of it makes them invalid until the next
    // search.
    s.SetCaseSensitive(true);
    EXPECT_FALSE(s.TableValid());
    EXPECT_EQ(FindAll(s), Offsets{0});
    // The search has already run to -1, yet MatchEnd still tells the end of the last occurrence
    // found, 0 + 3.
    EXPECT_EQ(s.MatchEnd(), 3);
}

// An independent model of the rules: decode the text character by character (zeros removed
// where they are skipped) and compare upper-case forms.
struct Model {
    std::string text, pattern;
    bool matchCase, skipZeros;
    // kNo is a mismatch; kMore means that the text ended before the pattern was decided. Both are
    // negative, so a result of 0 or more is the offset just past a match.
    static constexpr int64_t kNo = -1, kMore = -2;

    // Tries the pattern at one start only. With zeros skipped, "ab" at offset 0 of the bytes a, 0,
    // b reads a, passes the zero, reads b and returns 3.
    int64_t MatchAt(size_t s) const {
        std::string pat = pattern;
        if (skipZeros) std::erase(pat, '\0');
        if (pat.empty()) return kNo;
        size_t p = s;
        // Gives the next byte, or -1 at the end of the text. The first byte of a try is read
        // without skipping, so a try that starts on a zero fails instead of sliding forward to a
        // later letter. Zeros after the last matched byte are not consumed.
        auto next = [&](bool allowSkip) -> int {
            if (allowSkip && skipZeros)
                while (p < text.size() && text[p] == 0) ++p;
            if (p >= text.size()) return -1;
            return static_cast<unsigned char>(text[p++]);
        };
        if (matchCase) {
            for (size_t k = 0; k < pat.size(); ++k) {
                int b = next(k > 0);
                if (b < 0) return kMore;
                if (b != static_cast<unsigned char>(pat[k])) return kNo;
            }
            return static_cast<int64_t>(p);
        }
        std::u32string want = UpperCodepoints(pat);
        for (size_t k = 0; k < want.size(); ++k) {
            int b = next(k > 0);
            if (b < 0) return kMore;
            // The lead byte tells how many bytes the character has; a stray continuation byte
            // counts as a character of its own.
            int len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            std::string ch(1, static_cast<char>(b));
            // Zeros may also lie between the bytes of one character, so they are skipped here too.
            for (int i = 1; i < len; ++i) {
                int c = next(true);
                if (c < 0) return kMore;
                ch += static_cast<char>(c);
            }
            std::u32string got = UpperCodepoints(ch);
            // Comparing code points rather than bytes lets spellings of different length match,
            // such as s with the two-byte ſ.
            if (got.size() != 1 || got[0] != want[k]) return kNo;
        }
        return static_cast<int64_t>(p);
    }
    // The next try starts at the end of the last match, so occurrences never overlap. A match
    // takes at least one byte because an empty pattern gives kNo, so the loop moves forward each
    // time.
    Offsets All() const {
        Offsets r;
        size_t pos = 0;
        while (pos < text.size()) {
            bool found = false;
            for (size_t s = pos; s < text.size(); ++s) {
                int64_t e = MatchAt(s);
                if (e >= 0) {
                    r.push_back(static_cast<int64_t>(s));
                    pos = static_cast<size_t>(e);
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }
        return r;
    }
};

TEST(PatternMatcher, AgreesWithModelOnRandomTexts) {
    using namespace std::string_literals;
    // Several tokens are equal without case but differ in byte length, such as в with two bytes
    // and ᲀ with three, so a match can be longer or shorter than the pattern.
    const std::vector<std::string> tokens = {"a", "A", "b", "s", "S", "ſ", "ä", "Ä", "ß",  "\0"s,
                                             "x", "σ", "Σ", "ς", "ı", "i", "I", "в", "ᲀ"};
    // The fixed seed gives the same sequence in each run, so a reported round can be repeated.
    std::mt19937 rng(7);
    auto pick = [&](size_t n, bool zeros) {
        std::string r;
        while (n--) {
            const std::string& t = tokens[rng() % tokens.size()];
            // A dropped zero still uses up one draw, so a pattern can come out shorter than asked,
            // or even empty.
            if (!zeros && t[0] == 0) continue;
            r += t;
        }
        return r;
    };
    for (int round = 0; round < 3000; ++round) {
        // Some texts long enough for the vector scan and its tail.
        size_t textLen = round % 4 == 0 ? rng() % 300 : rng() % 40;
        // Values in braces are evaluated from left to right, which keeps the order of the random
        // draws fixed; as arguments of an ordinary call their order would be open.
        Model m{pick(textLen, true), pick(1 + rng() % 3, false), bool(rng() % 2), bool(rng() % 2)};
        Offsets want = m.All();
        PatternMatcher s;
        s.SetBuffer(m.text.data(), static_cast<int64_t>(m.text.size()));
        s.SetCaseSensitive(m.matchCase);
        s.SetSkipZeros(m.skipZeros);
        s.SetPattern(m.pattern);
        ASSERT_EQ(FindAll(s), want) << "round " << round;
        // Each offset is tried directly as well, including those that the search jumps over. The
        // matcher answers -1 for a mismatch and for a cut-off match alike.
        for (size_t at = 0; at < m.text.size(); ++at) {
            int64_t e = m.MatchAt(at);
            ASSERT_EQ(s.MatchEndAt(static_cast<int64_t>(at)), e >= 0 ? e : -1) << round;
        }
        // The earliest start cut off by the end of the buffer.
        int64_t from = want.empty() ? 0 : s.Position();
        int64_t partial = -1;
        // The loop ends at the first cut-off start. For the text "aaa" and the pattern "aab" that
        // is 1: the try at 0 fails on its third byte, while the one at 1 runs out of text.
        for (size_t at = static_cast<size_t>(from); at < m.text.size() && partial < 0; ++at)
            if (m.MatchAt(at) == Model::kMore) partial = static_cast<int64_t>(at);
        ASSERT_EQ(s.PartialMatchStart(), partial) << "round " << round;
    }
}

TEST(PatternMatcher, BlockByBlockWithCarryFindsWhatTheWholeBufferFinds) {
    // The way a reader of blocks uses the matcher: keep the tail from PartialMatchStart and put
    // it in front of the next block. Occurrences across the boundary are not lost.
    using namespace std::string_literals;
    // "abc" occurs at 2, 10 and 16, and also at 5 when zeros are skipped. The final "ab" at 19 is
    // a match that is never completed.
    const std::string text = "xxabcab\0c\0ABCxxaab"s + "c" + "ab";
    for (bool skip : {false, true}) {
        Offsets whole = FindAll(text, "abc", false, skip);
        // The cuts include 0 and the full length, so either block may be empty.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            Offsets got;
            PatternMatcher s;
            s.SetCaseSensitive(false);
            s.SetSkipZeros(skip);
            s.SetPattern("abc");
            std::string block = text.substr(0, cut);
            s.SetBuffer(block.data(), static_cast<int64_t>(block.size()));
            for (int64_t at = s.FindFirst(); at >= 0; at = s.FindNext()) got.push_back(at);
            // This is asked only after the search of the block has ended, so that what is kept
            // lies behind the occurrences already counted.
            int64_t keep = s.PartialMatchStart();
            // base is the place in the whole text where the second block starts. With a cut at 4
            // the first block is "xxab", the tail from 2 is kept, and the hit at 0 of the second
            // block counts as 2.
            int64_t base = keep >= 0 ? keep : int64_t(cut);
            std::string second = (keep >= 0 ? block.substr(size_t(keep)) : "") + text.substr(cut);
            s.SetBuffer(second.data(), static_cast<int64_t>(second.size()));
            for (int64_t at = s.FindFirst(); at >= 0; at = s.FindNext()) got.push_back(base + at);
            EXPECT_EQ(got, whole) << "cut at " << cut << " skip " << skip;
        }
    }
}

TEST(PatternMatcher, StopFlagEndsTheScan) {
    std::string buf(20 << 20, 'x');
    buf += "needle";
    std::atomic<bool> stop{true};
    PatternMatcher s;
    s.SetBuffer(buf.data(), static_cast<int64_t>(buf.size()));
    s.SetPattern("needle");
    s.SetStopFlag(&stop);
    // A stopped search returns -1 just as an unsuccessful one does; only Stopped tells them apart.
    EXPECT_EQ(s.FindFirst(), -1);
    EXPECT_TRUE(s.Stopped());
    stop = false;
    // Once the flag is cleared, the same matcher searches again from the start without being set
    // up anew.
    EXPECT_EQ(s.FindFirst(), int64_t(20 << 20));
}

TEST(FileSearch, OpensOnlyWhatItShould) {
    test::TempDir dir;
    FileMatcher s;
    EXPECT_FALSE(s.OpenFile(dir.File("empty")));
    // A missing file counts as opened but has nothing to find, so true does not prove that the
    // file exists.
    EXPECT_TRUE(s.OpenFile(dir.Path() + "missing"));
    s.SetPattern("x");
    EXPECT_EQ(s.FindFirst(), -1);
    EXPECT_FALSE(s.OpenFile(dir.Folder("sub")));
    std::string target = dir.File("target", "some text");
    ASSERT_EQ(symlink(target.c_str(), (dir.Path() + "link").c_str()), 0);
    // The target itself is opened further down, so it is the link that is refused here.
    EXPECT_FALSE(s.OpenFile(dir.Path() + "link"));
    std::string fifo = dir.Path() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(s.OpenFile(fifo)); // and does not block
    std::string unreadable = dir.File("unreadable", "text");
    chmod(unreadable.c_str(), 0);
    // Root can read a file whatever its mode says, so the check holds only for other users.
    if (geteuid() != 0) {
        EXPECT_FALSE(s.OpenFile(unreadable));
    }

    // The same matcher is used after several refused files, which must not hinder the next one.
    ASSERT_TRUE(s.OpenFile(target));
    EXPECT_EQ(s.FileName(), target);
    s.SetCaseSensitive(false);
    s.SetPattern("TEXT");
    EXPECT_EQ(s.FindFirst(), 5);
    EXPECT_EQ(s.FindNext(), -1);
    s.CloseFile();
    EXPECT_EQ(s.FileName(), "");
    // The pattern is still set, so the -1 comes from the closed file.
    EXPECT_EQ(s.FindFirst(), -1);
}

TEST(FileSearch, SearchesFilesOfTwoGibibytesAndMore) {
    test::TempDir dir;
    std::string path = dir.Path() + "big";
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The cast comes before the shift because 1 << 31 does not fit a 32-bit int. The offset
    // 2147483653 is beyond that range too, so a position kept in such an int anywhere in the
    // search would fail the checks below.
    const off_t at = (off_t(1) << 31) + 5; // a sparse file: only the last block is written
    ASSERT_EQ(pwrite(fd, "needle", 6, at), 6);
    close(fd);
    FileMatcher s;
    ASSERT_TRUE(s.OpenFile(path));
    EXPECT_EQ(s.BufferLength(), int64_t(at) + 6);
    s.SetCaseSensitive(true);
    s.SetPattern("needle");
    EXPECT_EQ(s.FindFirst(), int64_t(at));
    EXPECT_EQ(s.FindNext(), -1);
}

TEST(FileSearch, FileThatShrinksWhileMappedIsSearchedAsFarAsItCanBe) {
    test::TempDir dir;
    std::string content(1 << 20, 'x');
    content.replace(100, 6, "needle");
    content.replace(content.size() - 6, 6, "needle");
    std::string path = dir.File("shrinks", content);
    FileMatcher s;
    ASSERT_TRUE(s.OpenFile(path));
    // The file shrinks after it was opened, when its old length of 1 MiB is already known.
    // Touching mapped pages that lie wholly past the new end raises SIGBUS, so the search has to
    // end there without bringing down the process.
    ASSERT_EQ(truncate(path.c_str(), 8192), 0);
    s.SetCaseSensitive(true);
    s.SetPattern("needle");
    EXPECT_EQ(s.FindFirst(), 100);
    EXPECT_EQ(s.FindNext(), -1); // the second one vanished with the truncation
    // The length must follow the truncation, or a caller would go on using offsets that no longer
    // exist.
    EXPECT_LE(s.BufferLength(), 8192);
}

} // namespace
} // namespace skr

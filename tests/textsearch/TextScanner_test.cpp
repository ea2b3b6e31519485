/*
 * Runs the text scanner over small files and compares its hits and output lines with fixed tables
 * and with two simple models. Opts builds a setup, ScanFiles writes the bytes to a file and
 * searches it with a chosen block size, and Collect gathers the lines into a Result. Reference
 * works out the same Result from the whole data at once, without blocks; regular expressions are
 * instead compared with matching each line alone. Small blocks are the point of most tests, since
 * they cut words, lines and matches at every possible place. The last tests cover files that
 * cannot be read, that change size, or whose search is stopped.
 */
#include "textsearch/TextScanner.h"

#include "base/FileSystem.h"
#include "base/TextSlots.h"
#include "tests/support/TestSupport.h"
#include "textsearch/PatternMatcher.h"

#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace skr {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>; // "F text" for a found line, "C text" for a context line

// Hits and lines are kept apart because they differ: two hits in one line give one line, and
// context lines add no hit.
struct Result {
    int64_t hits = 0;
    Lines lines;
    bool operator==(const Result&) const = default;
};

// Lets a failed comparison print the lines themselves; the brackets make blanks at their ends
// visible.
std::ostream& operator<<(std::ostream& os, const Result& r) {
    os << r.hits << " hits";
    for (const auto& l : r.lines) os << " [" << l << "]";
    return os;
}

// A setup from flag letters: c match case, h hex, w whole words, f first only, F fast,
// r regular expression, l found line, n line numbers; B and A lines before and after.
TextScanSetup Opts(const std::string& pattern, const std::string& flags = "", int B = 0,
                   int A = 0) {
    TextScanSetup s;
    s.Pattern = pattern;
    auto has = [&](char c) { return flags.find(c) != std::string::npos; };
    s.MatchCase = has('c');
    s.Hex = has('h');
    s.WholeWords = has('w');
    s.FirstOnly = has('f');
    s.Fast = has('F');
    s.Regex = has('r');
    s.LineNumbers = has('n');
    s.Before = B;
    s.After = A;
    // Context lines and line numbers need line output, so they switch it on. Without it, a file
    // with hits gives a single empty found line, seen here as "F ".
    s.LineOutput = B > 0 || A > 0 || has('l') || has('n');
    return s;
}

// Keeps the order in which the scanner reports, as the order of context and found lines is part of
// what is compared.
struct Collect : ITextSink {
    Lines lines;
    void Line(bool found, const std::string& text) override {
        lines.push_back((found ? "F " : "C ") + text);
    }
};

class ScanFiles {
public:
    // The number gives every file a name of its own. Binary mode keeps the bytes as they are, and
    // the stream is closed at the end of its statement, so the file is complete before its path is
    // returned.
    std::string Write(const std::string& content) {
        std::string p = dir_.Path() + "f" + std::to_string(n_++) + ".txt";
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    Result ScanPath(const std::string& path, const TextScanSetup& s, size_t block) {
        // The buffer belongs to the caller and must outlive the scanner. Its size follows from the
        // block size, so both calls must use the same value.
        std::vector<uint8_t> buf(TextScanner::BufferSizeFor(block));
        TextScanner scan(s, buf.data(), buf.size());
        scan.SetBlockSize(block);
        Collect c;
        // Only the fast search refuses an empty file.
        EXPECT_EQ(scan.SearchFile(path, c), !(s.Fast && FileSizeOf(path) == 0));
        // The file is gone after one search, so a path from Write can be passed here once. A test
        // that searches a file twice has to call the scanner itself.
        std::remove(path.c_str());
        return {scan.Hits(), c.lines};
    }
    Result Scan(const std::string& content, const TextScanSetup& s, size_t block = 524287) {
        return ScanPath(Write(content), s, block);
    }

private:
    test::TempDir dir_;
    int n_ = 0;
};

// The searches byte by byte over the whole file, as the rules say.
Result Reference(const std::string& data, const TextScanSetup& st) {
    Result r;
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    PatternMatcher m;
    m.SetBuffer(d, static_cast<int64_t>(n));
    // Hex codes are compared exactly, whatever the case option says.
    m.SetCaseSensitive(st.MatchCase || st.Hex);
    // Zero bytes are skipped, and wide forms tried, just in a plain text search. Hex, whole-word
    // and fast searches compare the bytes as they stand, so 16-bit text is not found by them.
    m.SetSkipZeros(!st.Hex && !st.WholeWords && !st.Fast);
    m.SetWideForms(!st.Hex && !st.WholeWords && !st.Fast);
    m.SetPattern(st.Pattern);
    std::vector<size_t> hitLast;
    // The fast search knows no lines: every hit gives its own empty output line, and with line
    // numbers on the number is 0.
    if (st.Fast) {
        for (int64_t at = m.FindFirst(); at >= 0; at = m.FindNext()) {
            ++r.hits;
            r.lines.push_back(st.LineOutput ? (st.LineNumbers ? "F 0:" : "F ") : "F ");
            if (st.FirstOnly) break;
        }
        return r;
    }
    // First the last byte of each occurrence is collected, then the lines are walked with that
    // list. An empty pattern leaves the list empty.
    if (!st.Pattern.empty()) {
        if (!st.WholeWords) {
            for (size_t p = 0; p < n;) {
                int64_t e = m.MatchEndAt(static_cast<int64_t>(p));
                if (e >= 0) {
                    // MatchEndAt gives the position after the occurrence. The search goes on from
                    // there, so hits do not overlap: "aa" in "aaaa" ends at 2 and at 4, which is
                    // two hits and not three.
                    hitLast.push_back(static_cast<size_t>(e - 1));
                    p = static_cast<size_t>(e);
                } else {
                    ++p;
                }
            }
        } else {
            for (size_t p = 0; p < n;) {
                if (TextScanner::IsDelimiterAt(d, n, p)) {
                    ++p;
                    continue;
                }
                // A word runs from p to the next delimiter, and the match must end exactly there.
                // In "cats" the word ends at 4 but "cat" at 3, so it is no hit. A pattern with a
                // delimiter in it can never reach the end of a word.
                size_t e = p;
                while (e < n && !TextScanner::IsDelimiterAt(d, n, e)) ++e;
                if (m.MatchEndAt(static_cast<int64_t>(p)) == static_cast<int64_t>(e))
                    hitLast.push_back(e - 1);
                p = e;
            }
        }
    }
    // The order of the steps matters. The number goes in front before the blanks are trimmed, so a
    // numbered line keeps its indentation: "2:  cat" but "cat".
    auto text = [&](int64_t number, std::string line) {
        std::string s = (st.LineNumbers ? std::to_string(number) + ":" : "") + line;
        for (char& c : s)
            if (static_cast<unsigned char>(c) < 32) c = ' ';
        size_t a = 0;
        while (a < s.size() && static_cast<unsigned char>(s[a]) <= 32) ++a;
        s.erase(0, a);
        // The 150 bytes include the line number, but not the leading blanks, which are gone by
        // now. The cut moves back to a character boundary, and the blanks at the end are trimmed
        // last because the cut may have bared new ones.
        s.resize(Utf8CutLength(s, 150));
        while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
        return s;
    };
    // Control bytes count as blank, so a line holding just a carriage return or zeros is blank
    // too.
    auto blank = [](const std::string& line) {
        for (unsigned char c : line)
            if (c > 32) return false;
        return true;
    };
    int64_t lineNo = 0;
    size_t lineStart = 0, h = 0;
    // pending says that the current line has a hit and waits for its end; firstHit that no further
    // hit may count; done that all wanted lines are out; emitted that the one empty line of a
    // search without line output was given.
    bool pending = false, firstHit = false, done = false, emitted = false;
    int after = 0;
    // The lines that may still become before-lines, oldest first, each with its number. It never
    // holds more than st.Before lines.
    std::deque<std::pair<int64_t, std::string>> ring;
    // Called with the position of the line feed, or with the size of the data for a last line
    // without one.
    auto lineEnd = [&](size_t x) {
        std::string line = data.substr(lineStart, x - lineStart);
        ++lineNo;
        if (pending) {
            // The kept lines are used up here, so no line is put out twice when the next hit
            // follows soon.
            for (const auto& [no, raw] : ring) r.lines.push_back("C " + text(no, raw));
            ring.clear();
            r.lines.push_back("F " + text(lineNo, line));
            pending = false;
            // Each found line starts the count anew, so a hit within the after-lines extends them.
            after = st.After;
            if (firstHit && after == 0) done = true;
        } else if (after > 0) {
            // Blank lines use up the count in a normal search, but are passed over when just the
            // first hit is wanted: "cat", "", "x" with one line after gives the blank line in the
            // first case and "x" in the second.
            if (!firstHit) {
                r.lines.push_back("C " + text(lineNo, line));
                --after;
            } else if (!blank(line)) {
                r.lines.push_back("C " + text(lineNo, line));
                if (--after == 0) done = true;
            }
        } else if (st.Before > 0 && !blank(line)) {
            // A line gets here if it was not put out already and is not blank. For two lines
            // before, "c", "d", "e" leave "d" and "e".
            if (static_cast<int>(ring.size()) == st.Before) ring.pop_front();
            // The line is cut to 80 bytes as it was read, before the number is added and the
            // blanks are trimmed, so its indentation uses up part of the 80.
            ring.emplace_back(lineNo, line.substr(0, Utf8CutLength(line, 80)));
        }
        lineStart = x + 1;
    };
    for (size_t i = 0; i < n && !done; ++i) {
        // The hit is handled before the line end at the same byte. A pattern that ends in a line
        // feed thus belongs to the line it closes, not to the next one.
        if (h < hitLast.size() && hitLast[h] == i && !firstHit) {
            ++h;
            ++r.hits;
            if (!st.LineOutput) {
                if (!emitted) r.lines.push_back("F ");
                emitted = true;
                // Without line output nothing can follow the first hit, so the rest of the data is
                // not looked at.
                if (st.FirstOnly) return r;
            } else {
                pending = true;
                firstHit = st.FirstOnly;
            }
        }
        if (d[i] == '\n') lineEnd(i);
    }
    // A last line without a line feed still counts, while data that ends in a line feed has no
    // empty line after it.
    if (!done && st.LineOutput && lineStart < n) lineEnd(n);
    return r;
}

struct Case {
    const char* name;
    std::string content;
    TextScanSetup setup;
    // 0 stands for the default block size, which takes in each of these files as one block.
    size_t block;
    int64_t hits;
    Lines lines;
};

TEST(TextScanner, TableOfCases) {
    const std::string longLine(200, 'x');
    // 100 characters of two bytes. After "cat" there is room for 147 bytes, an odd number, so the
    // cut falls back to 146, which is 73 whole characters.
    std::string umlauts;
    for (int i = 0; i < 100; ++i) umlauts += "ä";
    // Far longer than the blocks of 1000 it is searched with, so the start of the occurrence must
    // be remembered over about a hundred blocks.
    const std::string zeros(100000, '\0');
    // In the case of the before-line cut, 79 bytes are followed by a character of two, so a cut at
    // 80 would split it and the line ends at 79. The blocks of 3 to 7 bytes are chosen so that
    // their ends fall inside or right next to the text looked for.
    const Case cases[] = {
        {"twice in a line: two hits, one line",
         "a cat and a cat\nno\n",
         Opts("cat", "l"),
         0,
         2,
         {"F a cat and a cat"}},
        {"without case", "abc aBc ABC\n", Opts("ABC", "l"), 0, 3, {"F abc aBc ABC"}},
        {"with case", "abc aBc ABC\n", Opts("ABC", "cl"), 0, 1, {"F abc aBc ABC"}},
        {"hex codes compare exactly", "abc ABC\n", Opts("ABC", "hl"), 0, 1, {"F abc ABC"}},
        {"umlauts without case",
         "Größe GRÖSSE größe\n",
         Opts("GRÖSSE", "l"),
         0,
         1,
         {"F Größe GRÖSSE größe"}},
        {"16-bit text in text mode", "a\0b\0c\0\r\0\n\0"s, Opts("abc", "l"), 0, 1, {"F a b c"}},
        {"16-bit text not in hex mode", "a\0b\0c\0"s, Opts("abc", "h"), 0, 0, {}},
        {"aab in aaab", "aaab\n", Opts("aab", "l"), 0, 1, {"F aaab"}},
        {"no overlap", "aaaa\n", Opts("aa", "l"), 0, 2, {"F aaaa"}},
        {"hex 00 01 in 00 00 01", "\0\0\x01"s, Opts("\0\x01"s, "h"), 0, 1, {"F "}},
        {"across a block boundary",
         "xxxxneedlexx\n",
         Opts("needle", "l"),
         7,
         1,
         {"F xxxxneedlexx"}},
        {"word across a block boundary", "the cat.\n", Opts("cat", "wl"), 5, 1, {"F the cat."}},
        {"no word in concat split by a block end",
         "con"
         "cat\n",
         Opts("cat", "w"),
         3,
         0,
         {}},
        {"whole words",
         "the cat.\n(cat)\ncats\nconcat\n-cat-\n",
         Opts("cat", "wn"),
         0,
         3,
         {"F 1:the cat.", "F 2:(cat)", "F 5:-cat-"}},
        {"a text with a delimiter is never a word", "a b\n", Opts("a b", "w"), 0, 0, {}},
        {"degree sign and broken bar are delimiters",
         "cat°x ¦cat\n",
         Opts("cat", "wl"),
         0,
         2,
         {"F cat°x ¦cat"}},
        {"Cyrillic a is no delimiter",
         "дата мандата\n",
         Opts("дата", "wl"),
         0,
         1,
         {"F дата мандата"}},
        {"before-lines skip blank lines, numbered as they are",
         "one\n\ntwo\n   \nthree cat\n",
         Opts("cat", "n", 2),
         0,
         1,
         {"C 1:one", "C 3:two", "F 5:three cat"}},
        {"a before-line is cut at a character boundary",
         std::string(79, 'x') + "\xc3\xa4" + "yy\ncat\n",
         Opts("cat", "", 1),
         0,
         1,
         {"C " + std::string(79, 'x'), "F cat"}},
        {"before-lines: the nearest B lines since the last output",
         "a\nb cat\nc\nd\ne\nf cat\n",
         Opts("cat", "", 2),
         0,
         2,
         {"C a", "F b cat", "C d", "C e", "F f cat"}},
        {"after-lines include blank lines",
         "cat\n\nx\ny\n",
         Opts("cat", "n", 0, 2),
         0,
         1,
         {"F 1:cat", "C 2:", "C 3:x"}},
        {"first only: after-lines skip blank lines",
         "cat\n\nx\n\ny\nz\n",
         Opts("cat", "f", 0, 2),
         0,
         1,
         {"F cat", "C x", "C y"}},
        {"first only ends at the first hit",
         "cat cat\ncat\n",
         Opts("cat", "fl"),
         0,
         1,
         {"F cat cat"}},
        {"first only without line output", "x\ncat\ncat\n", Opts("cat", "f"), 0, 1, {"F "}},
        {"without line output only the file", "cat\ncat\n", Opts("cat"), 0, 2, {"F "}},
        {"a hit in an after-line makes it a found line",
         "cat\nx cat\ny\nz\n",
         Opts("cat", "", 0, 1),
         0,
         2,
         {"F cat", "F x cat", "C y"}},
        {"line cut to 150 bytes",
         "cat" + longLine + "\n",
         Opts("cat", "l"),
         0,
         1,
         {"F cat" + longLine.substr(0, 147)}},
        {"line cut at a character boundary",
         "cat" + umlauts + "\n",
         Opts("cat", "l"),
         0,
         1,
         {"F cat" + umlauts.substr(0, 146)}},
        {"before-line keeps 80 bytes",
         longLine + "\ncat\n",
         Opts("cat", "", 1),
         0,
         1,
         {"C " + longLine.substr(0, 80), "F cat"}},
        {"control bytes are blanks, ends trimmed",
         "\t cat\x01x \r\n",
         Opts("cat", "l"),
         0,
         1,
         {"F cat x"}},
        {"numbers keep the line's indentation",
         "x\n  cat\n",
         Opts("cat", "n"),
         0,
         1,
         {"F 2:  cat"}},
        {"last line without a line feed", "x\ncat", Opts("cat", "n"), 0, 1, {"F 2:cat"}},
        {"after-line at the end without a line feed",
         "cat\nend",
         Opts("cat", "", 0, 1),
         0,
         1,
         {"F cat", "C end"}},
        {"found line across blocks keeps its start",
         "start of the line cat end\nx\n",
         Opts("cat", "n"),
         4,
         1,
         {"F 1:start of the line cat end"}},
        {"hex line feed: the line it ends",
         "ab\r\ncd\r\n",
         Opts("\r\n", "hl"),
         0,
         2,
         {"F ab", "F cd"}},
        {"zeros inside an occurrence across blocks",
         "ab" + zeros + "c\n",
         Opts("abc", "l"),
         1000,
         1,
         {"F ab"}},
        {"fast: aab in aaab", "aaab", Opts("aab", "F"), 0, 1, {"F "}},
        {"fast: no overlap, each hit a line", "aaaa", Opts("aa", "F"), 0, 2, {"F ", "F "}},
        {"fast: first only", "aaaa", Opts("aa", "Ff"), 0, 1, {"F "}},
        {"fast: 16-bit text is not found", "a\0b\0c\0"s, Opts("abc", "F"), 0, 0, {}},
        {"empty pattern finds nothing", "abc\n", Opts("", "l"), 0, 0, {}},
    };
    ScanFiles files;
    for (const Case& c : cases) {
        // The hits are compared as well as the lines, since a hit counted twice need not show in
        // the lines.
        Result expected{c.hits, c.lines};
        Result got = files.Scan(c.content, c.setup, c.block ? c.block : 524287);
        EXPECT_EQ(got, expected) << c.name;
        // The reference agrees with the table, so the cross-check below checks the right rules.
        EXPECT_EQ(Reference(c.content, c.setup), expected) << c.name << " (reference)";
    }
}

// Regular expressions: every line is matched alone; each block size must give the same lines.
TEST(TextScanner, RegularExpressionTable) {
    // More than four blocks of 65536 bytes, with the match at the very end of the line.
    const std::string longLine = std::string(300000, 'x') + " mutex_lock(p)";
    // These expectations are written by hand alone, as Reference knows no regular expressions. A
    // carriage return is an ordinary character of its line: in "ab\r\n" the "$" does not match
    // right after "ab". Zero bytes are left out before matching, which is how 16-bit text is
    // found.
    const Case cases[] = {
        {"anchors at line ends", "ab\nxab\nab", Opts("^ab", "rn"), 0, 2, {"F 1:ab", "F 3:ab"}},
        {"$ before the line feed, not before CR",
         "ab\r\nab\nab",
         Opts("ab$", "rn"),
         0,
         2,
         {"F 2:ab", "F 3:ab"}},
        {"anchors where a block ends inside the line",
         "xxxxxxx abc\nabc yy\n",
         Opts("^abc|abc$", "rn"),
         5,
         2,
         {"F 1:xxxxxxx abc", "F 2:abc yy"}},
        {"a match across the block boundary",
         "0123456789 mutex_unlock(x)\nz\n",
         Opts("mutex_(un)?lock\\(", "rl"),
         16,
         1,
         {"F 0123456789 mutex_unlock(x)"}},
        {"no match reaches into the next line",
         "struct\n file_ops\nstruct  file_ops x\n",
         Opts("\\bstruct\\s+\\w+_ops\\b", "rn"),
         0,
         1,
         {"F 3:struct  file_ops x"}},
        {"[^a] holds no line feed", "xa\nay\n", Opts("x[^a]*y", "rl"), 0, 0, {}},
        {"every match is a hit, one line", "aXa aYa\n", Opts("a.a", "rl"), 0, 2, {"F aXa aYa"}},
        {"empty lines", "a\n\nb\n", Opts("^$", "rn"), 0, 1, {"F 2:"}},
        {"without case by Unicode rules",
         "ÄRGER\nStraße\n",
         Opts("ärger", "rn"),
         0,
         1,
         {"F 1:ÄRGER"}},
        {"with case", "Abc\nabc\n", Opts("abc", "rcn"), 0, 1, {"F 2:abc"}},
        {"the Kelvin sign folds to k",
         "\u212Aelvin\n",
         Opts("(?i)kelvin", "rcl"),
         0,
         1,
         {"F \u212Aelvin"}},
        {"Unicode classes", "abc αβγ\n123\n", Opts("\\p{Greek}{3}", "rn"), 0, 1, {"F 1:abc αβγ"}},
        {"16-bit text in text mode",
         "a\0b\0c\0\r\0\n\0"s,
         Opts("^abc\\s*$", "rl"),
         0,
         1,
         {"F a b c"}},
        {"16-bit text with its literal",
         "x\0m\0u\0t\0e\0x\0_\0\n\0"s,
         Opts("mutex_?", "rl"),
         0,
         1,
         {"F x m u t e x _"}},
        {"first only", "x1\nx2\n", Opts("x\\d", "rnf"), 0, 1, {"F 1:x1"}},
        {"lines before and after",
         "one\ntwo cat9\nthree\n",
         Opts("cat[0-9]", "rn", 1, 1),
         0,
         1,
         {"C 1:one", "F 2:two cat9", "C 3:three"}},
        {"a line longer than the carry area",
         longLine + "\nend\n",
         Opts("mutex_lock\\(", "r"),
         65536,
         1,
         {"F "}},
        {"\\A is the start of each line",
         "ab\nab\n",
         Opts("\\Aab", "rn"),
         0,
         2,
         {"F 1:ab", "F 2:ab"}},
        {"no line after the last line feed", "a\n", Opts("$", "rn"), 0, 1, {"F 1:a"}},
    };
    ScanFiles files;
    // Each case runs with its own block size and again with blocks of 7 bytes, where nearly every
    // line is cut.
    for (const Case& c : cases)
        for (size_t block : {c.block ? c.block : size_t(524287), size_t(7)}) {
            // The long line would take more than 40,000 blocks of 7 bytes, so it runs just with
            // its own size.
            if (c.content.size() > 100000 && block == 7) continue;
            Result got = files.Scan(c.content, c.setup, block);
            EXPECT_EQ(got, (Result{c.hits, c.lines})) << c.name << ", blocks of " << block;
        }
}

// However a file is cut into blocks, and whether a literal scan finds the lines or not, the
// found lines and hits are those of matching each line alone (its zeros left out).
TEST(TextScanner, RegularExpressionsAgreeWithLineByLineMatching) {
    // Some patterns have a fixed text that every match contains, others, such as "x*" and
    // "[0-9]{2}", have none. "x*" also matches the empty text, so it finds every line.
    const char* patterns[] = {"mutex_(un)?lock\\(",
                              "\\bstruct\\s+\\w+_ops\\b",
                              "^a+$",
                              "b$",
                              "x*",
                              "(?i)MUTEX_",
                              "\\Aab",
                              "[0-9]{2}",
                              "lock\\(\\w?\\)"};
    // The pieces are parts of what the patterns match, so matches arise both within a piece and
    // where two pieces meet. Line feeds are listed more than once to keep the lines short.
    const char* words[] = {
        "mutex_lock(", "mutex_unlock()", "struct ", "file_ops", "a",  "ab",  "b", "12", " ", "\t",
        "x",           "MUTEX_",         "lock()",  "\n",       "\n", "\r\n"};
    // A fixed seed gives the same rounds on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    ScanFiles files;
    for (int round = 0; round < 300; ++round) {
        std::string content;
        for (int n = static_cast<int>(rng() % 60); n > 0; --n) {
            content += words[rng() % std::size(words)];
            // One piece in about 40 is followed by one to three zero bytes, which may fall inside
            // a match and must not prevent it.
            if (rng() % 40 == 0) content += std::string(rng() % 3 + 1, '\0');
        }
        const char* pattern = patterns[rng() % std::size(patterns)];
        RegexPattern re(pattern, false);
        Result want;
        int64_t number = 0;
        // The last line may lack its line feed; then b is the size and a goes past it, which ends
        // the loop. Content that ends in a line feed yields no further line.
        for (size_t a = 0; a < content.size();) {
            size_t b = content.find('\n', a);
            if (b == std::string::npos) b = content.size();
            std::string line = content.substr(a, b - a);
            // Done after the line was cut out, so the line numbers stay those of the file.
            std::erase(line, '\0');
            ++number;
            if (int64_t n = re.CountInLine(line); n > 0) {
                want.hits += n;
                want.lines.push_back("F " + std::to_string(number) + ":");
            }
            a = b + 1;
        }
        size_t block = 1 + rng() % 64;
        Result got = files.Scan(content, Opts(pattern, "rn"), block);
        // Keeps "F 12:" of each line. The model does not trim or shorten lines, so just their
        // numbers are compared.
        for (auto& l : got.lines) l = l.substr(0, l.find(':') + 1);
        EXPECT_EQ(got, want) << pattern << " in blocks of " << block << ": "
                             << testing::PrintToString(content);
    }
}

// Matching time is linear in the line for every pattern.
TEST(TextScanner, RegularExpressionsNeverBacktrack) {
    ScanFiles files;
    // 4,194,304 bytes in one line. A matcher that backtracks would try a number of ways to split
    // the run that grows exponentially with its length, and the test would not come to an end.
    const std::string as(4 << 20, 'a'), xs(4 << 20, 'x');
    EXPECT_EQ(files.Scan(as + "\n", Opts("(a|aa)*b", "rl")).hits, 0);
    EXPECT_EQ(files.Scan(xs + "\n", Opts("(x+x+)+y", "rl")).hits, 0);
    // With the "y" in place the whole line is one match, so the count is 1, however many ways
    // there are to split it.
    EXPECT_EQ(files.Scan(xs + "y\n", Opts("(x+x+)+y", "r")).hits, 1);
}

TEST(TextScanner, Delimiters) {
    struct D {
        std::string text;
        size_t at;
        bool delimiter;
    };
    // The degree sign is C2 B0, and both its bytes are delimiters. B0 also ends other characters,
    // such as D0 B0 and E2 80 B0, where it belongs to a letter or a longer sign and is none. The
    // byte before decides: B0 alone or after an "a" is a delimiter, and C2 is one just if the
    // right byte follows.
    const D cases[] = {
        {" ", 0, true},
        {"\x1a", 0, true},
        {"\0"s, 0, true},
        {"a", 0, false},
        {"_", 0, false},
        {"\xC2\xB0", 0, true},
        {"\xC2\xB0", 1, true},
        {"\xC2\xA6", 1, true},
        {"\xC2\xA0", 0, false},
        {"\xD0\xB0", 1, false},
        {"\xE2\x80\xB0", 2, false},
        {"a\xB0", 1, true},
        {"\xB0", 0, true},
        {"\xC2", 0, false},
    };
    for (const auto& c : cases) {
        const auto* d = reinterpret_cast<const uint8_t*>(c.text.data());
        EXPECT_EQ(TextScanner::IsDelimiterAt(d, c.text.size(), c.at), c.delimiter)
            << "byte " << c.at << " of " << testing::PrintToString(c.text);
    }
    // Each character is looked at as a text of one byte. The zero byte cannot be in this list, as
    // it would end the string; the table above has it.
    for (char c : std::string(" ,.;:-/+*\\\"%&()='?![]|^<>{}~@#$\r\n\t\x1a"))
        EXPECT_TRUE(TextScanner::IsDelimiterAt(reinterpret_cast<const uint8_t*>(&c), 1, 0)) << c;
}

TEST(TextScanner, CountLineFeeds) {
    std::mt19937 rng(7);
    std::string s(1000, 'x');
    // A random byte can be a line feed as well, so the expected number is counted and not derived
    // from the one in five.
    for (auto& c : s) c = rng() % 5 == 0 ? '\n' : static_cast<char>(rng());
    // The offsets vary the alignment of the start, and the lengths lie on, just below and just
    // above 16, 32 and 128. The furthest byte read is 39 + 900, within the 1000.
    for (size_t off = 0; off < 40; ++off)
        for (size_t len : {0u, 1u, 15u, 16u, 31u, 32u, 33u, 127u, 128u, 300u, 900u}) {
            size_t want =
                static_cast<size_t>(std::count(s.begin() + off, s.begin() + off + len, '\n'));
            EXPECT_EQ(CountLineFeeds(reinterpret_cast<const uint8_t*>(s.data()) + off, len), want);
        }
}

// Random files, patterns, options and block sizes: the block-wise search gives exactly what
// the byte-by-byte reference gives over the whole file.
TEST(TextScanner, AgreesWithByteByByteReference) {
    std::mt19937 rng(20261220);
    // The letter "a" is listed three times so that the patterns, most of which contain it, occur
    // often. The single bytes C2 and B0 may meet by chance and form a degree sign, or stand alone
    // as broken text.
    const std::vector<std::string> pieces = {
        "a",   "a",  "a",  "b", "b",        "A",        "c", "\n", "\n", " ",    ".",
        "\0"s, "\r", "\t", "x", "\xC2\xB0", "\xD0\xB0", "ä", "Ä",  "ſ",  "\xC2", "\xB0"};
    const std::vector<std::string> patterns = {
        "a",    "ab", "aab", "aba",      "abc",      "AB",     "ba",   "a.b", "ä",  "äb", "s",
        "\0a"s, "\n", "a\n", "\xC2\xB0", "\xD0\xB0", "ab\0b"s, "aaaa", "bab", "ca", "x"};
    ScanFiles files;
    int checked = 0;
    for (int round = 0; round < 2500; ++round) {
        std::string data;
        // The length is a lower bound: a long run added last can exceed it.
        size_t len = rng() % 400;
        while (data.size() < len) {
            int k = static_cast<int>(rng() % 100);
            if (k == 0)
                data += std::string(200 + rng() % 800, '\0'); // long zero runs
            else if (k == 1)
                data += std::string(100 + rng() % 200, 'a'); // long lines
            else
                data += pieces[rng() % pieces.size()];
        }
        TextScanSetup s;
        s.Pattern = patterns[rng() % patterns.size()];
        // The options are drawn independently, so combinations come up that the user's input would
        // not let through, such as hex codes with the fast search.
        s.Hex = rng() % 4 == 0;
        s.MatchCase = rng() % 3 == 0;
        s.WholeWords = rng() % 3 == 0;
        s.FirstOnly = rng() % 4 == 0;
        s.Fast = rng() % 10 == 0;
        s.Before = rng() % 2 ? static_cast<int>(rng() % 4) : 0;
        s.After = rng() % 2 ? static_cast<int>(rng() % 4) : 0;
        s.LineNumbers = rng() % 2 == 0;
        // Keeps the rule of Opts that context and numbers need line output; without them it is on
        // in half the rounds.
        s.LineOutput = s.Before > 0 || s.After > 0 || s.LineNumbers || rng() % 2 == 0;
        // One round in three reads the file as a single block, the others in blocks of 1 to 40
        // bytes, often shorter than the pattern.
        size_t block = rng() % 3 == 0 ? 524287 : 1 + rng() % 40;
        Result want = Reference(data, s);
        Result got = files.Scan(data, s, block);
        // Stops at the first difference and prints all that is needed to turn the round into a
        // case of the table.
        ASSERT_EQ(got, want) << "round " << round << " block " << block << " data "
                             << testing::PrintToString(data) << " pattern "
                             << testing::PrintToString(s.Pattern) << " hex " << s.Hex << " case "
                             << s.MatchCase << " words " << s.WholeWords << " first " << s.FirstOnly
                             << " fast " << s.Fast << " B " << s.Before << " A " << s.After
                             << " numbers " << s.LineNumbers << " lines " << s.LineOutput;
        // Two empty results would agree as well, so the rounds with hits are counted to prove that
        // the comparison has substance.
        checked += want.hits > 0;
    }
    EXPECT_GT(checked, 500); // most rounds find something
}

TEST(TextScanner, FilesThatCannotBeOpenedAreSkipped) {
    test::TempDir t;
    std::vector<uint8_t> buf(TextScanner::BufferSizeFor(4096));
    // Both kinds of search are tried, the normal one and the fast one.
    for (const char* flags : {"", "F"}) {
        TextScanner scan(Opts("x", flags), buf.data(), buf.size());
        Collect c;
        EXPECT_FALSE(scan.SearchFile(t.Path(), c)) << flags; // a folder
        std::string fifo = t.Path() + "fifo";
        // Opening a pipe for reading waits for a writer, and there is none here, so a scanner that
        // opened it would hang the test.
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_FALSE(scan.SearchFile(fifo, c)) << flags; // never opened for reading
        std::remove(fifo.c_str());
        std::string link = t.Path() + "link";
        // The target contains the pattern, so following the link would show as a found line.
        std::string target = t.File("target", "x");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        EXPECT_FALSE(scan.SearchFile(link, c)) << flags; // links are not followed
        std::remove(link.c_str());
        EXPECT_TRUE(c.lines.empty());
    }
}

TEST(TextScanner, StopEndsTheFileAtTheNextBlock) {
    ScanFiles files;
    std::string data;
    // Each line has 4 bytes, so a block of 400 holds exactly 100 of them and no line is cut.
    for (int i = 0; i < 1000; ++i) data += "cat\n";
    std::string path = files.Write(data);
    std::vector<uint8_t> buf(TextScanner::BufferSizeFor(400));
    TextScanner scan(Opts("cat", "l"), buf.data(), buf.size());
    scan.SetBlockSize(400);
    std::atomic<bool> stop{false};
    scan.SetStopFlag(&stop);
    // Sets the flag as soon as the scanner reports a block, from within the search itself, so the
    // test needs no second thread and no timing.
    struct StopSink : Collect {
        std::atomic<bool>* stop;
        void BlockRead(int64_t) override { stop->store(true); }
    } sink;
    sink.stop = &stop;
    // A stopped search still counts as a searched file; the result is false for files that could
    // not be searched.
    EXPECT_TRUE(scan.SearchFile(path, sink));
    EXPECT_EQ(scan.Hits(), 100); // the first block only
    EXPECT_LE(sink.lines.size(), 100u);
}

} // namespace
} // namespace skr

namespace skr {
namespace {

TEST(TextScanner, FileThatChangedSizeIsSearchedAsFarAsItCanBe) {
    ScanFiles files;
    std::vector<uint8_t> buf(TextScanner::BufferSizeFor(8));
    TextScanner scan(Opts("cat", "n"), buf.data(), buf.size());
    scan.SetBlockSize(8);
    // 18 bytes in blocks of 8, so lines are cut in both searches. The file is not removed in
    // between, as both need it.
    std::string path = files.Write("a cat\nb cat\nc cat\n");
    // Shrunk since the walk saw it: the bytes still there.
    Collect shrunk;
    // The third argument is the size expected by the caller. The file ends long before 1000 bytes,
    // and that must not count as a failure.
    EXPECT_TRUE(scan.SearchFile(path, shrunk, 1000));
    EXPECT_EQ(shrunk.lines, (Lines{"F 1:a cat", "F 2:b cat", "F 3:c cat"}));
    // Grown since: the size the walk saw (a growing file does not keep the search going).
    Collect grown;
    // The limit of 10 bytes ends inside the second "cat", so that one is not found, and its
    // unfinished line is not put out.
    EXPECT_TRUE(scan.SearchFile(path, grown, 10)); // "a cat\nb ca"
    // The same scanner has found three hits before. A count of 1 and the line number 1 show that
    // each search starts afresh.
    EXPECT_EQ(scan.Hits(), 1);
    EXPECT_EQ(grown.lines, (Lines{"F 1:a cat"}));
}

} // namespace
} // namespace skr

// The sort command's text and the comparison of records by its keys.
#include "records/SortKeys.h"

#include "base/NumberTexts.h"

#include <string>
#include <vector>

namespace skr {

namespace {

// Upper limit for the FILETYPE record size, 1,048,576 bytes; ParseSortCommand refuses anything
// larger.
constexpr uint32_t kMaxRecordSize = 1u << 20;

// ---- command text ----

std::string Lower(std::string s) {
    // Only A to Z change, whatever the locale, so bytes of multi-byte characters pass through
    // untouched.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Takes plain decimal digits only: no sign, no blanks, no empty text. The limit of nine digits
// keeps the sum within 32 bits, as 999,999,999 is below 4,294,967,295. On failure `out` keeps its
// old value.
bool ParseNumber(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 9) return false;
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    out = v;
    return true;
}

// Splits "NAME( a, b, c )" into the name and its trimmed arguments.
bool SplitCall(const std::string& line, std::string& name, std::vector<std::string>& args) {
    // Pairs the first opening with the last closing bracket; any bracket between them, or text
    // after the last one, fails the line.
    size_t open = line.find('(');
    size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    if (!TrimBlanks(line.substr(close + 1)).empty()) return false;
    name = Lower(TrimBlanks(line.substr(0, open)));
    args.clear();
    std::string inner = line.substr(open + 1, close - open - 1);
    if (inner.find_first_of("()") != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        size_t comma = inner.find(',', start);
        // At the last argument `comma` is npos, and substr cuts the huge count down to the rest of
        // the text. "a,,b" gives three arguments, the middle one empty.
        args.push_back(Lower(TrimBlanks(inner.substr(start, comma - start))));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

} // namespace

namespace detail {

const FoldTable& Folds() {
    static const FoldTable table;
    return table;
}

} // namespace detail

using detail::CompareAll;
using detail::CompareText;
using detail::Folds;

// Resets `out` first and fills it while reading, so after a false return it may hold a partial
// command. `error` is written only on failure.
bool ParseSortCommand(const char* text, SortCommand& out, std::string& error) {
    out = SortCommand();
    if (!text) {
        error = "no command text";
        return false;
    }
    // Reads at most 65,536 bytes; finding no terminator among them is an error, so the longest
    // accepted text has 65,535.
    size_t len = strnlen(text, 1u << 16);
    if (len == (1u << 16)) {
        error = "command text too long or not terminated";
        return false;
    }
    std::vector<std::string> lines;
    std::string cur;
    // Runs one step past the text and supplies a final newline there, so a last line without one
    // is still collected.
    for (size_t i = 0; i <= len; ++i) {
        char c = i < len ? text[i] : '\n';
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            // Blank lines are dropped here, so the line numbers in error messages count only the
            // lines that are kept.
            if (!TrimBlanks(cur).empty()) lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (lines.empty()) {
        error = "empty command";
        return false;
    }
    std::string name;
    std::vector<std::string> args;
    if (!SplitCall(lines[0], name, args) || name != "filetype" || args.size() != 2 ||
        args[0] != "fixed" || !ParseNumber(args[1], out.RecordSize) || out.RecordSize == 0 ||
        out.RecordSize > kMaxRecordSize) {
        error = "line 1: expected FILETYPE(FIXED,<record size>), found \"" + lines[0] + "\"";
        return false;
    }
    for (size_t l = 1; l < lines.size(); ++l) {
        std::string where = "line " + std::to_string(l + 1) + ": ";
        if (!SplitCall(lines[l], name, args) || name != "key") {
            error = where + "expected KEY(...), found \"" + lines[l] + "\"";
            return false;
        }
        SortKey k{};
        if (args.empty()) {
            error = where + "KEY without a type";
            return false;
        }
        // Arguments including the type: type, direction, 0 and offset. A stringn key adds its
        // length as the fifth; the other types have fixed lengths.
        size_t want = 4;
        if (args[0] == "longint64") {
            k.Type = SortKeyType::Int64, k.Length = 8;
        } else if (args[0] == "double") {
            k.Type = SortKeyType::Double, k.Length = 8;
        } else if (args[0] == "longint") {
            k.Type = SortKeyType::Int32, k.Length = 4;
        } else if (args[0] == "stringn") {
            k.Type = SortKeyType::String, want = 5;
        } else {
            error = where + "unknown key type \"" + args[0] + "\"";
            return false;
        }
        if (args.size() != want) {
            error = where + "KEY(" + args[0] + ", ...) takes " + std::to_string(want) + " values";
            return false;
        }
        if (args[1] == "asc")
            k.Descending = false;
        else if (args[1] == "desc")
            k.Descending = true;
        else {
            error = where + "expected ASC or DESC, found \"" + args[1] + "\"";
            return false;
        }
        uint32_t zero = 1;
        if (!ParseNumber(args[2], zero) || zero != 0) {
            error = where + "the third value must be 0";
            return false;
        }
        if (!ParseNumber(args[3], k.Offset)) {
            error = where + "invalid key offset \"" + args[3] + "\"";
            return false;
        }
        if (want == 5 && (!ParseNumber(args[4], k.Length) || k.Length == 0)) {
            error = where + "invalid key length \"" + args[4] + "\"";
            return false;
        }
        // CompareKey and MakeHead read key bytes without bounds checks and rely on this one.
        // Offsets count from 0: in a 100-byte record an 8-byte key may start at 92, but not at 93.
        if (static_cast<uint64_t>(k.Offset) + k.Length > out.RecordSize) {
            error = where + "the key lies outside the record of " + std::to_string(out.RecordSize) +
                    " bytes";
            return false;
        }
        // The order of the KEY lines is their priority: a later key counts only when all earlier
        // ones are equal.
        out.Keys.push_back(k);
    }
    if (out.Keys.empty()) {
        error = "the command names no key";
        return false;
    }
    return true;
}

int CompareTextKeys(const uint8_t* a, const uint8_t* b, size_t length) {
    return CompareText(a, b, length, Folds());
}

// Both pointers must give access to RecordSize bytes. A result of 0 means that all keys are equal,
// though other bytes of the records may differ.
int CompareRecords(const SortCommand& cmd, const uint8_t* a, const uint8_t* b) {
    return CompareAll(cmd, a, b, Folds());
}

} // namespace skr

/*
 * Formats counts and sizes for display and trims blanks. CountText and SizeText read the two
 * separators set by SetNumberSeparators, which are plain globals without a lock.
 */
#include "base/NumberTexts.h"

#include <cstdio>

namespace skr {

namespace {
std::string gThousands = ",";
char gDecimal = '.';

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

std::string Fixed(const char* fmt, double v, const char* unit) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    std::string r(buf);
    for (char& c : r)
        if (c == '.') c = gDecimal;
    return r + unit;
}
} // namespace

void SetNumberSeparators(std::string thousands, char decimal) {
    gThousands = std::move(thousands);
    gDecimal = decimal;
}

std::string CountText(int64_t n) {
    // Negating as unsigned also works for the lowest int64_t, whose magnitude doesn't fit the
    // signed type.
    uint64_t v = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits = std::to_string(v);
    std::string out;
    // Digits before the first full group: 1234567 has 7 % 3 = 1, so separators go before indexes 1
    // and 4.
    int lead = static_cast<int>(digits.size() % 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0) out += gThousands;
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string SizeText(int64_t s) {
    if (s < 10240) {
        char buf[64];
        std::snprintf(buf, sizeof buf, s == 1 ? "%6lld byte" : "%6lld bytes",
                      static_cast<long long>(s));
        return Trim(buf);
    }
    // Bytes are shown below 10 KB, and MB begins at 1000 KB: 10240 gives "10.0 KB", 1024000 gives
    // " 1.0 MB". The width of four leaves that leading blank.
    if (s < 1024000) return Fixed("%4.1f", static_cast<double>(s) / 1024.0, " KB");
    if (s >= 1073741824LL) return Fixed("%4.1f", static_cast<double>(s) / 1073741824.0, " GB");
    return Fixed("%4.1f", static_cast<double>(s) / 1048576.0, " MB");
}

std::string TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

} // namespace skr

/*
 * Upper-cases UTF-8 text and compares it without regard to case, keeping bytes that are not valid
 * UTF-8 intact. UpperUtf8 and SameTextNoCase have a byte-wise path for ASCII; other text is
 * decoded to code points, mapped one by one through UpperChar, then encoded again or compared as
 * it is. The one shared state is a locale handle, created on first use.
 */
#include "base/TextCase.h"

#include "base/Utf8Encode.h"
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace skr {

namespace {
locale_t Utf8Locale() {
    // Created once and kept for the whole run; when neither locale can be had it stays null, and
    // UpperChar then returns non-ASCII letters unchanged.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (!l) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
        return l;
    }();
    return loc;
}

bool IsAsciiText(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
} // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        int len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        // The c >= 0xE0 test above also catches 0xF5 to 0xFF and gives them length 3, but no valid
        // sequence starts with these bytes.
        if (c >= 0xF5) len = 0;
        char32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuse overlong forms and surrogates, so that decoding and encoding give the bytes back.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only this one byte is consumed, so the next is tried as a fresh start: the bytes C3
            // 28 give 0xDCC3 and then "(".
            out += static_cast<char32_t>(0xDC00 + c);
            ++i;
        } else {
            out += cp;
            i += static_cast<size_t>(len);
        }
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c >= 0xDC80 && c <= 0xDCFF)
            out += static_cast<char>(c - 0xDC00); // an invalid byte, kept
        else
            AppendUtf8Bytes(out, c);
    }
    return out;
}

char32_t UpperChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    // Escaped invalid bytes must pass unchanged, or EncodeUtf8 could not turn them back into the
    // same bytes.
    if (c >= 0xDC80 && c <= 0xDCFF) return c;
    locale_t l = Utf8Locale();
    if (!l) return c;
    char32_t u = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
    return u;
}

std::string UpperUtf8(std::string_view s) {
    if (IsAsciiText(s)) {
        std::string r(s);
        for (char& ch : r)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        return r;
    }
    std::u32string u = DecodeUtf8(s);
    for (char32_t& c : u) c = UpperChar(c);
    return EncodeUtf8(u);
}

std::u32string UpperCodepoints(std::string_view s) {
    std::u32string u = DecodeUtf8(s);
    for (char32_t& c : u) c = UpperChar(c);
    return u;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && IsAsciiText(a) && IsAsciiText(b)) {
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
            if (x != y) return false;
        }
        return true;
    }
    // Texts of different byte length can still be equal here: "ı" (2 bytes) and "i" (1 byte) both
    // become "I".
    return UpperCodepoints(a) == UpperCodepoints(b);
}

} // namespace skr

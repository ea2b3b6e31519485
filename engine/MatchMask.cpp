#include "engine/MatchMask.h"

#include "engine/TextCase.h"

namespace skr {

namespace {
// One backtracking point (the last "*") suffices for "*" and "?": on a mismatch the last star
// takes one character more. No recursion, so the cost is at most |mask| x |text| steps.
template <class View> bool Wild(View m, View t) {
    size_t p = 0, s = 0, star = View::npos, mark = 0;
    while (s < t.size()) {
        if (p < m.size() && m[p] == '*') {
            star = p++;
            mark = s;
        } else if (p < m.size() && (m[p] == '?' || m[p] == t[s])) {
            ++p;
            ++s;
        } else if (star != View::npos) {
            p = star + 1;
            s = ++mark;
        } else {
            return false;
        }
    }
    while (p < m.size() && m[p] == '*') ++p;
    return p == m.size();
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
} // namespace

bool WildMatch(std::u32string_view mask, std::u32string_view text) {
    return Wild(mask, text);
}
bool WildMatchBytes(std::string_view mask, std::string_view text) {
    return Wild(mask, text);
}

TMask::TMask(std::string_view mask) : text_(mask) {
    hasDot_ = mask.find('.') != std::string_view::npos;
    upper_ = UpperCodepoints(mask);
    upperDot_ = upper_ + U".";
    ascii_ = IsAscii(mask);
    if (ascii_) {
        asciiUpper_ = UpperUtf8(mask);
        asciiUpperDot_ = asciiUpper_ + ".";
    }
}

bool TMask::Match(std::string_view name) const {
    // A name ending with "." is matched against the mask with a "." added when it has none.
    bool dot = !hasDot_ && !name.empty() && name.back() == '.';
    if (ascii_ && IsAscii(name)) {
        char buf[512];
        if (name.size() <= sizeof buf) {
            for (size_t i = 0; i < name.size(); ++i) {
                char c = name[i];
                buf[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            }
            return WildMatchBytes(dot ? asciiUpperDot_ : asciiUpper_,
                                  std::string_view(buf, name.size()));
        }
    }
    return WildMatch(dot ? upperDot_ : upper_, UpperCodepoints(name));
}

bool MatchMask(std::string_view mask, std::string_view name) {
    return TMask(mask).Match(name);
}

} // namespace skr

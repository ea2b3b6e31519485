#include "base/MatchMask.h"

#include "base/TextCase.h"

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

WildcardMask::WildcardMask(std::string_view mask) : text_(mask) {
    hasDot_ = mask.find('.') != std::string_view::npos;
    upper_ = UpperCodepoints(mask);
    upperDot_ = upper_;
    upperDot_.push_back(U'.');
    ascii_ = IsAscii(mask);
    if (ascii_) {
        asciiUpper_ = UpperUtf8(mask);
        asciiUpperDot_ = asciiUpper_;
        asciiUpperDot_.push_back('.');
        if (!mask.empty() && mask.find_first_not_of('*') == std::string_view::npos)
            form_ = Form::Any;
        else if (mask.size() > 1 && mask[0] == '*' &&
                 mask.find_first_of("*?", 1) == std::string_view::npos)
            form_ = Form::Suffix;
    }
}

bool WildcardMask::Match(std::string_view name) const {
    // A name ending with "." is matched against the mask with a "." added when it has none.
    bool dot = !hasDot_ && !name.empty() && name.back() == '.';
    if (form_ == Form::Any) return true;
    if (form_ == Form::Suffix) {
        // The name's last characters are its last bytes when those are ASCII (no byte of a
        // longer UTF-8 character is); otherwise the general match decides (an ſ is an S).
        std::string_view tail = std::string_view(dot ? asciiUpperDot_ : asciiUpper_).substr(1);
        if (name.size() < tail.size()) return false;
        const char* p = name.data() + (name.size() - tail.size());
        bool plain = true;
        for (size_t i = 0; i < tail.size(); ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80) plain = false;
        if (plain) {
            for (size_t i = 0; i < tail.size(); ++i) {
                char c = p[i];
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                if (c != tail[i]) return false;
            }
            return true;
        }
    }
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
    return WildcardMask(mask).Match(name);
}

} // namespace skr

/*
 * Turns INI text into an ordered list of sections with their entries, and back into text. Load
 * reads the bytes and hands them to Parse; Save writes what Text gives through a pending file.
 * Lookups go through Find, a linear scan, and changes that may need a new section go through Need.
 * Comment lines and broken lines are dropped in parsing, so loading a file and saving it again
 * loses them.
 */
#include "settings/IniFile.h"

#include "base/FileSystem.h"
#include "base/FullIo.h"
#include "base/PendingFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace skr {

namespace {
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool HasLineBreakOrNul(std::string_view s) {
    // The length 3 is given because the literal holds a zero byte, at which a plain C string would
    // end.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}
} // namespace

bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

IniFile IniFile::Parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr; // entries before the first section belong to none
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For a last line without a line feed this passes text.size(), which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) continue; // broken section line
            std::string_view name = Trim(line.substr(1, close - 1));
            // A section name that comes again continues the first one: "[A]", "x=1", "[a]", "y=2"
            // gives one section "A" with both entries.
            current = ini.Find(name);
            if (!current) {
                ini.sections_.push_back({std::string(name), {}});
                // The push_back may have moved the sections, so the pointer is taken afresh from
                // the vector.
                current = &ini.sections_.back();
            }
            continue;
        }
        // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !current) continue;
        std::string_view key = Trim(line.substr(0, eq));
        if (key.empty()) continue;
        // A repeated key is kept as a further entry; Get finds the first.
        current->Entries.emplace_back(std::string(key), std::string(Trim(line.substr(eq + 1))));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // The last read can go past the limit, so the text is cut back to exactly kMaxFileSize
        // bytes; a line cut there is parsed as it stands.
        if (text.size() >= kMaxFileSize) {
            text.resize(kMaxFileSize);
            break;
        }
    }
    close(fd);
    return Parse(text);
}

std::string IniFile::Text() const {
    std::string t;
    for (const auto& s : sections_) {
        if (!t.empty()) t += '\n';
        t += '[' + s.Name + "]\n";
        // Keys and values go out unescaped: a value "a\nb" would come back as the value "a"
        // followed by a stray line "b".
        for (const auto& [k, v] : s.Entries) t += k + '=' + v + '\n';
    }
    return t;
}

bool IniFile::Save(const std::string& path) const {
    // Settings files are the user's own: 0600.
    PendingFile file;
    if (!file.Open(FolderOf(path), 0600)) return false;
    std::string t = Text();
    // Commit is reached only when the whole text was written, as && stops at the first failure.
    return WriteFull(file.Fd(), t.data(), t.size()) && file.Commit(path, true);
}

IniFile::Section* IniFile::Find(std::string_view name) {
    for (auto& s : sections_)
        if (SameKey(s.Name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::Find(std::string_view name) const {
    for (const auto& s : sections_)
        if (SameKey(s.Name, name)) return &s;
    return nullptr;
}

// The reference holds until the next section is added, since that may move the vector's elements.
IniFile::Section& IniFile::Need(std::string_view name) {
    if (Section* s = Find(name)) return *s;
    sections_.push_back({std::string(name), {}});
    return sections_.back();
}

bool IniFile::HasSection(std::string_view section) const {
    return Find(section) != nullptr;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    if (const Section* s = Find(section))
        for (const auto& [k, v] : s->Entries)
            if (SameKey(k, key)) return v;
    return std::nullopt;
}

std::vector<IniFile::Entry> IniFile::Entries(std::string_view section) const {
    const Section* s = Find(section);
    return s ? s->Entries : std::vector<Entry>{};
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = Need(section);
    // Changes the first match, the one Get returns; later entries of the same key stay as they
    // are.
    for (auto& [k, v] : s.Entries)
        if (SameKey(k, key)) {
            // The key keeps the letter case it already has.
            v = value;
            return;
        }
    s.Entries.emplace_back(std::string(key), std::string(value));
}

void IniFile::Append(std::string_view section, std::string_view key, std::string_view value) {
    Need(section).Entries.emplace_back(std::string(key), std::string(value));
}

void IniFile::Erase(std::string_view section, std::string_view key) {
    if (Section* s = Find(section))
        std::erase_if(s->Entries, [&](const Entry& e) { return SameKey(e.first, key); });
}

bool IniFile::CanHoldKey(std::string_view key) {
    // The test for an empty key comes first because key[0] is read below.
    if (key.empty() || Trim(key).size() != key.size() || HasLineBreakOrNul(key)) return false;
    if (key.find('=') != std::string_view::npos) return false;
    // Parse would take a line starting with "[" for a section and one with ";" for a comment.
    return key[0] != '[' && key[0] != ';';
}

bool IniFile::CanHoldValue(std::string_view value) {
    // "=" is allowed here, as Parse splits at the first one only, and so is an empty value.
    return Trim(value).size() == value.size() && !HasLineBreakOrNul(value);
}

} // namespace skr

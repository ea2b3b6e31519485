// INI text files: "[section]" lines and "key=value" lines. Sections and keys match without
// regard to (ASCII) letter case; entries keep their file order, and values are kept byte for
// byte apart from the blanks around them. Broken lines are passed over, so a damaged file
// gives what can be read from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skr {

class IniFile {
public:
    using Entry = std::pair<std::string, std::string>; // key, value

    // Files above this size are read only up to it: settings files are small.
    static constexpr size_t kMaxFileSize = 16u << 20;

    static IniFile Parse(std::string_view text);
    // The file's contents; none when it cannot be read.
    static std::optional<IniFile> Load(const std::string& path);
    // Writes the text to a new file beside `path` and renames it over `path`, so that a
    // failed write never leaves a half-written file behind.
    bool Save(const std::string& path) const;
    std::string Text() const;

    bool HasSection(std::string_view section) const;
    // The first value of the key in the section.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Every entry of the section in file order (the first section of that name).
    std::vector<Entry> Entries(std::string_view section) const;

    // Replaces the first entry of the key, or appends one (and the section when missing).
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Appends an entry even when the key is present (for writing whole sections).
    void Append(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of the key.
    void Erase(std::string_view section, std::string_view key);

    // Whether a text can be written as a key, or as a value, and read back unchanged.
    static bool CanHoldKey(std::string_view key);
    static bool CanHoldValue(std::string_view value);

private:
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
    };
    Section* Find(std::string_view name);
    const Section* Find(std::string_view name) const;
    Section& Need(std::string_view name);
    std::vector<Section> sections_;
};

// ASCII case-insensitive equality, the comparison of INI keys and section names.
bool SameKey(std::string_view a, std::string_view b);

} // namespace skr

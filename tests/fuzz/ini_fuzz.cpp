// INI text from any bytes: the reader of "skr.ini" and of the parameter set files. The tuning
// values must come out in their ranges, and a file the reader took in must be written back so
// that it reads the same.
#include "settings/IniFile.h"
#include "settings/MainSettings.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace skr;

namespace {
bool Holdable(const IniFile& ini, const std::vector<std::string>& sections) {
    for (const auto& s : sections)
        for (const auto& [k, v] : ini.Entries(s))
            if (!IniFile::CanHoldKey(k) || !IniFile::CanHoldValue(v)) return false;
    return true;
}

// Section names as the text lists them.
std::vector<std::string> SectionNames(const std::string& text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (text[pos] == '[') names.push_back(text.substr(pos + 1, end - pos - 2));
        pos = end + 1;
    }
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::Parse(input);

    MainSettings s = ParseMainSettings(ini);
    FUZZ_CHECK(s.maxThreads >= 1 && s.maxThreads <= 10);
    FUZZ_CHECK(s.maxFolderThreads >= 1 && s.maxFolderThreads <= 10);
    FUZZ_CHECK(s.itemsInMem >= 20 && s.itemsInMem <= 100000);
    FUZZ_CHECK(s.useMemoryPercent >= 10 && s.useMemoryPercent <= 90);
    FUZZ_CHECK(s.minInMemoryPercent >= 10 && s.minInMemoryPercent <= 100);
    FUZZ_CHECK(s.minItemsGrp >= 5 && s.minItemsGrp <= 1000);
    FUZZ_CHECK(s.maxFileSizeOpt >= 10 && s.maxFileSizeOpt <= 102400);
    FUZZ_CHECK(s.dataPath.find('\0') == std::string::npos);
    FUZZ_CHECK(s.tempPath.find('\0') == std::string::npos);

    // Every entry is found by its key; the first of equal keys wins.
    std::string text = ini.Text();
    std::vector<std::string> sections = SectionNames(text);
    for (const auto& sec : sections) {
        FUZZ_CHECK(ini.HasSection(sec));
        auto entries = ini.Entries(sec);
        for (size_t i = 0; i < entries.size(); ++i) {
            bool first = true;
            for (size_t j = 0; j < i; ++j)
                first = first && !SameKey(entries[j].first, entries[i].first);
            if (first) FUZZ_CHECK(ini.Get(sec, entries[i].first) == entries[i].second);
        }
    }

    // Written and read again, a file of holdable keys and values stays as it is.
    if (Holdable(ini, sections)) {
        IniFile again = IniFile::Parse(text);
        FUZZ_CHECK(again.Text() == text);
    }

    // Editing: a value set is the value read; an erased key is gone.
    if (!sections.empty()) {
        const std::string& sec = sections.front();
        ini.Set(sec, "FuzzKey", "value");
        FUZZ_CHECK(ini.Get(sec, "fuzzkey") == "value");
        ini.Erase(sec, "FUZZKEY");
        FUZZ_CHECK(!ini.Get(sec, "FuzzKey"));
    }
    return 0;
}

// What the fuzz targets share: a private folder per fuzz process for the files that the code
// under test reads by name, removed when the process ends, and a check that stops the run with
// a message when a property of the code does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace skr::fuzz {

// "<$TMPDIR or /tmp>/skr-fuzz-XXXXXX/", made on first use and removed at exit. The text is
// kept on the heap so that it outlives the static objects that the exit handlers see go.
inline const std::string& Folder() {
    static const std::string* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/skr-fuzz-XXXXXX";
        if (!mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* f = new std::string(t + "/");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        return f;
    }();
    return *folder;
}

// Empties the folder (between inputs, so that no input sees what an earlier one left).
inline void ClearFolder() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(e.path(), ec);
}

// Writes the bytes to a file of that name in the folder; returns its path.
inline std::string WriteFile(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = Folder() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}
inline std::string WriteFile(const std::string& name, std::string_view text) {
    return WriteFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

// Whether a text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
inline bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

} // namespace skr::fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::skr::fuzz::Fail(#cond, __FILE__, __LINE__);                                 \
    } while (0)

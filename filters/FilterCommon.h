// What every document text filter shares: reading the document through the stream record,
// holding the converted text and handing it out through the read entry point, and small text
// helpers. Each filter supplies only its converter and extension list:
//
//   static bool Convert(const std::vector<uint8_t>& doc, std::string& text);
//   SKR_FILTER_ENTRY_POINTS(u"RTF\0", Convert)
#pragma once

#include "filters/FilterApi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace skr::filters {

// Documents larger than this are not converted (their raw bytes are searched instead).
constexpr uint64_t kMaxDocumentBytes = uint64_t(1) << 30;

// Text far longer than its document means a document made to blow up (many references to one
// long string, overlapping pieces): its conversion fails instead.
inline bool TextTooLong(size_t textBytes, size_t documentBytes) {
    return textBytes > 64 * documentBytes + (size_t(64) << 20);
}

// Turns a document into UTF-8 text with "\n" line ends; false when it is not a document of
// this kind or cannot be read. Must never read outside `doc`.
using Converter = bool (*)(const std::vector<uint8_t>& doc, std::string& text);

// Reads the whole document through the record's callbacks.
bool ReadDocument(SkrFilterStream* stream, std::vector<uint8_t>& out);

int32_t CreateStream(SkrFilterStream* stream, Converter convert);
int32_t ReadStream(SkrFilterStream* stream, void* buffer, int32_t size, int32_t* delivered);
int32_t CloseStream(SkrFilterStream* stream);

void AppendUtf8(std::string& out, char32_t c);
// The Windows-1252 character of a byte (the code page of 8-bit Office text).
char32_t Cp1252Char(uint8_t b);
// Appends `units` UTF-16LE code units from p, joining surrogate pairs; lone surrogates
// become U+FFFD.
void AppendUtf16Le(std::string& out, const uint8_t* p, size_t units);

// Little-endian reads; the caller has checked the bounds.
inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Le64(const uint8_t* p) {
    return Le32(p) | (uint64_t(Le32(p + 4)) << 32);
}

} // namespace skr::filters

#define SKR_FILTER_EXPORT extern "C" __attribute__((visibility("default")))

// Defines the four entry points of a filter library.
#define SKR_FILTER_ENTRY_POINTS(EXTENSIONS, CONVERT)                                               \
    SKR_FILTER_EXPORT const uint16_t* GetFilterExtensions(void) {                                  \
        static const char16_t list[] = EXTENSIONS;                                                 \
        return reinterpret_cast<const uint16_t*>(list);                                            \
    }                                                                                              \
    SKR_FILTER_EXPORT int32_t CreateFilteredStream(SkrFilterStream* stream) {                      \
        return skr::filters::CreateStream(stream, CONVERT);                                        \
    }                                                                                              \
    SKR_FILTER_EXPORT int32_t ReadFilteredStream(SkrFilterStream* stream, void* buffer,            \
                                                 int32_t size, int32_t* delivered) {               \
        return skr::filters::ReadStream(stream, buffer, size, delivered);                          \
    }                                                                                              \
    SKR_FILTER_EXPORT int32_t CloseFilteredStream(SkrFilterStream* stream) {                       \
        return skr::filters::CloseStream(stream);                                                  \
    }

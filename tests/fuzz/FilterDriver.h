// DriveList a document text filter through its four entry points, as the program does: a stream
// record whose callbacks read the input bytes, then the text read in blocks of the program's
// buffer size until the filter delivers nothing more. The text must be valid UTF-8 and bounded
// by the document's size.
#pragma once

#include "filters/FilterApi.h"
#include "filters/FilterCommon.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cerrno>
#include <cstring>
#include <vector>

extern "C" {
const uint16_t* GetFilterExtensions(void);
int32_t CreateFilteredStream(SkrFilterStream* stream);
int32_t ReadFilteredStream(SkrFilterStream* stream, void* buffer, int32_t size, int32_t* delivered);
int32_t CloseFilteredStream(SkrFilterStream* stream);
}

namespace skr::fuzz {

struct MemoryDocument {
    const uint8_t* data;
    int64_t size;
    int64_t pos = 0;
};

inline MemoryDocument& Doc(SkrFilterStream* s) {
    return *static_cast<MemoryDocument*>(s->context);
}

inline int32_t GetSize(SkrFilterStream* s, uint32_t* low, uint32_t* high) {
    *low = static_cast<uint32_t>(Doc(s).size);
    *high = static_cast<uint32_t>(static_cast<uint64_t>(Doc(s).size) >> 32);
    return 0;
}
inline int32_t Seek(SkrFilterStream* s, int32_t* low, int32_t* high, int32_t origin) {
    int64_t by = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*high)) << 32) |
                                      static_cast<uint32_t>(*low));
    int64_t base = origin == 0 ? 0 : origin == 1 ? Doc(s).pos : Doc(s).size;
    if (origin < 0 || origin > 2) return EINVAL;
    int64_t to = base + by;
    if (to < 0) return EINVAL;
    Doc(s).pos = to;
    *low = static_cast<int32_t>(to & 0xFFFFFFFF);
    *high = static_cast<int32_t>(to >> 32);
    return 0;
}
inline int32_t Read(SkrFilterStream* s, void* buffer, int32_t count, int32_t* got) {
    MemoryDocument& d = Doc(s);
    int64_t n = count < 0 ? 0 : std::min<int64_t>(count, std::max<int64_t>(0, d.size - d.pos));
    if (n) std::memcpy(buffer, d.data + d.pos, static_cast<size_t>(n));
    d.pos += n;
    *got = static_cast<int32_t>(n);
    return 0;
}
inline int32_t GetName(SkrFilterStream*, uint16_t* buffer, int32_t max) {
    static const char16_t name[] = u"/fuzz/document";
    int32_t len = static_cast<int32_t>(sizeof name / 2 - 1);
    for (int32_t i = 0; i < max && i <= len; ++i) buffer[i] = name[i];
    return len;
}
inline int32_t Reserved(SkrFilterStream*) {
    return -2;
}

// Runs the filter over the bytes; false when the filter refused them.
inline bool RunFilter(const uint8_t* data, size_t size) {
    const uint16_t* ext = GetFilterExtensions();
    FUZZ_CHECK(ext && ext[0] != 0);
    MemoryDocument doc{data, static_cast<int64_t>(size)};
    SkrFilterStream s{};
    s.size = sizeof s;
    s.context = &doc;
    s.getSize = GetSize;
    s.seek = Seek;
    s.read = Read;
    s.getName = GetName;
    s.reserved = Reserved;
    if (CreateFilteredStream(&s) != 0) {
        FUZZ_CHECK(s.filterData == nullptr);
        return false;
    }
    std::string text;
    std::vector<char> buf(SKR_FILTER_READ_BUFFER);
    for (;;) {
        int32_t got = -1;
        FUZZ_CHECK(ReadFilteredStream(&s, buf.data(), static_cast<int32_t>(buf.size()), &got) == 0);
        FUZZ_CHECK(got >= 0 && got <= static_cast<int32_t>(buf.size()));
        if (got == 0) break;
        text.append(buf.data(), static_cast<size_t>(got));
    }
    FUZZ_CHECK(CloseFilteredStream(&s) == 0);
    FUZZ_CHECK(s.filterData == nullptr);
    FUZZ_CHECK(!filters::TextTooLong(text.size(), size));
    FUZZ_CHECK(ValidUtf8(text));
    return true;
}

} // namespace skr::fuzz

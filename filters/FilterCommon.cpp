/*
 * Converts a whole document when its stream is created, then hands the finished text out in
 * pieces. CreateStream reads all bytes through the record's callbacks, runs the filter's converter
 * over them and stores the result in filterData; ReadStream copies from that state until nothing
 * is left, and CloseStream frees it. The character helpers serve the converters and put U+FFFD
 * where there is no valid character.
 */
#include "filters/FilterCommon.h"

#include "base/Utf8Encode.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace skr::filters {

namespace {
// The converted text of one open stream, kept in the record's filterData slot.
struct StreamState {
    std::string text;
    size_t delivered = 0;
};

bool ValidRecord(const SkrFilterStream* s) {
    return s && s->size >= sizeof(SkrFilterStream) && s->getSize && s->seek && s->read;
}
} // namespace

bool ReadDocument(SkrFilterStream* s, std::vector<uint8_t>& out) {
    uint32_t low = 0, high = 0;
    if (s->getSize(s, &low, &high) != 0) return false;
    uint64_t size = (uint64_t(high) << 32) | low;
    if (size > kMaxDocumentBytes) return false;
    int32_t posLow = 0, posHigh = 0;
    if (s->seek(s, &posLow, &posHigh, 0) != 0) return false;
    out.clear();
    out.reserve(static_cast<size_t>(size));
    uint8_t buf[65536];
    for (;;) {
        int32_t got = 0;
        if (s->read(s, buf, sizeof buf, &got) != 0) return false;
        if (got <= 0) break;
        if (got > int32_t(sizeof buf)) return false;
        // The size reported above only guides the reserve, so the limit is checked again on the
        // bytes that really arrive.
        if (out.size() + size_t(got) > kMaxDocumentBytes) return false;
        out.insert(out.end(), buf, buf + got);
    }
    return true;
}

int32_t CreateStream(SkrFilterStream* s, Converter convert) {
    if (!ValidRecord(s)) return EINVAL;
    try {
        std::vector<uint8_t> doc;
        if (!ReadDocument(s, doc)) return EIO;
        auto* state = new StreamState;
        bool ok = false;
        // A throwing converter must not leak the state, so it counts as a failed conversion, even
        // when memory ran out.
        try {
            ok = convert(doc, state->text);
        } catch (...) {
            ok = false;
        }
        if (!ok) {
            delete state;
            return EILSEQ;
        }
        s->filterData = state;
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (...) {
        return EIO;
    }
}

int32_t ReadStream(SkrFilterStream* s, void* buffer, int32_t size, int32_t* delivered) {
    if (!ValidRecord(s) || !s->filterData || !buffer || !delivered || size < 0) return EINVAL;
    auto* state = static_cast<StreamState*>(s->filterData);
    // Once all text is delivered n is 0, which tells the program to stop.
    size_t n = std::min(state->text.size() - state->delivered, size_t(size));
    std::memcpy(buffer, state->text.data() + state->delivered, n);
    state->delivered += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
}

int32_t CloseStream(SkrFilterStream* s) {
    if (!s) return EINVAL;
    delete static_cast<StreamState*>(s->filterData);
    // A second close then deletes a null pointer, which does nothing.
    s->filterData = nullptr;
    return 0;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    AppendUtf8Bytes(out, c);
}

char32_t Cp1252Char(uint8_t b) {
    static const char16_t high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Latin-1: 0x80 gives U+20AC, while 0xE9 stays U+00E9.
    if (b >= 0x80 && b < 0xA0) return high[b - 0x80];
    return b;
}

void AppendUtf16Le(std::string& out, const uint8_t* p, size_t units) {
    for (size_t i = 0; i < units; ++i) {
        char32_t c = Le16(p + 2 * i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            char32_t d = Le16(p + 2 * (i + 1));
            if (d >= 0xDC00 && d < 0xE000) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
}

} // namespace skr::filters

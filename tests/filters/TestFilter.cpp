// A filter library for the tests of the program's side of the filter interface, built in
// variants (one folder each below test-filters/):
//   LOWERCASE   names its extension "pdf" in lower case and copies the document;
//   FAILING     delivers some text, then reports an error;
//   INCOMPLETE  lacks CloseFilteredStream;
//   PROBE       reports what the program's callbacks answer, then copies the document.
#include "filters/FilterApi.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// C linkage keeps the plain function names, so they can be looked up by name, and default
// visibility exports them even if the library is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Holds the whole output of one open stream and how far it has been read. CreateFilteredStream()
// hangs it on filterData and CloseFilteredStream() frees it.
struct State {
    std::string text;
    size_t at = 0;
    int reads = 0;
};

// Appends to out, so what Probe() wrote stays in front of the copy. The seek to the start is
// needed because Probe() leaves the position elsewhere.
bool CopyDocument(SkrFilterStream* s, std::string& out) {
    int32_t low = 0, high = 0;
    if (s->seek(s, &low, &high, 0) != 0) return false;
    char buf[4096];
    for (;;) {
        int32_t got = 0;
        if (s->read(s, buf, sizeof buf, &got) != 0) return false;
        if (got == 0) return true;
        out.append(buf, static_cast<size_t>(got));
    }
}

#if SKR_TEST_FILTER_PROBE
std::string Utf8(const uint16_t* p, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += p[i] < 0x80 ? static_cast<char>(p[i]) : '?';
    return r;
}

void Probe(SkrFilterStream* s, std::string& out) {
    char line[256];
    uint32_t low = 0, high = 0;
    s->getSize(s, &low, &high);
    snprintf(line, sizeof line, "size=%u,%u\n", low, high);
    out += line;
    uint16_t name[1024];
    int32_t len = s->getName(s, name, 1024);
    // The length is capped at the buffer size, as getName may report more characters than it was
    // given room for.
    out += "name=" + Utf8(name, len < 1024 ? len : 1024) + "\n";
    uint16_t small[4] = {0, 0, 0, 0};
    int32_t len2 = s->getName(s, small, 4);
    out += "short=" + Utf8(small, 4) + " " + std::to_string(len2) + "\n";
    out += "reserved=" + std::to_string(s->reserved(s)) + "\n";
    int32_t pl = 0, ph = 0;
    s->seek(s, &pl, &ph, 2);
    out += "end=" + std::to_string(pl) + "\n";
    // The offset is one 64-bit number in two halves, so -3 needs -1 in the upper half. From the
    // end of a 100-byte document this leads to 97, and the read below gets the last three bytes.
    pl = -3;
    ph = -1;
    s->seek(s, &pl, &ph, 1);
    out += "back=" + std::to_string(pl) + "\n";
    char tail[4] = {0, 0, 0, 0};
    int32_t got = 0;
    s->read(s, tail, 3, &got);
    out += "tail=" + std::string(tail, static_cast<size_t>(got)) + "\n";
}
#endif
} // namespace

EXPORT const uint16_t* GetFilterExtensions(void) {
#if SKR_TEST_FILTER_LOWERCASE
    static const char16_t list[] = u"txt\0pdf\0";
#else
    // Each entry ends in a zero; the literal's own terminator adds the second zero that ends the
    // list.
    static const char16_t list[] = u"TXT\0PDF\0";
#endif
    return reinterpret_cast<const uint16_t*>(list);
}

EXPORT int32_t CreateFilteredStream(SkrFilterStream* s) {
    if (!s || s->size != sizeof(SkrFilterStream) || s->filterData) return EINVAL;
    auto* st = new State;
#if SKR_TEST_FILTER_PROBE
    Probe(s, st->text);
#endif
    // On failure the state is freed here and filterData stays null, so nothing is left to close.
    if (!CopyDocument(s, st->text)) {
        delete st;
        return EIO;
    }
    s->filterData = st;
    return 0;
}

EXPORT int32_t ReadFilteredStream(SkrFilterStream* s, void* buffer, int32_t size,
                                  int32_t* delivered) {
    auto* st = static_cast<State*>(s->filterData);
    ++st->reads;
#if SKR_TEST_FILTER_FAILING
    // The first call delivers text and the second one fails, so the error arrives when some output
    // already exists.
    if (st->reads > 1) return EIO;
#endif
    // Delivers at most size bytes a call: 10000 bytes read in blocks of 4096 come as 4096, 4096,
    // 1808 and then 0, which marks the end.
    size_t n = st->text.size() - st->at;
    if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
    std::memcpy(buffer, st->text.data() + st->at, n);
    st->at += n;
    *delivered = static_cast<int32_t>(n);
    return 0;
}

#if !SKR_TEST_FILTER_INCOMPLETE
EXPORT int32_t CloseFilteredStream(SkrFilterStream* s) {
    delete static_cast<State*>(s->filterData);
    s->filterData = nullptr;
    return 0;
}
#endif

// The ARJ reader from any bytes: every entry listed and its data decoded. Data that passes its
// check sum has exactly the size the header gives.
#include "archives/ArjArchive.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace skr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteFile("fuzz.arj", data, size);
    ArjArchive arj;
    if (!arj.Open(path)) return 0;
    FormatEntry e;
    for (int n = 0; n < 10000; ++n) {
        ArchiveFormat::Next next = arj.NextEntry(e);
        if (next != ArchiveFormat::Next::Entry) break;
        FUZZ_CHECK(e.Size >= 0);
        uint64_t got = 0;
        bool ok = arj.ReadData([&](const uint8_t*, size_t len) {
            got += len;
            return got <= (uint64_t(1) << 30);
        });
        if (ok && e.SizeKnown && e.Type == EntryType::File)
            FUZZ_CHECK(got == static_cast<uint64_t>(e.Size));
    }
    return 0;
}

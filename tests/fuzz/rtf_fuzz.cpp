// The RTF text filter from any bytes, through its entry points.
#include "tests/fuzz/FilterDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skr::fuzz::RunFilter(data, size);
    return 0;
}

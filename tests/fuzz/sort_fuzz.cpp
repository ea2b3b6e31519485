// The record sorter from any command text and parameter record, and, when the command is
// accepted, a sort of records made from the input: the output must be the input's records in
// the order of the keys, equal keys in input order, whatever the number of runs and merges.
//
// Input: a command text ended by a zero byte, one control byte, then (when the control byte
// says so) the 1069 bytes of a parameter record, then the bytes the records are made from. File
// names in a parameter record from the input are made harmless: any "/" becomes "_", so every
// file lies in the fuzz folder, the current folder of this process.
#include "records/ExternalSorter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace skr;

namespace {
void Harmless(char* slot, size_t size) {
    for (size_t i = 0; i < size && slot[i]; ++i)
        if (slot[i] == '/') slot[i] = '_';
}

void SetName(char* slot, size_t size, const std::string& name) {
    std::memset(slot, 0, size);
    std::memcpy(slot, name.data(), std::min(name.size(), size - 1));
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (chdir(fuzz::Folder().c_str()) != 0) std::abort();
    SetSortMemoryLimit(0); // the least: 64 KiB, so that a few hundred records make runs
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    if (!zero || zero + 1 >= data + size) return 0;
    std::string command(reinterpret_cast<const char*>(data), zero - data);
    const uint8_t* p = zero + 1;
    const uint8_t* end = data + size;
    uint8_t control = *p++;

    fuzz::ClearFolder();
    SortParamRecord params;
    std::memset(&params, 0, sizeof params);
    bool fuzzedParams = (control & 1) && end - p >= static_cast<ptrdiff_t>(sizeof params);
    if (fuzzedParams) {
        std::memcpy(&params, p, sizeof params);
        p += sizeof params;
        Harmless(params.InputFile, sizeof params.InputFile);
        Harmless(params.OutputFile, sizeof params.OutputFile);
        Harmless(params.LogFile, sizeof params.LogFile);
    } else {
        params.RecSize = sizeof params;
        params.Reserved264 = -1;
        SetName(params.InputFile, sizeof params.InputFile, "in.dat");
        SetName(params.OutputFile, sizeof params.OutputFile, "out.dat");
        if (control & 2) SetName(params.LogFile, sizeof params.LogFile, "sortsol.log");
    }

    SortCommand cmd;
    std::string error;
    bool parsed = ParseSortCommand(command.c_str(), cmd, error);
    SortHandle* handle = nullptr;
    int32_t status = CreateSorter(&handle, command.c_str(), &params);
    FUZZ_CHECK((status == kSortOk) == (handle != nullptr));
    if (!parsed) FUZZ_CHECK(status == kSortBadCommand);
    char message[300];
    int32_t length = sizeof message;
    SorterMessage(status, message, &length);
    FUZZ_CHECK(length >= 0 && static_cast<size_t>(length) < sizeof message);
    if (!handle) return 0;
    FUZZ_CHECK(parsed);

    // Records: up to 252 KiB of them as the control byte's upper bits ask (so that the sort
    // needs up to four runs of its 64 KiB), each made from the input's bytes and its number.
    std::vector<uint8_t> in;
    size_t rs = cmd.RecordSize;
    size_t count = std::min<size_t>(static_cast<size_t>(control >> 2) * 4096 / rs, 3000);
    size_t bytes = static_cast<size_t>(end - p);
    in.resize(count * rs);
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < rs; ++k) {
            uint8_t b = bytes ? p[(i * 7 + k) % bytes] : 0;
            in[i * rs + k] = (k % 5 == 4) ? static_cast<uint8_t>(b ^ (i * 13)) : b;
        }
    std::string input(params.InputFile, strnlen(params.InputFile, sizeof params.InputFile));
    std::string output(params.OutputFile, strnlen(params.OutputFile, sizeof params.OutputFile));
    {
        std::ofstream f(input, std::ios::binary);
        f.write(reinterpret_cast<const char*>(in.data()), static_cast<std::streamsize>(in.size()));
    }
    // Both ways of reading the input: through a mapping, and (for odd multiples of 4 KiB)
    // into runs of whole records, as a file larger than the map limit is read.
    SetSortMapLimit(((control >> 2) & 1) ? 0 : SIZE_MAX);
    status = RunSorter(handle);
    FUZZ_CHECK(RunSorter(handle) == kSortBadHandle);
    FUZZ_CHECK(FreeSorter(handle) == kSortOk);
    if (fuzzedParams) return 0; // names of any kind: only that nothing breaks
    FUZZ_CHECK(status == kSortOk);

    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareRecords(cmd, &in[a * rs], &in[b * rs]) < 0;
    });
    std::vector<uint8_t> want;
    want.reserve(in.size());
    for (size_t i : order) want.insert(want.end(), &in[i * rs], &in[i * rs] + rs);
    FUZZ_CHECK(ReadAll(output) == want);
    return 0;
}

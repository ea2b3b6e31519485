/*
 * Builds the key text for a sort order, fills the sorter's parameter record and drives one sorter
 * handle through create, run and free. SortFile joins these steps: an unknown order or a file name
 * that does not fit its slot ends it before a handle exists. The data folder is the only state
 * kept between calls; SortFile reads it once per sort, to place the log.
 */
#include "records/SortOrders.h"

#include "base/FileSystem.h"
#include "records/ListReport.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace skr {

namespace {
std::mutex gDataMutex;
std::string gDataFolder;

std::string Fmt(const char* format, int a) {
    char buf[96];
    snprintf(buf, sizeof buf, format, a);
    return buf;
}
std::string Fmt(const char* format, int a, int b) {
    char buf[96];
    snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// The size test keeps at least one zero byte after the text: a slot of 4 bytes takes 3 characters,
// not 4. A zero inside the text is refused, since a reader stopping there would see a shorter
// name. A refused text leaves the slot untouched.
bool SetSlot(char* slot, size_t size, const std::string& text) {
    if (text.size() >= size || text.find('\0') != std::string::npos) return false;
    std::memset(slot, 0, size);
    std::memcpy(slot, text.data(), text.size());
    return true;
}
} // namespace

std::string SortCommandText(int order, int recordSize) {
    const std::string crlf = "\r\n";
    const std::string nameAsc = Fmt("KEY(StringN, ASC, 0, %d, %d)", 21, 200);
    const std::string folderAsc = Fmt("KEY(StringN, ASC, 0, %d, %d)", 222, 255);
    const std::string sizeDesc = Fmt("KEY(Longint64, DESC, 0, %d)", 8);
    std::string keys;
    switch (order) {
    case kSortSizeAsc:
        keys = Fmt("KEY(Longint64, ASC, 0, %d)", 8) + crlf;
        break;
    case kSortSizeDesc:
        keys = sizeDesc + crlf;
        break;
    case kSortNameAsc:
        keys = Fmt("KEY(StringN, ASC,  0, %d, %d)", 21, 200) + crlf + folderAsc + crlf + sizeDesc +
               crlf;
        break;
    case kSortNameDesc:
        keys = Fmt("KEY(StringN, DESC, 0, %d, %d)", 21, 200) + crlf + folderAsc + crlf + sizeDesc +
               crlf;
        break;
    case kSortFolderAsc:
        keys = folderAsc + crlf;
        break;
    case kSortFolderDesc:
        keys = Fmt("KEY(StringN, DESC, 0, %d, %d)", 222, 255) + crlf;
        break;
    case kSortModifiedAsc:
        keys = Fmt("KEY(Double, ASC,    0, %d)", 0) + crlf;
        break;
    case kSortModifiedDesc:
        keys = Fmt("KEY(Double, DESC,   0, %d)", 0) + crlf;
        break;
    case kSortAttrAsc:
        keys = Fmt("KEY(LongInt, ASC,    0, %d)", 16) + crlf;
        break;
    case kSortAttrDesc:
        keys = Fmt("KEY(LongInt, DESC,   0, %d)", 16) + crlf;
        break;
    case kSortNameSize:
        keys = nameAsc + crlf + Fmt("KEY(LongInt64, DESC, 0, %d)", 8);
        break;
    case kSortSizeName:
        keys = Fmt("KEY(LongInt64, DESC, 0, %d)", 8) + crlf + nameAsc;
        break;
    default:
        return std::string();
    }
    // Order 0 with 600-byte records gives "FILETYPE(FIXED,600)" and "KEY(Longint64, ASC, 0, 8)",
    // each ended by CR LF.
    return Fmt("FILETYPE(FIXED,%d)", recordSize) + crlf + keys;
}

bool MakeSortParams(const std::string& input, const std::string& output, const std::string& log,
                    SortParamRecord& p) {
    // Fields not set below stay zero. On false the record is only partly filled, as the chain
    // stops at the first name that does not fit.
    std::memset(&p, 0, sizeof p);
    p.RecSize = static_cast<int32_t>(sizeof(SortParamRecord));
    p.Reserved264 = -1;
    return SetSlot(p.InputFile, sizeof p.InputFile, input) &&
           SetSlot(p.OutputFile, sizeof p.OutputFile, output) &&
           // A data folder too long for the slot costs only the log.
           (SetSlot(p.LogFile, sizeof p.LogFile, log) || SetSlot(p.LogFile, sizeof p.LogFile, ""));
}

void SetSortDataFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gDataMutex);
    gDataFolder = WithTrailingSlash(folder);
}

std::string SortDataFolder() {
    std::lock_guard<std::mutex> lock(gDataMutex);
    // ConfigFolder runs with the mutex held, so it must not call back into SetSortDataFolder or
    // SortDataFolder.
    if (gDataFolder.empty()) return ConfigFolder() + "skr_data/";
    return gDataFolder;
}

bool SortFile(const std::string& input, const std::string& output, int order, int recordSize) {
    std::string command = SortCommandText(order, recordSize);
    if (command.empty()) return false;
    SortParamRecord params;
    if (!MakeSortParams(input, output, SortDataFolder() + "sortsol.log", params)) return false;
    auto report = [order](int32_t status) {
        // The other ten orders fail without a message, so their callers must act on the false
        // result.
        if (order != kSortNameSize && order != kSortSizeName) return;
        char text[513];
        int32_t len = 512;
        SorterMessage(status, text, &len);
        ListReporter().Error(text);
    };
    SortHandle* handle = nullptr;
    int32_t st = CreateSorter(&handle, command.c_str(), &params);
    if (st != 0) {
        report(st);
        return false;
    }
    st = RunSorter(handle);
    if (st != 0) {
        // The message is fetched before the handle is freed, so nothing done by the free can come
        // between the failure and its text.
        report(st);
        FreeSorter(handle);
        return false;
    }
    // A failing free also makes the sort fail, but without a message, whatever the order.
    return FreeSorter(handle) == 0;
}

} // namespace skr

// "copyFiles": the copy/move dialog's stored state, the last target folder and the history of
// targets. Packed, little-endian, fixed byte for byte.
#pragma once

#include "engine/SearchRecords.h"

#include <cstddef>
#include <cstdint>

namespace skr {

#pragma pack(push, 1)
struct TCopyFilesRec {
    char LastTarget[kFolderSlot];      // zero-terminated, at most 255 bytes
    char History[kSlots][kFolderSlot]; // 101 entries; empty entries all zero
    uint16_t NextSlot;                 // next history slot to overwrite once full, 0..100
};
#pragma pack(pop)

static_assert(sizeof(TCopyFilesRec) == 26114);
static_assert(offsetof(TCopyFilesRec, History) == 256);
static_assert(offsetof(TCopyFilesRec, NextSlot) == 26112);

constexpr const char* kCopyFilesRecordName = "copyFiles";

} // namespace skr

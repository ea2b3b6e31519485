// The records of the settings store besides the search criteria records: the store's header,
// the result list display options, the copy/move dialog's state and the last active search
// page. Packed, little-endian, fixed byte for byte like the records of records/SearchRecords.h.
#pragma once

#include "records/SearchRecords.h"

#include <cstddef>
#include <cstdint>

namespace skr {

constexpr int kStoreSlots = 200;
constexpr size_t kStoreNameLength = 30;

#pragma pack(push, 1)

// Header of "SKR_V500.CFG": slot i (1..200) is index i - 1 of each array.
struct StoreHeader {
    uint8_t Used[kStoreSlots]; // 0 free, 1 used
    struct Name {
        uint8_t Length; // 0..30
        char Text[kStoreNameLength];
    } Names[kStoreSlots];
    int32_t Offsets[kStoreSlots]; // file offset of each slot's data
    int32_t NextFree;             // where the next new record goes
};

// The bits of ListOptionsRecord::FontStyle.
enum : uint8_t {
    kFontBold = 0x01,
    kFontItalic = 0x02,
    kFontUnderline = 0x04,
    kFontStrikeOut = 0x08
};

// "ListOptions": how the result grid shows the list.
struct ListOptionsRecord {
    int32_t FontSize;   // points
    uint8_t FontStyle;  // kFontBold, kFontItalic, kFontUnderline, kFontStrikeOut
    uint8_t ShortSizes; // 1 short size texts (100K), 0 bytes (102,400)
    char FontName[201];
    uint32_t GroupColour1;    // 0x00BBGGRR
    uint32_t GroupColour2;    // 0x00BBGGRR
    uint32_t SelectionColour; // 0x00BBGGRR
};

// "copyFiles": the copy/move dialog's last target and its history of targets.
struct CopyFilesRecord {
    char LastTarget[kFolderSlot];
    char History[kSlots][kFolderSlot]; // empty entries all zero
    uint16_t NextSlot;                 // next history slot to overwrite once full, 0..100
};

// "searchActivePage" + kind name: "pgEasy" or "pgExtended".
struct ActivePageRecord {
    char Name[31];
};

// "mainWindow": where the main window was left: its client area on the desktop, in pixels,
// and whether it was maximised (then the area is the one it returns to).
struct WindowPlacementRecord {
    int32_t X;
    int32_t Y;
    int32_t Width;
    int32_t Height;
    uint8_t Maximized; // 1 maximised
};

// "searchRegex" + kind name: the "Regular expression" check boxes of a kind, kept beside its
// page records, whose layouts have no room for them. 0 off, 1 on.
struct RegexFlagsRecord {
    uint8_t NameMasks;    // the "Search Files" masks of "Ext.Parameters" are regular expressions
    uint8_t ExtendedText; // the text search block of "ExtPar" holds a regular expression
    uint8_t SimpleText;   // the text search block of "EasyPar" holds a regular expression
    uint8_t Reserved[5];
};

#pragma pack(pop)

static_assert(sizeof(StoreHeader) == 7204);
static_assert(sizeof(ListOptionsRecord) == 219);
static_assert(sizeof(CopyFilesRecord) == 26114);
static_assert(sizeof(ActivePageRecord) == 31);
static_assert(sizeof(WindowPlacementRecord) == 17);
static_assert(sizeof(RegexFlagsRecord) == 8);
static_assert(offsetof(RegexFlagsRecord, ExtendedText) == 1);
static_assert(offsetof(RegexFlagsRecord, SimpleText) == 2);
// Where the fields lie: the stored files depend on each of these offsets.
static_assert(offsetof(StoreHeader, Used) == 0);
static_assert(offsetof(StoreHeader, Names) == 200);
static_assert(sizeof(StoreHeader::Name) == 31);
static_assert(offsetof(StoreHeader, Offsets) == 6400);
static_assert(offsetof(StoreHeader, NextFree) == 7200);
static_assert(offsetof(ListOptionsRecord, FontSize) == 0);
static_assert(offsetof(ListOptionsRecord, FontStyle) == 4);
static_assert(offsetof(ListOptionsRecord, ShortSizes) == 5);
static_assert(offsetof(ListOptionsRecord, FontName) == 6);
static_assert(offsetof(ListOptionsRecord, GroupColour1) == 207);
static_assert(offsetof(ListOptionsRecord, GroupColour2) == 211);
static_assert(offsetof(ListOptionsRecord, SelectionColour) == 215);
static_assert(offsetof(CopyFilesRecord, LastTarget) == 0);
static_assert(offsetof(CopyFilesRecord, History) == 256);
static_assert(offsetof(CopyFilesRecord, NextSlot) == 26112);
static_assert(offsetof(WindowPlacementRecord, Height) == 12);
static_assert(offsetof(WindowPlacementRecord, Maximized) == 16);

constexpr int32_t kStoreDataStart = sizeof(StoreHeader);

// Record names.
constexpr const char* kVersionRecord = "Version";
constexpr const char* kOptionsRecord = "skrOptions";
constexpr const char* kListOptionsRecord = "ListOptions";
constexpr const char* kCopyFilesRecord = "copyFiles";
constexpr const char* kDupSetRecord = "DupSet";
constexpr const char* kWindowPlacementRecord = "mainWindow";

} // namespace skr

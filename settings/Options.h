// The options record "skrOptions", the list display options "ListOptions" and the copy/move
// dialog's record "copyFiles": loading with their defaults, saving, and the process-wide store
// and records that every subsystem reads.
#pragma once

#include "records/SettingsRecords.h"
#include "settings/SettingsStore.h"
#include "settings/SearchContext.h"

#include <memory>
#include <string>

namespace skr {

// The process-wide record store; null until OpenSettingsStore (or SetStore) runs.
TIni* Store();
void SetStore(std::unique_ptr<TIni> store);

// Opens data folder + "SKR_V500.CFG" as the process-wide store. When it is not valid shows
// "Cannot open: " + the file name (unless the store has already said so); when another
// running instance holds it, says that this run works on read-only settings. Returns the
// store, which is never null afterwards.
TIni& OpenSettingsStore(const std::string& dataFolder, TIni::Mode mode = TIni::Mode::Writer);
constexpr const char* kStoreFileName = "SKR_V500.CFG";
// The notice of a run whose settings are held by another instance.
constexpr const char* kReadOnlyStoreNotice =
    "The settings are in use by another running Seekraft. This window works on read-only "
    "settings: changes made now are not saved.";

// The process-wide options record is Options() of engine/SearchContext.h.
// The process-wide list display options.
TListOptionsRec& ListOptions();

// Reads "skrOptions"; when the record is missing, the defaults with the program folder as the
// third excluded folder. Also what "Restore ALL previous settings" does.
TOptionsRec LoadOptions(TIni& store, const std::string& programFolder);
// LoadOptions into the process-wide record.
void LoadOptions(TIni& store);

// What the result grid shows before any "ListOptions" record applies.
struct GridDesign {
    std::string FontName = "Arial";
    int FontSize = 8;
    uint8_t FontStyle = 0;
    uint32_t SelectionColour = 0x00D77800; // 0x00BBGGRR
};
constexpr uint32_t kDefaultGroupColour1 = 0x00C0DCC0;
constexpr uint32_t kDefaultGroupColour2 = 0x00F0FBFF;

// Reads "ListOptions": a stored record gets "Arial" for an empty font name, 8 for a size below
// 6 and 10 for one above 16; a missing one takes the grid's design (size 0 becomes 8), short
// sizes and the default group colours.
TListOptionsRec LoadListOptions(TIni& store, const GridDesign& design = GridDesign());

// Writes "skrOptions" and "ListOptions" (a font size of 0 is stored as 8); a failure shows
// "Error in saveOptions" or "Error in saveOptions (listOpt)". True when both were written.
bool SaveOptions(TIni& store, const TOptionsRec& options, TListOptionsRec& listOptions);

// Reads "copyFiles" (an empty record when missing; the next slot kept within 0..100).
TCopyFilesRec LoadCopyFiles(TIni& store);
// Writes "copyFiles"; a failure shows "Error in ini.save, TfrmCopyFiles.FormClose()".
bool SaveCopyFiles(TIni& store, const TCopyFilesRec& rec);

} // namespace skr

// The options record "skrOptions", the list display options "ListOptions" and the copy/move
// dialog's record "copyFiles": loading with their defaults, saving, and the process-wide store
// and records that every subsystem reads.
#pragma once

#include "records/SettingsRecords.h"
#include "settings/SearchContext.h"
#include "settings/SettingsStore.h"

#include <memory>
#include <string>

namespace skr {

// The process-wide record store; null until OpenSettingsStore (or SetStore) runs.
SettingsStore* Store();
void SetStore(std::unique_ptr<SettingsStore> store);

// Opens data folder + "SKR_V500.CFG" as the process-wide store. When it is not valid shows
// "Cannot open: " + the file name (unless the store has already said so); when another
// running instance holds it, says that this run works on read-only settings. Returns the
// store, which is never null afterwards.
SettingsStore& OpenSettingsStore(const std::string& dataFolder,
                                 SettingsStore::Mode mode = SettingsStore::Mode::Writer);
constexpr const char* kStoreFileName = "SKR_V500.CFG";
// The notice of a run whose settings are held by another instance.
constexpr const char* kReadOnlyStoreNotice =
    "The settings are in use by another running Seekraft. This window works on read-only "
    "settings: changes made now are not saved.";

// The process-wide options record is Options() of settings/SearchContext.h.
// The process-wide list display options.
ListOptionsRecord& ListOptions();

// Reads "skrOptions"; when the record is missing, the defaults with the program folder as the
// third excluded folder. Also what "Restore ALL previous settings" does.
OptionsRecord LoadOptions(SettingsStore& store, const std::string& programFolder);
// LoadOptions into the process-wide record.
void LoadOptions(SettingsStore& store);

// What the result grid shows before any "ListOptions" record applies.
struct GridDesign {
    std::string FontName = "Arial";
    int FontSize = 8;
    uint8_t FontStyle = 0;                 // as ListOptionsRecord::FontStyle
    uint32_t SelectionColour = 0x00D77800; // 0x00BBGGRR
};
constexpr uint32_t kDefaultGroupColour1 = 0x00C0DCC0;
constexpr uint32_t kDefaultGroupColour2 = 0x00F0FBFF;

// Reads "ListOptions": a stored record gets "Arial" for an empty font name, 8 for a size below
// 6 and 10 for one above 16; a missing one takes the grid's design (size 0 becomes 8), short
// sizes and the default group colours.
ListOptionsRecord LoadListOptions(SettingsStore& store, const GridDesign& design = GridDesign());

// Writes "skrOptions" and "ListOptions" (a font size of 0 is stored as 8); a failure shows
// "Error in saveOptions" or "Error in saveOptions (listOpt)". True when both were written.
bool SaveOptions(SettingsStore& store, const OptionsRecord& options,
                 ListOptionsRecord& listOptions);

// Reads "copyFiles" (an empty record when missing; the next slot kept within 0..100).
CopyFilesRecord LoadCopyFiles(SettingsStore& store);
// Writes "copyFiles"; a failure shows "Error in ini.save, TfrmCopyFiles.FormClose()".
bool SaveCopyFiles(SettingsStore& store, const CopyFilesRecord& rec);

} // namespace skr

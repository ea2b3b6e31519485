/*
 * Moves the copy/move record between the caller's buffer and the process-wide store; with no store
 * open, loading returns false and saving shows the error text and returns false.
 */
#include "settings/CopyFilesStore.h"

#include "frontend/CoreUi.h"
#include "settings/Options.h"

namespace skr {

bool LoadCopyFilesBytes(void* out, size_t size) {
    SettingsStore* store = Store();
    return store && store->ReadRec(kCopyFilesRecord, out, size);
}

bool SaveCopyFilesBytes(const void* rec, size_t size) {
    SettingsStore* store = Store();
    if (store && store->WriteRec(kCopyFilesRecord, rec, size)) return true;
    Ui().Messages->ErrorText("Error in ini.save, TfrmCopyFiles.FormClose()");
    return false;
}

} // namespace skr

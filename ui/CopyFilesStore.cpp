/*
 * Moves the dialog's record as raw bytes between the caller and the store; a missing store counts
 * as failure, which saving reports and loading does not.
 */
#include "ui/CopyFilesStore.h"

#include "config/Options.h"
#include "engine/CoreUi.h"

namespace skr {

bool LoadCopyFilesBytes(void* out, size_t size) {
    TIni* store = Store();
    return store && store->ReadRec(kCopyFilesRecord, out, size);
}

bool SaveCopyFilesBytes(const void* rec, size_t size) {
    TIni* store = Store();
    if (store && store->WriteRec(kCopyFilesRecord, rec, size)) return true;
    Ui().Messages->ErrorText("Error in ini.save, TfrmCopyFiles.FormClose()");
    return false;
}

} // namespace skr

// The record "copyFiles" of the copy/move dialog in the record store, as its bytes (the
// dialog's core has the record's layout of its own).
#pragma once

#include <cstddef>

namespace skr {

// False when the store has no such record (the dialog then starts empty).
bool LoadCopyFilesBytes(void* out, size_t size);
// Shows "Error in ini.save, TfrmCopyFiles.FormClose()" on failure.
bool SaveCopyFilesBytes(const void* rec, size_t size);

} // namespace skr

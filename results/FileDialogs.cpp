/*
 * Keeps the installed dialogs, with silent objects standing in when there are none.
 */
#include "results/FileDialogs.h"

namespace skr {

namespace {
IDialogView gNoView;
IFileDialogs gNoDialogs;
IFileDialogs* gDialogs = nullptr;
} // namespace

IDialogView& NoDialogView() {
    return gNoView;
}

IFileDialogs& FileDialogs() {
    return gDialogs ? *gDialogs : gNoDialogs;
}

// Null brings the silent dialogs back.
void SetFileDialogs(IFileDialogs* dialogs) {
    gDialogs = dialogs;
}

} // namespace skr

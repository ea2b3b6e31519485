// The note on deleting duplicates (the dialog DuplicateNote): its texts, whether it is shown
// at start-up, and the option its "OK" sets.
#pragma once

#include "records/SearchRecords.h"

#include <string>

namespace skr {

struct DuplicateNoteState {
    // The bold first line and the paragraph of the note.
    static const char* Heading();
    static const char* Text();
    // The main window shows the note at start-up while the option is on.
    static bool ShowAtStart(const OptionsRecord& options) { return options.ShowDupNote != 0; }

    // The "Don't show again" check box.
    bool DontShowAgain = false;
    // "&OK": the option to show the note becomes the opposite of the check box.
    void Ok(OptionsRecord& options) const { options.ShowDupNote = DontShowAgain ? 0 : 1; }
};

} // namespace skr

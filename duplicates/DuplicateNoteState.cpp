/*
 * Holds the fixed wording of the note on deleting duplicates; both functions return string
 * literals, so the pointers stay valid for the whole run and must not be freed.
 */
#include "duplicates/DuplicateNoteState.h"

namespace skr {

const char* DuplicateNoteState::Heading() {
    return "NOTE on Find Duplicate File function and file deletions:";
}

const char* DuplicateNoteState::Text() {
    return "Please note that although Seekraft can find duplicate files either by content "
           "and/or name, it has no means of determining which files can be safely deleted. The "
           "same applies to moving and renaming files: a program or document may need the very "
           "copy you remove. It is recommended that you make a backup of your files before "
           "deleting them.";
}

} // namespace skr

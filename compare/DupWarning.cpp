/*
 * Supplies the heading and the body of the note on deleting duplicates as string literals, so the
 * pointers stay valid for the whole run and callers must not free them.
 */
#include "compare/DupWarning.h"

namespace skr {

const char* DupWarning::Heading() {
    return "NOTE on Find Duplicate File function and file deletions:";
}

const char* DupWarning::Text() {
    return "Please note that although Seekraft can find duplicate files either by content "
           "and/or name, it has no means of determining which files can be safely deleted. "
           "The same holds for moving and renaming files: a file that looks like a spare copy "
           "may be one that a program or the system relies on. Check what you select, and "
           "make a backup before you delete duplicate files.";
}

} // namespace skr

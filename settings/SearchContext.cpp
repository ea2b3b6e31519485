/*
 * Each accessor builds its object on the first call and returns the same one by reference
 * afterwards, so callers share every change.
 */
#include "settings/SearchContext.h"

#include "base/FileSystem.h"

namespace skr {

OptionsRecord& Options() {
    static OptionsRecord options = DefaultOptions(ProgramExclusionFolder(ProgramFolder()));
    return options;
}

WalkListSet& WalkLists() {
    static WalkListSet lists;
    return lists;
}

EngineTuning& Tuning() {
    static EngineTuning tuning;
    return tuning;
}

std::mutex& ProgressLock() {
    static std::mutex lock;
    return lock;
}

} // namespace skr

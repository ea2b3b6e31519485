#include "settings/SearchContext.h"

#include "base/FileSystem.h"

namespace skr {

TOptionsRec& Options() {
    static TOptionsRec options = DefaultOptions(ProgramFilesFolder(ProgramFiles::Libraries));
    return options;
}

TWalkLists& WalkLists() {
    static TWalkLists lists;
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

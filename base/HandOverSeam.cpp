/*
 * Holds the one hook that AtHandOver loads and calls, null until set.
 */
#include "base/HandOverSeam.h"

namespace skr {

namespace detail {
std::atomic<HandOverHook> gHandOverHook{nullptr};
}

void SetHandOverHook(HandOverHook hook) {
    detail::gHandOverHook.store(hook);
}

} // namespace skr

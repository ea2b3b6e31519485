// A test seam at the points where one thread hands work or a result to another. A stress test
// sets a hook that yields, sleeps or stalls there at random, so that orders of events that are
// rare on their own (a helper publishing just as the walk begins to wait) come up in every run.
// Without a hook a point costs one relaxed load.
#pragma once

#include <atomic>
#include <cstdint>

namespace skr {

enum class HandOverPoint : uint8_t {
    kWalkTake,        // the walk looks at a folder a helper may be reading
    kWalkWait,        // the walk is about to wait for that folder
    kHelperPublish,   // a helper is about to publish a folder it has read
    kHelperPublished, // a helper has published it and wakes whoever waits
    kHelperIdle,      // a helper found no work and is about to wait for some
    kWake,            // new work (or room) is about to be announced to idle helpers
};

using HandOverHook = void (*)(HandOverPoint);

namespace detail {
extern std::atomic<HandOverHook> gHandOverHook;
}

// Sets the hook (null: none). For tests only.
void SetHandOverHook(HandOverHook hook);

inline void AtHandOver(HandOverPoint point) {
    if (HandOverHook hook = detail::gHandOverHook.load(std::memory_order_relaxed)) hook(point);
}

} // namespace skr

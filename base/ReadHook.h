// A point that every folder read passes, where a test can hold a run as a slow disk or a hung
// network mount would (the window must not freeze meanwhile). Without a hook it costs one load.
#pragma once

#include <atomic>

namespace skr {

using ReadHook = void (*)();

namespace detail {
inline std::atomic<ReadHook> gReadHook{nullptr};
}

// Sets the function called before each read (null: none).
inline void SetReadHook(ReadHook hook) {
    detail::gReadHook.store(hook);
}

inline void BeforeRead() {
    if (ReadHook hook = detail::gReadHook.load(std::memory_order_relaxed)) hook();
}

} // namespace skr

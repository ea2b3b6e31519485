// Points that every folder read and every list file written pass, where a test can hold a run
// as a slow disk or a hung network mount would (the window must not freeze meanwhile). Without
// a hook each costs one load.
#pragma once

#include <atomic>

namespace skr {

using ReadHook = void (*)();

namespace detail {
inline std::atomic<ReadHook> gReadHook{nullptr};
inline std::atomic<ReadHook> gWriteHook{nullptr};
} // namespace detail

// Sets the function called before each read (null: none).
inline void SetReadHook(ReadHook hook) {
    detail::gReadHook.store(hook);
}

inline void BeforeRead() {
    if (ReadHook hook = detail::gReadHook.load(std::memory_order_relaxed)) hook();
}

// Sets the function called before each file is written (null: none).
inline void SetWriteHook(ReadHook hook) {
    detail::gWriteHook.store(hook);
}

inline void BeforeWrite() {
    if (ReadHook hook = detail::gWriteHook.load(std::memory_order_relaxed)) hook();
}

} // namespace skr

// WriteGate: lets a thread that must end the program now take over, for good, what another
// thread writes: the writer passes each change through the gate (Enter ... Leave); Seize waits
// a moment for the change in progress, then holds the gate and never gives it back, so that
// the writer stops at its next change and what it wrote stays whole and can be read. The
// writer may be stuck for good in a call that never returns (a read from a file system that
// does not answer): it holds the gate only while it changes what is read, never in such a call.
#pragma once

#include <chrono>
#include <mutex>

namespace skr {

class WriteGate {
public:
    void Enter() { m_.lock(); }
    void Leave() { m_.unlock(); }
    // True when the gate is held from now on: no change is in progress, and no other comes.
    bool Seize(std::chrono::steady_clock::time_point until) { return m_.try_lock_until(until); }

    // Passes one change through the gate.
    class Pass {
    public:
        explicit Pass(WriteGate& gate) : gate_(gate) { gate_.Enter(); }
        ~Pass() { gate_.Leave(); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        WriteGate& gate_;
    };

private:
    std::timed_mutex m_;
};

} // namespace skr

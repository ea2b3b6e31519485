// What the window program sets up in its process once the application object exists: it runs
// search after search for as long as it is open, and what one search leaves for the next (a
// heap, a helper thread) must not grow with their number.
#pragma once

namespace skr {

// Shares few heaps among the threads (ShareFewHeaps) and keeps the threads Qt draws large
// fills on to a fixed set: Qt starts them in its global pool when a repaint needs them and ends
// them after 30 idle seconds, each with an event descriptor, so that their number would change
// with the time since the last repaint. Four stay for the life of the program instead.
void PrepareWindowProcess();

} // namespace skr

// How many processors this process may run on: what its affinity mask allows (taskset, a
// container's cpuset), not how many the machine has. Helper threads are counted from this.
#pragma once

namespace skr {

// At least 1.
unsigned UsableCores();

} // namespace skr

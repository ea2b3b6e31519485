// The processors a process may use follow its affinity mask, as taskset sets it.
#include "base/UsableCores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace skr {
namespace {

TEST(UsableCores, FollowTheAffinityMaskNotTheMachine) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
    // Pinned to the first one or two processors allowed, as `taskset -c 0,1` does.
    for (int want : {1, 2}) {
        if (CPU_COUNT(&all) < want) continue;
        cpu_set_t few;
        CPU_ZERO(&few);
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < want; ++cpu)
            if (CPU_ISSET(cpu, &all)) CPU_SET(cpu, &few), ++n;
        ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
        EXPECT_EQ(UsableCores(), static_cast<unsigned>(want));
        ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    }
}

} // namespace
} // namespace skr

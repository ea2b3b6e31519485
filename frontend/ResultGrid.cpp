/*
 * Holds one process-wide grid pointer, null until set; loads and stores are atomic.
 */
#include "frontend/ResultGrid.h"

#include <atomic>

namespace skr {

namespace {
std::atomic<IResultGrid*> gMainGrid{nullptr};
}

IResultGrid* MainResultGrid() {
    return gMainGrid.load();
}
void SetMainResultGrid(IResultGrid* grid) {
    gMainGrid.store(grid);
}

} // namespace skr

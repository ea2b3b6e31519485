#include "duplicates/StoreMemory.h"

#include <new>

namespace skr {

std::unique_ptr<uint8_t[]> StoreMemory::Take(int64_t bytes, int64_t& size) {
    if (kept_ && keptSize_ >= bytes) {
        size = keptSize_;
        keptSize_ = 0;
        return std::move(kept_);
    }
    kept_.reset(); // too small: given back to the system before the larger one is made
    keptSize_ = 0;
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    size = block ? bytes : 0;
    return block;
}

void StoreMemory::GiveBack(std::unique_ptr<uint8_t[]> block, int64_t size) {
    if (!block || size <= keptSize_) return;
    kept_ = std::move(block);
    keptSize_ = size;
}

} // namespace skr

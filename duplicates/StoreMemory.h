// The memory of the comparison stores of one duplicate search: the block of a store that ends
// is kept for the next one, so that its pages are faulted in (and zeroed by the kernel) once
// per search instead of once per store. Only one store lives at a time; the block goes with
// this object.
#pragma once

#include <cstdint>
#include <memory>

namespace skr {

class StoreMemory {
public:
    // A block of at least `bytes` bytes (the kept one when it is large enough), its size in
    // `size`; null when the memory cannot be had.
    std::unique_ptr<uint8_t[]> Take(int64_t bytes, int64_t& size);
    // Keeps a block for the next Take.
    void GiveBack(std::unique_ptr<uint8_t[]> block, int64_t size);

private:
    std::unique_ptr<uint8_t[]> kept_;
    int64_t keptSize_ = 0;
};

} // namespace skr

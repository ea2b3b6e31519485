// Decoding of the data of ARJ entries: the LZ77 and static Huffman methods 1 to 3 (they differ
// only in how hard the packer searched) and the LZ77 method 4 with its simple length codes;
// and the CRC-32 that ARJ puts on headers and data.
#pragma once

#include "archives/ArchiveFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace skr {

// Fills `buf` with up to `max` compressed bytes; 0 at the end of the data.
using ByteSource = std::function<size_t(uint8_t* buf, size_t max)>;

// Decodes `compressedSize` bytes of method 1 to 4 data into `originalSize` bytes for the sink.
// False when the data is damaged (bad code tables, distances outside the window, more bits
// used than there are), on another method, or when the sink stops. The output never exceeds
// `originalSize`; its check sum is the caller's.
bool ArjDecode(int method, const ByteSource& in, uint64_t compressedSize, uint64_t originalSize,
               const DataSink& out);

// The CRC-32 of ZIP and ARJ (polynomial 0xEDB88320), continued from `crc` (0 to start).
uint32_t ArjCrc32(uint32_t crc, const uint8_t* data, size_t size);

} // namespace skr

// One zlib stream made of pieces compressed at the same time, each by its own thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// data as a zlib stream, cut into `pieces` pieces of about equal size (fewer when data is
// shorter), each compressed by libdeflate at `level` on a thread of its own and joined
// into one stream. A piece cannot refer back to the one before it, which costs a few
// bytes at each seam; the stream is the same on every machine for the same arguments.
// Throws std::runtime_error when libdeflate or zlib has no memory for its state.
std::vector<std::uint8_t> zlib_compress_parallel(std::span<const std::uint8_t> data, int pieces,
                                                 int level);

}  // namespace qv

#include "figures/random.h"

namespace qv {

std::uint32_t RandSeed = 0;

std::uint16_t Random(std::uint16_t n) {
    // Unsigned 32-bit arithmetic wraps: the step is modulo 2^32.
    RandSeed = RandSeed * 0x08088405u + 1u;
    // The high 32 bits of the 64-bit product.
    return static_cast<std::uint16_t>((std::uint64_t{RandSeed} * n) >> 32);
}

}  // namespace qv

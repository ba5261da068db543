// The program's pseudo-random generator: a linear congruential generator whose seed
// starts at 0 and is changed only by Random, so every run makes the same draws.
#pragma once

#include <cstdint>

namespace qv {

// The generator's state, program-wide: 0 at program start.
extern std::uint32_t RandSeed;

// Advances RandSeed by one step and returns a value in 0..n - 1 (0 when n = 0).
std::uint16_t Random(std::uint16_t n);

}  // namespace qv

// Tables for sine, cosine and arc tangent, computed by the compiler: 128-bit fractions
// (units of 2^-128), each rounded to nearest.
#pragma once

#include <array>

#include "platform/fpu/int128.h"

namespace qv::detail {

// sin(j/512) and cos(j/512) for j = 0..403, which covers 0..pi/4 with a margin. cos(0)
// is 1, which does not fit; its entry is the largest fraction and is never used.
struct SineCosine {
    u128 sine;
    u128 cosine;
};
inline constexpr int kSineTableSteps = 512;
extern const std::array<SineCosine, 404> kSineCosineTable;

// atan(j/256) for j = 0..256.
inline constexpr int kArctangentTableSteps = 256;
extern const std::array<u128, 257> kArctangentTable;

}  // namespace qv::detail

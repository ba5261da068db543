// The first step of reducing an angle: the nearest whole number of quarter turns.
#pragma once

#include <cstdint>

#include "platform/fpu/int128.h"

namespace qv::detail {

// round(2/pi * 2^64)
inline constexpr std::uint64_t kTwoOverPi64 = 0xA2F9836E4E44152A;

// For x = significand * 2^(exponent - 63) with -1 <= exponent <= 62: round(x * 2/pi),
// off by at most one (the reduction corrects that).
constexpr std::uint64_t nearest_quadrant_count(std::uint64_t significand, int exponent) {
    const u128 product = mul_64x64(significand, kTwoOverPi64);
    const int shift = 127 - exponent;  // 65..128
    return static_cast<std::uint64_t>((shift_right128(product, shift - 1) + 1) >> 1);
}

}  // namespace qv::detail

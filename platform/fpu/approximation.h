// An approximation of a function value together with a bound on its error, and the test
// that rounds it only when the exact value is certain to round the same way.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/fpu/extended.h"
#include "platform/fpu/int128.h"

namespace qv::detail {

// |value| = mantissa * 2^(exponent - 127), mantissa with bit 127 set. The exact value
// lies within `error` units of the mantissa's last bit of it, in either direction.
struct Approximation {
    bool negative = false;
    std::int32_t exponent = 0;
    u128 mantissa = 0;
    std::uint64_t error = 0;
};

// The largest error the rounding test accepts. Below it, the only rounding boundary the
// exact value can be on the other side of is the midpoint between the two 64-bit
// neighbours (the next boundary in the binade below is 2^62 units away).
inline constexpr std::uint64_t kMaxApproximationError = std::uint64_t{1} << 60;

// A positive value * 2^(exponent_of_bit127 - 127) with the error in units of its last bit,
// normalized.
inline Approximation normalized_approximation(u128 value, std::int32_t exponent_of_bit127,
                                              std::uint64_t error) {
    const int shift = countl_zero128(value);
    return {false, exponent_of_bit127 - shift, shift_left128(value, shift), error << shift};
}

// The correctly rounded value, if the error bound decides it.
inline std::optional<Extended> round_if_certain(const Approximation& a) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (a.error >= kMaxApproximationError) return std::nullopt;
    const std::uint64_t rest = low64(a.mantissa);
    const std::uint64_t distance = rest >= kHalf ? rest - kHalf : kHalf - rest;
    if (distance <= a.error) return std::nullopt;
    return round_to_extended(a.negative, a.exponent, a.mantissa);
}

// An error of 2^-bits (absolute) in units of the last mantissa bit of a value with this
// exponent, rounded up; saturates at kMaxApproximationError.
constexpr std::uint64_t absolute_error_units(int bits, std::int32_t exponent) {
    const std::int64_t shift = std::int64_t{127} - bits - exponent;
    if (shift <= 0) return 1;
    if (shift >= 60) return kMaxApproximationError;
    return std::uint64_t{1} << shift;
}

}  // namespace qv::detail

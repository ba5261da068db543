// Sine and cosine, correctly rounded. The angle is reduced by the nearest multiple of
// pi/2 in 320-bit fixed point (pi/2 to 256 fraction bits), which leaves the remainder r
// with |r| <= pi/4 accurate to 2^-192 however close the angle is to that multiple. The
// function of r comes from a table at j/512 and short Taylor series of the rest d < 2^-9,
// in 128-bit fixed point, or for |r| < 2^-9 from the series of r itself scaled to r, so
// that small results keep their relative precision. The error bound decides the rounding
// except in rare cases, which the high-precision path settles.
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/fatal.h"
#include "platform/fpu/int128.h"
#include "platform/fpu/kernels.h"
#include "platform/fpu/multiword.h"
#include "platform/fpu/pi.h"
#include "platform/fpu/quadrant.h"
#include "platform/fpu/trig_tables.h"

namespace qv {

namespace detail {

namespace {

constexpr u128 kOne127 = u128{1} << 127;

// 1/n! in units of 2^-128, rounded to nearest.
constexpr u128 inverse_factorial(int n) {
    Multiword<4> x{{0, 0, 0, 1}};  // 2^192
    for (int k = 2; k <= n; ++k) div_small(x, static_cast<std::uint64_t>(k));
    return make_u128(x.limb[2], x.limb[1]) + (x.limb[0] >> 63);
}

constexpr u128 kInv3 = inverse_factorial(3);
constexpr u128 kInv5 = inverse_factorial(5);
constexpr u128 kInv7 = inverse_factorial(7);
constexpr u128 kInv9 = inverse_factorial(9);
constexpr u128 kInv11 = inverse_factorial(11);
constexpr u128 kInv2 = inverse_factorial(2);
constexpr u128 kInv4 = inverse_factorial(4);
constexpr u128 kInv6 = inverse_factorial(6);
constexpr u128 kInv8 = inverse_factorial(8);
constexpr u128 kInv10 = inverse_factorial(10);

// sin(d)/d = 1 - z/3! + z^2/5! - ... + z^5/11!, z = d^2 <= 2^-18 in units of 2^-128;
// the result in units of 2^-127. The first term left out is below 2^-140.
u128 sine_series(u128 z) {
    u128 h = kInv11;
    h = kInv9 - mul_high(z, h);
    h = kInv7 - mul_high(z, h);
    h = kInv5 - mul_high(z, h);
    h = kInv3 - mul_high(z, h);
    return kOne127 - (mul_high(z, h) >> 1);
}

// (1 - cos d)/z = 1/2! - z/4! + ... + z^4/10!, in units of 2^-128; the first term left
// out contributes below 2^-136 to 1 - cos d.
u128 cosine_series(u128 z) {
    u128 h = kInv10;
    h = kInv8 - mul_high(z, h);
    h = kInv6 - mul_high(z, h);
    h = kInv4 - mul_high(z, h);
    return kInv2 - mul_high(z, h);
}

// z = r^2 in units of 2^-128 for r = mantissa * 2^(exponent - 127), exponent <= -10.
u128 square_fraction(u128 mantissa, std::int32_t exponent) {
    const int shift = -2 * exponent - 2;
    return shift >= 128 ? 0 : mul_high(mantissa, mantissa) >> shift;
}

Approximation normalized(u128 value, std::int32_t exponent_of_bit127, std::uint64_t error) {
    const int shift = countl_zero128(value);
    return {false, exponent_of_bit127 - shift, value << shift, error << shift};
}

// The remainder of the table lookup: r = j/512 + d, 0 <= d < 2^-9.
struct TableSplit {
    const SineCosine& entry;
    u128 sin_d;             // units of 2^-128
    u128 one_minus_cos_d;   // units of 2^-128
};

TableSplit split(u128 mantissa, std::int32_t exponent) {
    const u128 r = mantissa >> (-1 - exponent);  // units of 2^-128
    const auto j = static_cast<std::size_t>(r >> 119);
    const u128 d = r & ((u128{1} << 119) - 1);
    const u128 z = mul_high(d, d);
    return {kSineCosineTable[j], mul_high(d, sine_series(z)) << 1, mul_high(z, cosine_series(z))};
}

// Kernel errors, in units of 2^-128 for the table and relative (2^-122) otherwise.
constexpr std::uint64_t kTableError = 32;
constexpr std::uint64_t kSmallError = 64;

// sin r for 0 < r = mantissa * 2^(exponent - 127) <= pi/4 + 2^-10.
Approximation sine_kernel(u128 mantissa, std::int32_t exponent) {
    if (exponent <= -10) {
        const u128 product = mul_high(mantissa, sine_series(square_fraction(mantissa, exponent)));
        return normalized(product, exponent + 1, kSmallError);
    }
    const TableSplit s = split(mantissa, exponent);
    const u128 value = s.entry.sine + mul_high(s.entry.cosine, s.sin_d) -
                       mul_high(s.entry.sine, s.one_minus_cos_d);
    return normalized(value, -1, kTableError);
}

// cos r for the same r.
Approximation cosine_kernel(u128 mantissa, std::int32_t exponent) {
    if (exponent <= -10) {
        const u128 z = square_fraction(mantissa, exponent);
        const u128 one_minus = mul_high(z, cosine_series(z));
        if (one_minus == 0) return {false, 0, kOne127, 1};
        return {false, -1, 0 - one_minus, kSmallError};
    }
    const TableSplit s = split(mantissa, exponent);
    const u128 value = s.entry.cosine - mul_high(s.entry.sine, s.sin_d) -
                       mul_high(s.entry.cosine, s.one_minus_cos_d);
    return normalized(value, -1, kTableError);
}

// 320-bit fixed point: limb 4 the integer part (mod 2^64), limbs 0..3 the fraction.
using Fixed256 = Multiword<5>;
constexpr Multiword<10> kPiOver2 = shift_right(kPi, kPiFractionBits - 255);  // pi/2 * 2^256
constexpr Multiword<10> kPiOver4 = shift_right(kPi, kPiFractionBits - 254);
constexpr Multiword<4> kPiOver2Fraction{{kPiOver2.limb[0], kPiOver2.limb[1], kPiOver2.limb[2],
                                         kPiOver2.limb[3]}};
constexpr Fixed256 kPiOver4Fixed{{kPiOver4.limb[0], kPiOver4.limb[1], kPiOver4.limb[2],
                                  kPiOver4.limb[3], 0}};

// |x| = k * pi/2 + r.
struct Reduction {
    std::uint64_t quarter_turns;
    bool negative;  // r < 0
    std::int32_t exponent;
    u128 mantissa;  // |r| = mantissa * 2^(exponent - 127)
    std::uint64_t error_bits;  // |r| is within 2^-error_bits of the exact remainder
};

Fixed256 remainder_after(const Fixed256& x, std::uint64_t k) {
    // k * (1 + fraction of pi/2); the fraction falls short by < 2^-256, so the
    // remainder is accurate to k * 2^-256 < 2^-193.
    Multiword<5> k_times_pi_over_2{{kPiOver2Fraction.limb[0], kPiOver2Fraction.limb[1],
                                    kPiOver2Fraction.limb[2], kPiOver2Fraction.limb[3], 0}};
    mul_small(k_times_pi_over_2, k);
    k_times_pi_over_2.limb[4] += k;
    return x - k_times_pi_over_2;
}

Reduction reduce(Extended x) {
    const std::uint64_t m = x.significand();
    const std::int32_t e = x.exponent();
    if (e <= -2) return {0, false, e, static_cast<u128>(m) << 64, 255};  // below 1/2: exact

    const int shift = e + 1;  // 0..63: m * 2^(e + 193) occupies limbs 3 and 4
    const Fixed256 fixed{{0, 0, 0, m << shift, shift == 0 ? 0 : m >> (64 - shift)}};
    std::uint64_t k = nearest_quadrant_count(m, e);
    Fixed256 r = remainder_after(fixed, k);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool negative = r.top_bit();
        const Fixed256 magnitude = negative ? negate(r) : r;
        if (!less(kPiOver4Fixed, magnitude)) {
            const int length = bit_length(magnitude);
            if (length == 0) break;
            const Window w = window128(magnitude, length - 1);
            return {k, negative, length - 1 - 256, w.bits, 192};
        }
        k = negative ? k - 1 : k + 1;
        r = remainder_after(fixed, k);
    }
    return {k, false, 0, 0, 0};  // no usable remainder: leave it to the slow path
}

Approximation unusable() { return {false, 0, kOne127, kMaxApproximationError}; }

// sin or cos of the remainder, with the sign that the quadrant gives.
Approximation quadrant_value(const Reduction& r, bool want_sine_of_remainder, bool negative) {
    if (r.mantissa == 0) return unusable();
    Approximation a = want_sine_of_remainder ? sine_kernel(r.mantissa, r.exponent)
                                             : cosine_kernel(r.mantissa, r.exponent);
    if (want_sine_of_remainder) negative = negative != r.negative;
    a.negative = negative;
    a.error += absolute_error_units(static_cast<int>(r.error_bits), a.exponent);
    return a;
}

}  // namespace

Approximation sine_approximation(Extended x) {
    const Reduction r = reduce(x);
    // sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r
    const unsigned quadrant = r.quarter_turns & 3;
    return quadrant_value(r, (quadrant & 1) == 0, ((quadrant & 2) != 0) != x.negative());
}

Approximation cosine_approximation(Extended x) {
    const Reduction r = reduce(x);
    // cos(k pi/2 + r) = cos r, -sin r, -cos r, sin r
    const unsigned quadrant = r.quarter_turns & 3;
    return quadrant_value(r, (quadrant & 1) != 0, quadrant == 1 || quadrant == 2);
}

}  // namespace detail

// Below 2^-33 the series' second term is under a quarter unit in the last place, so sin x
// rounds to x and cos x to 1. From 2^63 on the angle is out of range, as on the FPU.
constexpr std::int32_t kTinyAngleExponent = -34;
constexpr std::int32_t kHugeAngleExponent = 63;

Extended sin(Extended x) {
    if (x.is_zero() || x.exponent() <= kTinyAngleExponent) return x;
    if (x.exponent() >= kHugeAngleExponent) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    if (const auto rounded = detail::round_if_certain(detail::sine_approximation(x))) {
        return *rounded;
    }
    return detail::sine_high_precision(x);
}

Extended cos(Extended x) {
    if (x.is_zero() || x.exponent() <= kTinyAngleExponent) return Extended(1);
    if (x.exponent() >= kHugeAngleExponent) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    if (const auto rounded = detail::round_if_certain(detail::cosine_approximation(x))) {
        return *rounded;
    }
    return detail::cosine_high_precision(x);
}

}  // namespace qv

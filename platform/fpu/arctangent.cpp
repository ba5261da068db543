// Arc tangent, correctly rounded, in -pi/2..pi/2. For |x| > 1, atan |x| = pi/2 - atan(1/|x|),
// so the kernel only sees a in (0, 1]. There a = j/256 + e with |e| <= 2^-9 and
// atan a = atan(j/256) + atan(d), d = (a - j/256) / (1 + a j/256), |d| <= 2^-9, whose
// series is short. Small a uses the series of a itself, scaled to a. As for sine, the
// error bound decides the rounding except in rare cases left to the high-precision path.
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/int128.h"
#include "platform/fpu/kernels.h"
#include "platform/fpu/multiword.h"
#include "platform/fpu/pi.h"
#include "platform/fpu/trig_tables.h"

namespace qv {

namespace detail {

namespace {

constexpr u128 kOne127 = u128{1} << 127;

// 1/n in units of 2^-128, rounded to nearest.
constexpr u128 inverse(std::uint64_t n) {
    Multiword<4> x{{0, 0, 0, 1}};
    div_small(x, n);
    return make_u128(x.limb[2], x.limb[1]) + (x.limb[0] >> 63);
}

constexpr u128 kInv3 = inverse(3);
constexpr u128 kInv5 = inverse(5);
constexpr u128 kInv7 = inverse(7);
constexpr u128 kInv9 = inverse(9);
constexpr u128 kInv11 = inverse(11);
constexpr u128 kInv13 = inverse(13);

// pi/2 in units of 2^-127, rounded down.
constexpr Multiword<10> kPiOver2Wide = shift_right(kPi, kPiFractionBits - 126);
constexpr u128 kPiOver2 = make_u128(kPiOver2Wide.limb[1], kPiOver2Wide.limb[0]);

// atan(d)/d = 1 - w/3 + w^2/5 - ... + w^6/13 for w = d^2 <= 2^-18 in units of 2^-128;
// the result in units of 2^-127. The first term left out is below 2^-129.
u128 arctangent_series(u128 w) {
    u128 h = kInv13;
    h = kInv11 - mul_high(w, h);
    h = kInv9 - mul_high(w, h);
    h = kInv7 - mul_high(w, h);
    h = kInv5 - mul_high(w, h);
    h = kInv3 - mul_high(w, h);
    return kOne127 - (mul_high(w, h) >> 1);
}

Approximation normalized(u128 value, std::int32_t exponent_of_bit127, std::uint64_t error) {
    const int shift = countl_zero128(value);
    return {false, exponent_of_bit127 - shift, value << shift, error << shift};
}

// 1/(1 + a j/256) for the denominator in units of 2^-126 (a value in (1, 2)), to about
// 2^-122: a 64-bit quotient refined by one Newton step; units of 2^-128.
u128 reciprocal_of_denominator(u128 denominator) {
    const std::uint64_t top = high64(denominator << 1);  // >= 2^63
    const std::uint64_t estimate =
        divide_128_by_64((std::uint64_t{1} << 63) - 1, ~std::uint64_t{0}, top).quotient;
    const u128 y = static_cast<u128>(estimate) << 64;
    const u128 product = mul_high(denominator, y);  // about 1, units of 2^-126
    constexpr u128 kOne126 = u128{1} << 126;
    if (product <= kOne126) return y + (mul_high(y, kOne126 - product) << 2);
    return y - (mul_high(y, product - kOne126) << 2);
}

// 1/t for t = significand * 2^(exponent - 63) > 1, to one unit of the mantissa.
struct Reciprocal {
    u128 mantissa;
    std::int32_t exponent;
};

Reciprocal reciprocal(std::uint64_t significand, std::int32_t exponent) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    if (significand == kTop) return {u128{1} << 127, -exponent};
    const QuotientRemainder high = divide_128_by_64(kTop, 0, significand);
    const QuotientRemainder low = divide_128_by_64(high.remainder, 0, significand);
    return {make_u128(high.quotient, low.quotient), -1 - exponent};
}

}  // namespace

// Kernel errors: 2^-123 absolute with the table, 2^-122 relative below it.
Approximation arctangent_kernel(u128 mantissa, std::int32_t exponent) {
    if (exponent <= -10) {
        const int shift = -2 * exponent - 2;
        const u128 w = shift >= 128 ? 0 : mul_high(mantissa, mantissa) >> shift;
        return normalized(mul_high(mantissa, arctangent_series(w)), exponent + 1, 64);
    }
    const u128 a = mantissa >> -exponent;  // units of 2^-127, a <= 1
    const auto j = static_cast<std::size_t>((a + (u128{1} << 118)) >> 119);  // 1..256
    const u128 at_j = static_cast<u128>(j) << 119;
    const bool below = a < at_j;
    const u128 numerator = below ? at_j - a : a - at_j;  // <= 2^118
    if (numerator == 0) return normalized(kArctangentTable[j], -1, 32);

    // 1 + a j/256 in units of 2^-126; a's lowest 9 bits are zero for an exact argument.
    const u128 denominator = (u128{1} << 126) + (a >> 9) * j;
    const u128 d = mul_high(numerator, reciprocal_of_denominator(denominator)) << 1;
    const u128 atan_d = mul_high(d, arctangent_series(mul_high(d, d))) << 1;
    const u128 value = below ? kArctangentTable[j] - atan_d : kArctangentTable[j] + atan_d;
    return normalized(value, -1, 32);
}

Approximation arctangent_approximation(Extended x) {
    const std::uint64_t m = x.significand();
    const std::int32_t e = x.exponent();
    const bool above_one = e > 0 || (e == 0 && m != std::uint64_t{1} << 63);
    if (!above_one) {
        Approximation a = arctangent_kernel(static_cast<u128>(m) << 64, e);
        a.negative = x.negative();
        return a;
    }
    const Reciprocal r = reciprocal(m, e);
    const Approximation inner = arctangent_kernel(r.mantissa, r.exponent);
    // pi/2 - atan(1/|x|) in units of 2^-127; inner has exponent <= -1.
    const int shift = -inner.exponent;
    const u128 inner_fixed = shift >= 128 ? 0 : inner.mantissa >> shift;
    const std::uint64_t inner_error = (shift >= 64 ? 0 : inner.error >> shift) + 2;
    Approximation a = normalized(kPiOver2 - inner_fixed, 0, inner_error + 2);
    a.negative = x.negative();
    return a;
}

}  // namespace detail

Extended atan(Extended x) {
    // Below 2^-33, atan x rounds to x: the series' second term is under a quarter unit.
    if (x.is_zero() || x.exponent() <= -34) return x;
    if (const auto rounded = detail::round_if_certain(detail::arctangent_approximation(x))) {
        return *rounded;
    }
    return detail::arctangent_high_precision(x);
}

}  // namespace qv

// Arc tangent, correctly rounded, in -pi/2..pi/2. For |x| > 1, atan |x| = pi/2 - atan(1/|x|),
// so the kernel only sees a in (0, 1]. There a = j/256 + e with |e| <= 2^-9 and
// atan a = atan(j/256) + atan(d), d = (a - j/256) / (1 + a j/256), |d| <= 2^-9, whose
// series is short. Small a uses the series of a itself, scaled to a. As for sine, the
// error bound decides the rounding except in rare cases, left to the high-precision path.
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

// 2^bits / n, rounded down.
constexpr u128 inverse(std::uint64_t n, int bits) {
    Multiword<3> x;
    x.limb[bits / 64] = std::uint64_t{1} << (bits % 64);
    div_small(x, n);
    return make_u128(x.limb[1], x.limb[0]);
}

// The leading coefficients in units of 2^-128, the tail's in units of 2^-66.
constexpr u128 kInv3 = inverse(3, 128);
constexpr u128 kInv5 = inverse(5, 128);
constexpr auto kTail7 = static_cast<std::uint64_t>(inverse(7, 66));
constexpr auto kTail9 = static_cast<std::uint64_t>(inverse(9, 66));
constexpr auto kTail11 = static_cast<std::uint64_t>(inverse(11, 66));
constexpr auto kTail13 = static_cast<std::uint64_t>(inverse(13, 66));

// pi/2 in units of 2^-127, rounded down.
constexpr Multiword<10> kPiOver2Wide = shift_right(kPi, kPiFractionBits - 126);
constexpr u128 kPiOver2 = make_u128(kPiOver2Wide.limb[1], kPiOver2Wide.limb[0]);

// One Horner step c - w h in 64-bit fixed point, w in units of 2^-82, h and c in 2^-66.
constexpr std::uint64_t horner64(std::uint64_t c, std::uint64_t w, std::uint64_t h) {
    return c - mul_shift_right(w, h, 82);
}

// atan(d)/d = 1 - w T for w = d^2 < 2^-18 in units of 2^-128, the result in units of
// 2^-127, with T = 1/3 - w/5 + w^2 U and U = 1/7 - w/9 + w^2/11 - w^3/13. w^2 U is below
// 2^-38 and is computed in 64 bits, to about 2^-99.5; that leaves atan(d)/d accurate to
// 2^-117. The first term left out is below 2^-129.
[[gnu::always_inline]] inline u128 arctangent_series(u128 w) {
    const auto w64 = static_cast<std::uint64_t>(w >> 46);  // units of 2^-82
    const std::uint64_t u =
        horner64(kTail7, w64, horner64(kTail9, w64, horner64(kTail11, w64, kTail13)));
    const std::uint64_t w2 = mul_high64(w64, w64);  // units of 2^-100
    const std::uint64_t w2u = mul_high64(w2, u);    // units of 2^-102
    const u128 t = kInv3 - mul_high(w, kInv5) + (static_cast<u128>(w2u) << 26);
    return kOne127 - (mul_high(w, t) >> 1);
}

// 1/(1 + a j/256) for the denominator in units of 2^-126 (a value in (1, 2)), to about
// 2^-122: a 64-bit quotient refined by one Newton step; units of 2^-128.
[[gnu::always_inline]] inline u128 reciprocal_of_denominator(u128 denominator) {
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

[[gnu::always_inline]] inline Reciprocal reciprocal(std::uint64_t significand,
                                                    std::int32_t exponent) {
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    if (significand == kTop) return {u128{1} << 127, -exponent};
    const QuotientRemainder high = divide_128_by_64(kTop, 0, significand);
    const QuotientRemainder low = divide_128_by_64(high.remainder, 0, significand);
    return {make_u128(high.quotient, low.quotient), -1 - exponent};
}

// Kernel error bounds, several times what the analysis gives: 2^-123 absolute with the
// table; relative 2^-114 below it, where the 64-bit part of the series enters at 2^-117.
constexpr std::uint64_t kTableError = 32;
constexpr std::uint64_t kSmallError = std::uint64_t{1} << 14;

[[gnu::always_inline]] inline Approximation kernel(u128 mantissa, std::int32_t exponent) {
    if (exponent <= -10) {
        const int shift = -2 * exponent - 2;
        const u128 w = shift >= 128 ? 0 : shift_right128(square_high(mantissa), shift);
        return normalized_approximation(mul_high(mantissa, arctangent_series(w)), exponent + 1,
                                        kSmallError);
    }
    const u128 a = shift_right128(mantissa, -exponent);  // units of 2^-127, a <= 1
    const auto j = static_cast<std::size_t>((a + (u128{1} << 118)) >> 119);  // 1..256
    const u128 at_j = static_cast<u128>(j) << 119;
    const bool below = a < at_j;
    const u128 numerator = below ? at_j - a : a - at_j;  // <= 2^118
    if (numerator == 0) return normalized_approximation(kArctangentTable[j], -1, kTableError);

    // 1 + a j/256 in units of 2^-126; a's lowest 9 bits are zero for an exact argument.
    const u128 denominator = (u128{1} << 126) + mul_low128(a >> 9, j);
    const u128 d = mul_high(numerator, reciprocal_of_denominator(denominator)) << 1;
    const u128 atan_d = mul_high(d, arctangent_series(square_high(d))) << 1;
    const u128 value = below ? kArctangentTable[j] - atan_d : kArctangentTable[j] + atan_d;
    return normalized_approximation(value, -1, kTableError);
}

// Inlined into atan, as the structures passed along would otherwise go through memory.
[[gnu::always_inline]] inline Approximation arctangent_value(Extended x) {
    const std::uint64_t m = x.significand();
    const std::int32_t e = x.exponent();
    const bool above_one = e > 0 || (e == 0 && m != std::uint64_t{1} << 63);
    if (!above_one) {
        Approximation a = kernel(static_cast<u128>(m) << 64, e);
        a.negative = x.negative();
        return a;
    }
    const Reciprocal r = reciprocal(m, e);
    const Approximation inner = kernel(r.mantissa, r.exponent);
    // pi/2 - atan(1/|x|) in units of 2^-127; inner has exponent <= -1.
    const int shift = -inner.exponent;
    const u128 inner_fixed = shift >= 128 ? 0 : shift_right128(inner.mantissa, shift);
    // The inner error in the new units, rounded up, plus a unit each for the truncation
    // of inner_fixed and of pi/2.
    const std::uint64_t error = (shift >= 64 ? 0 : inner.error >> shift) + 3;
    Approximation a = normalized_approximation(kPiOver2 - inner_fixed, 0, error);
    a.negative = x.negative();
    return a;
}

}  // namespace

Approximation arctangent_kernel(u128 mantissa, std::int32_t exponent) {
    return kernel(mantissa, exponent);
}

Approximation arctangent_approximation(Extended x) {
    return arctangent_value(x);
}

}  // namespace detail

Extended atan(Extended x) {
    detail::count(&OperationCounts::arctangent);
    // Below 2^-33, atan x rounds to x: the series' second term is under a quarter unit.
    if (x.is_zero() || x.exponent() <= -34) return x;
    if (const auto rounded = detail::round_if_certain(detail::arctangent_value(x))) {
        return *rounded;
    }
    return detail::arctangent_high_precision(x);
}

}  // namespace qv

// Sine and cosine, correctly rounded. The angle is reduced by the nearest multiple of
// pi/2 in 320-bit fixed point (pi/2 to 256 fraction bits), which leaves the remainder r
// with |r| <= pi/4 accurate to 2^-192 however close the angle is to that multiple. The
// function of r comes from a table at j/512 and short Taylor series of the rest d < 2^-9
// (leading terms in 128-bit fixed point, the rest in 64-bit), or for |r| < 2^-9 from the
// series of r itself scaled to r, so that small results keep their relative precision.
// The result is good to about 2^-110; its error bound decides the rounding except in
// rare cases (about one in 2^40), which the high-precision path settles. The reduction
// and what the two kernels share are kept for the last angle, so that the cosine and the
// sine of one angle reduce it once.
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

// 2^bits / n!, rounded down (the error budget below allows for the unit this loses).
constexpr u128 inverse_factorial(int n, int bits) {
    Multiword<3> x;
    x.limb[bits / 64] = std::uint64_t{1} << (bits % 64);
    for (int k = 2; k <= n; ++k)
        div_small(x, static_cast<std::uint64_t>(k));
    return make_u128(x.limb[1], x.limb[0]);
}

// Leading coefficients in units of 2^-128.
constexpr u128 kInv3 = inverse_factorial(3, 128);
constexpr u128 kInv4 = inverse_factorial(4, 128);

// Coefficients of the series tails in 64-bit fixed point: 1/5!, 1/7!, 1/9! in units of
// 2^-70 and 1/6!, 1/8!, 1/10! in units of 2^-72 (each just below 2^64 at most).
constexpr auto coefficient64(int n, int bits) {
    return static_cast<std::uint64_t>(inverse_factorial(n, bits));
}
constexpr std::uint64_t kSine5 = coefficient64(5, 70);
constexpr std::uint64_t kSine7 = coefficient64(7, 70);
constexpr std::uint64_t kSine9 = coefficient64(9, 70);
constexpr std::uint64_t kCosine6 = coefficient64(6, 72);
constexpr std::uint64_t kCosine8 = coefficient64(8, 72);
constexpr std::uint64_t kCosine10 = coefficient64(10, 72);

// One Horner step c - z h in 64-bit fixed point, z in units of 2^-82.
constexpr std::uint64_t horner64(std::uint64_t c, std::uint64_t z, std::uint64_t h) {
    return c - mul_shift_right(z, h, 82);
}

// For z = d^2 < 2^-18 in units of 2^-128, the series parts that are near constants:
//   sin d = d - d z S,   S = 1/3! - z (1/5! - z/7! + z^2/9!)
//   1 - cos d = z/2 - z^2 C,   C = 1/4! - z (1/6! - z/8! + z^2/10!)
// in units of 2^-128. The inner parts only need 64 bits: they are below 2^-24 and enter
// to about 2^-87 (S) and 2^-89 (C), that is below 2^-113 in sin d and 1 - cos d.
struct SeriesFactors {
    u128 sine;    // S
    u128 cosine;  // C
};

[[gnu::always_inline]] inline SeriesFactors series_factors(u128 z) {
    const auto z64 = static_cast<std::uint64_t>(z >> 46);  // units of 2^-82
    const std::uint64_t s = horner64(kSine5, z64, horner64(kSine7, z64, kSine9));
    const std::uint64_t c = horner64(kCosine6, z64, horner64(kCosine8, z64, kCosine10));
    // z s in units of 2^-88 and z c in units of 2^-90.
    const std::uint64_t zs = mul_high64(z64, s);
    const std::uint64_t zc = mul_high64(z64, c);
    return {kInv3 - (static_cast<u128>(zs) << 40), kInv4 - (static_cast<u128>(zc) << 38)};
}

// 1 - cos d = z/2 - z^2 C, in units of 2^-128.
[[gnu::always_inline]] inline u128 one_minus_cosine(u128 z, u128 factor) {
    return (z >> 1) - mul_high(square_high(z), factor);
}

// z = r^2 in units of 2^-128 for r = mantissa * 2^(exponent - 127), exponent <= -10.
[[gnu::always_inline]] inline u128 square_fraction(u128 mantissa, std::int32_t exponent) {
    const int shift = -2 * exponent - 2;
    return shift >= 128 ? 0 : shift_right128(square_high(mantissa), shift);
}

// What sin r and cos r have in common, for 0 < r = mantissa * 2^(exponent - 127) <=
// pi/4 + 2^-10. Below the table, z = r^2 and the series factors. With it, r = j/512 + d,
// 0 <= d < 2^-9, the table entry and sin d and 1 - cos d. Here and in the table kernels
// the products may be truncated (up to 6 units low each): the error bound has room for
// far more.
struct KernelParts {
    bool small;
    const SineCosine* entry;  // with the table
    u128 first;               // z below the table, else sin d (units of 2^-128)
    u128 second;              // S below the table, else 1 - cos d
    u128 third;               // C below the table
};

[[gnu::always_inline]] inline KernelParts kernel_parts(u128 mantissa, std::int32_t exponent) {
    if (exponent <= -10) {
        const u128 z = square_fraction(mantissa, exponent);
        const SeriesFactors f = series_factors(z);
        return {true, nullptr, z, f.sine, f.cosine};
    }
    const u128 r = shift_right128(mantissa, -1 - exponent);  // units of 2^-128
    const auto j = static_cast<std::size_t>(r >> 119);
    const u128 d = r & ((u128{1} << 119) - 1);
    const u128 z = square_high_truncated(d);
    const SeriesFactors f = series_factors(z);
    // sin d = d - d z S, 1 - cos d = z/2 - z^2 C
    return {false, &kSineCosineTable[j], d - mul_high_truncated(mul_high_truncated(d, z), f.sine),
            (z >> 1) - mul_high_truncated(square_high_truncated(z), f.cosine), 0};
}

// Kernel error bounds, about four times what the analysis gives: in units of 2^-128
// with the table (the 64-bit series parts contribute up to 2^15 units, the truncated
// products under 64 together) and for cos r
// near 1 (up to 12 units), relative (2^-102) for sin r below the table.
constexpr std::uint64_t kTableError = std::uint64_t{1} << 17;
constexpr std::uint64_t kNearOneError = 64;
constexpr std::uint64_t kSmallError = std::uint64_t{1} << 26;

// sin r from its parts.
[[gnu::always_inline]] inline Approximation sine_kernel(const KernelParts& p, u128 mantissa,
                                                        std::int32_t exponent) {
    if (p.small) {
        // sin r = r (1 - z S)
        const u128 factor = kOne127 - (mul_high(p.first, p.second) >> 1);
        return normalized_approximation(mul_high(mantissa, factor), exponent + 1, kSmallError);
    }
    const u128 value = p.entry->sine + mul_high_truncated(p.entry->cosine, p.first) -
                       mul_high_truncated(p.entry->sine, p.second);
    return normalized_approximation(value, -1, kTableError);
}

// cos r from its parts.
[[gnu::always_inline]] inline Approximation cosine_kernel(const KernelParts& p) {
    if (p.small) {
        const u128 one_minus = one_minus_cosine(p.first, p.third);
        if (one_minus == 0) return {false, 0, kOne127, 1};
        return {false, -1, 0 - one_minus, kNearOneError};
    }
    const u128 value = p.entry->cosine - mul_high_truncated(p.entry->sine, p.first) -
                       mul_high_truncated(p.entry->cosine, p.second);
    return normalized_approximation(value, -1, kTableError);
}

// 320-bit fixed point: limb 4 the integer part (mod 2^64), limbs 0..3 the fraction.
using Fixed256 = Multiword<5>;
constexpr Multiword<10> kPiOver2 = shift_right(kPi, kPiFractionBits - 255);  // pi/2 * 2^256
constexpr Multiword<10> kPiOver4 = shift_right(kPi, kPiFractionBits - 254);
constexpr Fixed256 kPiOver2Fraction = resized<5>(resized<4>(kPiOver2));  // limb 4 zero
constexpr Fixed256 kPiOver4Fixed = resized<5>(kPiOver4);

// |x| = k * pi/2 + r.
struct Reduction {
    std::uint64_t quarter_turns;
    bool negative;  // r < 0
    std::int32_t exponent;
    u128 mantissa;             // |r| = mantissa * 2^(exponent - 127)
    std::uint64_t error_bits;  // |r| is within 2^-error_bits of the exact remainder
};

[[gnu::always_inline]] inline Fixed256 remainder_after(const Fixed256& x, std::uint64_t k) {
    // k * (1 + fraction of pi/2); the fraction falls short by < 2^-256, so the
    // remainder is accurate to k * 2^-256 < 2^-193.
    Fixed256 k_times_pi_over_2 = kPiOver2Fraction;
    mul_small(k_times_pi_over_2, k);
    k_times_pi_over_2.limb[4] += k;
    return x - k_times_pi_over_2;
}

// The top 128 bits of a remainder below 1 (limb 4 zero), as mantissa and exponent;
// false if it is zero.
[[gnu::always_inline]] inline bool leading_bits(const Fixed256& r, u128& mantissa,
                                                std::int32_t& exponent) {
    int top = 3;
    while (top >= 0 && r.limb[top] == 0)
        --top;
    if (top < 0) return false;
    const int shift = std::countl_zero(r.limb[top]);
    const std::uint64_t next = top >= 1 ? r.limb[top - 1] : 0;
    const std::uint64_t after = top >= 2 ? r.limb[top - 2] : 0;
    // (x >> 1) >> (63 - shift) is x >> (64 - shift), also for shift = 0.
    mantissa = make_u128((r.limb[top] << shift) | ((next >> 1) >> (63 - shift)),
                         (next << shift) | ((after >> 1) >> (63 - shift)));
    exponent = 64 * top + 63 - shift - 256;
    return true;
}

[[gnu::always_inline]] inline Reduction reduce(Extended x) {
    const std::uint64_t m = x.significand();
    const std::int32_t e = x.exponent();
    if (e <= -2) return {0, false, e, static_cast<u128>(m) << 64, 255};  // below 1/2: exact

    const int shift = e + 1;  // 0..63: m * 2^(e + 193) occupies limbs 3 and 4
    const Fixed256 fixed{{0, 0, 0, m << shift, shift == 0 ? 0 : m >> (64 - shift)}};
    std::uint64_t k = nearest_quadrant_count(m, e);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Fixed256 r = remainder_after(fixed, k);
        const bool negative = r.top_bit();
        const Fixed256 magnitude = negative ? negate(r) : r;
        if (less(kPiOver4Fixed, magnitude)) {  // k was one off
            k = negative ? k - 1 : k + 1;
            continue;
        }
        Reduction result{k, negative, 0, 0, 192};
        if (!leading_bits(magnitude, result.mantissa, result.exponent)) break;
        return result;
    }
    return {k, false, 0, 0, 0};  // no usable remainder: leave it to the slow path
}

Approximation unusable() {
    return {false, 0, kOne127, kMaxApproximationError};
}

// An angle's magnitude reduced, with its kernels' common parts. The figures often take
// the sine and the cosine of one angle in turn, so the last one is kept: the second
// function of it starts at its kernel.
struct ReducedAngle {
    std::uint64_t significand = 0;
    std::int32_t exponent = 0;
    Reduction reduction{};
    KernelParts parts{};
};

// The program is single-threaded, as the operation counts are.
constinit ReducedAngle last_reduced{};

[[gnu::always_inline]] inline const ReducedAngle& reduced(Extended x) {
    if (last_reduced.significand == x.significand() && last_reduced.exponent == x.exponent()) {
        return last_reduced;
    }
    last_reduced.significand = x.significand();
    last_reduced.exponent = x.exponent();
    last_reduced.reduction = reduce(x);
    const Reduction& r = last_reduced.reduction;
    if (r.mantissa != 0) last_reduced.parts = kernel_parts(r.mantissa, r.exponent);
    return last_reduced;
}

// sin or cos of the remainder, with the sign that the quadrant gives.
[[gnu::always_inline]] inline Approximation quadrant_value(const ReducedAngle& angle,
                                                           bool want_sine_of_remainder,
                                                           bool negative) {
    const Reduction& r = angle.reduction;
    if (r.mantissa == 0) return unusable();
    Approximation a = want_sine_of_remainder ? sine_kernel(angle.parts, r.mantissa, r.exponent)
                                             : cosine_kernel(angle.parts);
    if (want_sine_of_remainder) negative = negative != r.negative;
    a.negative = negative;
    a.error += absolute_error_units(static_cast<int>(r.error_bits), a.exponent);
    return a;
}

// The two functions' approximations; inlined into them, as the structures passed along
// the way would otherwise go through memory.
[[gnu::always_inline]] inline Approximation sine_value(Extended x) {
    const ReducedAngle& angle = reduced(x);
    // sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r
    const unsigned quadrant = angle.reduction.quarter_turns & 3;
    return quadrant_value(angle, (quadrant & 1) == 0, ((quadrant & 2) != 0) != x.negative());
}

[[gnu::always_inline]] inline Approximation cosine_value(Extended x) {
    const ReducedAngle& angle = reduced(x);
    // cos(k pi/2 + r) = cos r, -sin r, -cos r, sin r
    const unsigned quadrant = angle.reduction.quarter_turns & 3;
    return quadrant_value(angle, (quadrant & 1) != 0, quadrant == 1 || quadrant == 2);
}

}  // namespace

Approximation sine_approximation(Extended x) {
    return sine_value(x);
}

Approximation cosine_approximation(Extended x) {
    return cosine_value(x);
}

}  // namespace detail

// Below 2^-33 the series' second term is under a quarter unit in the last place, so sin x
// rounds to x and cos x to 1. From 2^63 on the angle is out of range, as on the FPU.
constexpr std::int32_t kTinyAngleExponent = -34;
constexpr std::int32_t kHugeAngleExponent = 63;

Extended sin(Extended x) {
    detail::count(&OperationCounts::sine);
    if (x.is_zero() || x.exponent() <= kTinyAngleExponent) return x;
    if (x.exponent() >= kHugeAngleExponent) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    if (const auto rounded = detail::round_if_certain(detail::sine_value(x))) {
        return *rounded;
    }
    return detail::sine_high_precision(x);
}

Extended cos(Extended x) {
    detail::count(&OperationCounts::cosine);
    constexpr Extended kOne = 1;
    if (x.is_zero() || x.exponent() <= kTinyAngleExponent) return kOne;
    if (x.exponent() >= kHugeAngleExponent) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    if (const auto rounded = detail::round_if_certain(detail::cosine_value(x))) {
        return *rounded;
    }
    return detail::cosine_high_precision(x);
}

}  // namespace qv

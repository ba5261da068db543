// The tables are built up step by step in 192-bit fixed point from small series, in
// which each term comes from the previous one by a small-integer multiplication and
// division, so that the compiler evaluates them quickly. The errors this accumulates
// stay below 2^-180, far under the final rounding to 128 bits.
#include "platform/fpu/trig_tables.h"

#include <cstdint>

#include "platform/fpu/multiword.h"

namespace qv::detail {

namespace {

// Limb 3 is the integer part, limbs 0..2 a 192-bit fraction.
using Fixed192 = Multiword<4>;

constexpr Fixed192 fixed_integer(std::uint64_t value) {
    return Fixed192{{0, 0, 0, value}};
}

// The nearest 128-bit fraction to a value in [0, 1), saturating just below 1.
constexpr u128 round_to_fraction128(const Fixed192& x) {
    const u128 kept = make_u128(x.limb[2], x.limb[1]);
    const bool up = (x.limb[0] >> 63) != 0;
    if (x.limb[3] != 0 || (up && kept == ~u128{0})) return ~u128{0};
    return kept + (up ? 1 : 0);
}

// Sums the alternating series term_0 - term_1 + term_2 ..., where
// term_n = term_{n-1} * numerator / (scale * (first + 2n - 2) * (first + 2n - 1)).
constexpr Fixed192 alternating_series(Fixed192 term, std::uint64_t numerator, std::uint64_t scale,
                                      std::uint64_t first) {
    Fixed192 plus = term;
    Fixed192 minus;
    for (std::uint64_t n = 1; !term.is_zero(); ++n) {
        mul_small(term, numerator);
        div_small(term, scale * (first + 2 * n - 2) * (first + 2 * n - 1));
        if (n % 2 == 1) {
            minus = minus + term;
        } else {
            plus = plus + term;
        }
    }
    return plus - minus;
}

// 1/512 and its sine and cosine, from the series.
struct Rotation {
    Fixed192 sine;
    Fixed192 cosine;
};

constexpr Rotation unit_rotation() {
    constexpr std::uint64_t kSteps = kSineTableSteps;
    Fixed192 x = fixed_integer(1);
    div_small(x, kSteps);
    return {alternating_series(x, 1, kSteps * kSteps, 2),
            alternating_series(fixed_integer(1), 1, kSteps * kSteps, 1)};
}

constexpr Fixed192 multiply_fixed(const Fixed192& a, const Fixed192& b) {
    const Multiword<8> p = multiply(a, b);
    return Fixed192{{p.limb[3], p.limb[4], p.limb[5], p.limb[6]}};
}

// Entry j from entry j - 1 by the angle-addition formulas; each step adds at most a few
// units of 2^-192 to the error, which the rotation does not amplify.
constexpr std::array<SineCosine, 404> make_sine_cosine_table() {
    const Rotation step = unit_rotation();
    std::array<SineCosine, 404> table{};
    Rotation angle{Fixed192{}, fixed_integer(1)};
    for (std::size_t j = 0; j < table.size(); ++j) {
        table[j] = {round_to_fraction128(angle.sine), round_to_fraction128(angle.cosine)};
        angle = {multiply_fixed(angle.sine, step.cosine) + multiply_fixed(angle.cosine, step.sine),
                 multiply_fixed(angle.cosine, step.cosine) - multiply_fixed(angle.sine, step.sine)};
    }
    return table;
}

// atan(j/256) = atan((j-1)/256) + atan(256 / (256^2 + j(j-1))), the second term from its
// Taylor series in x = p/q: term_n = term_{n-1} * p^2 (2n-1) / (q^2 (2n+1)).
constexpr std::array<u128, 257> make_arctangent_table() {
    constexpr std::uint64_t kSteps = kArctangentTableSteps;
    std::array<u128, 257> table{};
    Fixed192 sum;
    for (std::uint64_t j = 1; j < table.size(); ++j) {
        const std::uint64_t p = kSteps;
        const std::uint64_t q = kSteps * kSteps + j * (j - 1);
        Fixed192 term = fixed_integer(p);
        div_small(term, q);
        Fixed192 plus = term;
        Fixed192 minus;
        for (std::uint64_t n = 1; !term.is_zero(); ++n) {
            mul_small(term, p * p * (2 * n - 1));
            div_small(term, q * q * (2 * n + 1));
            if (n % 2 == 1) {
                minus = minus + term;
            } else {
                plus = plus + term;
            }
        }
        sum = sum + (plus - minus);
        table[j] = round_to_fraction128(sum);
    }
    return table;
}

}  // namespace

constexpr std::array<SineCosine, 404> kSineCosineTable = make_sine_cosine_table();

constexpr std::array<u128, 257> kArctangentTable = make_arctangent_table();

}  // namespace qv::detail

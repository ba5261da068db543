// The cheaper products of the floating-point unit's kernels against the exact ones from
// the compiler's 128-bit arithmetic: the 64 x 32-bit product, the shifted product and
// the square's high half (which must be exact) and the truncated high halves (which must
// stay within the bounds the kernels' error analysis takes from them).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/fpu/int128.h"
#include "platform/fpu/multiword.h"

namespace qv::detail {
namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

// Halves at the edges of their digits, and random ones of every length.
std::vector<std::uint64_t> halves() {
    std::vector<std::uint64_t> values = {
        0,        1,    0xFFFFFFFF,        0x100000000, 0xFFFFFFFF00000000, std::uint64_t{1} << 63,
        kMax - 1, kMax, 0x0123456789ABCDEF};
    // A pair whose truncated high half is 2 low and ends in binary 10: shifted by 66,
    // only the exact product gives the right answer.
    values.push_back(0x380208A9AD45F23D);
    values.push_back(0x75A89294FFFFFFFF);
    std::mt19937_64 rng(7);
    for (int i = 0; i < 24; ++i)
        values.push_back(rng() >> (rng() % 64));
    return values;
}

// Every pair of halves as a 128-bit value.
std::vector<u128> wide_values() {
    const std::vector<std::uint64_t> parts = halves();
    std::vector<u128> values;
    for (const std::uint64_t high : parts) {
        for (const std::uint64_t low : parts)
            values.push_back(make_u128(high, low));
    }
    return values;
}

// floor(a * b / 2^128), from the compiler's 64 x 64 -> 128-bit products.
u128 exact_high(u128 a, u128 b) {
    const auto product = [](std::uint64_t x, std::uint64_t y) { return static_cast<u128>(x) * y; };
    const u128 cross1 = product(high64(a), low64(b));
    const u128 cross2 = product(low64(a), high64(b));
    const u128 middle =
        static_cast<u128>(low64(cross1)) + low64(cross2) + high64(product(low64(a), low64(b)));
    return product(high64(a), high64(b)) + high64(cross1) + high64(cross2) + (middle >> 64);
}

TEST(WideProducts, SixtyFourByThirtyTwoEqualsTheNativeProduct) {
    for (const std::uint64_t a : halves()) {
        for (const std::uint64_t b : halves()) {
            const auto b32 = static_cast<std::uint32_t>(b);
            ASSERT_TRUE(mul_64x32(a, b32) == static_cast<u128>(a) * b32) << a << " * " << b32;
        }
    }
}

TEST(WideProducts, MulSmallEqualsTheFullProductForEveryFactorWidth) {
    const Multiword<3> a{{0xFEDCBA9876543210, kMax, 0x0123456789ABCDEF}};
    for (const std::uint64_t factor : halves()) {
        Multiword<3> scaled = a;
        const std::uint64_t carry = mul_small(scaled, factor);
        const Multiword<4> full = multiply(a, Multiword<1>{{factor}});
        EXPECT_TRUE(resized<3>(full) == scaled) << factor;
        EXPECT_EQ(carry, full.limb[3]) << factor;
    }
}

TEST(WideProducts, ShiftedProductEqualsTheNativeOneAtEveryShift) {
    // Small shifts keep few bits below the cut, so the exact product is needed often.
    for (int shift = 66; shift < 128; ++shift) {
        for (const std::uint64_t a : halves()) {
            for (const std::uint64_t b : halves()) {
                const auto expected =
                    static_cast<std::uint64_t>((static_cast<u128>(a) * b) >> shift);
                ASSERT_EQ(mul_shift_right(a, b, shift), expected)
                    << a << " * " << b << " >> " << shift;
            }
        }
    }
}

TEST(WideProducts, SquareHighEqualsMulHigh) {
    for (const u128 a : wide_values()) {
        ASSERT_TRUE(square_high(a) == mul_high(a, a)) << high64(a) << ":" << low64(a);
    }
}

TEST(WideProducts, TruncatedHighHalvesAreLowByAtMostTheirBound) {
    for (const std::uint64_t a : halves()) {
        for (const std::uint64_t b : halves()) {
            const std::uint64_t exact = high64(static_cast<u128>(a) * b);
            const std::uint64_t truncated = mul_high64_truncated_in_halves(a, b);
            ASSERT_TRUE(truncated <= exact && exact - truncated <= 2) << a << " * " << b;
        }
    }
    const std::vector<u128> values = wide_values();
    for (const u128 a : values) {
        for (const u128 b : values) {
            const u128 exact = exact_high(a, b);
            const u128 truncated = mul_high_truncated_in_halves(a, b);
            ASSERT_TRUE(truncated <= exact && exact - truncated <= 6)
                << high64(a) << ":" << low64(a) << " * " << high64(b) << ":" << low64(b);
        }
    }
}

}  // namespace
}  // namespace qv::detail

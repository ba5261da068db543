// The portable 128-bit helpers, built from 64-bit halves and 32-bit digits for targets
// without a native 128-bit product, against the compiler's own 128-bit arithmetic: the
// carries between the halves and the quotient digit corrections are where they can go
// wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/fpu/int128.h"

namespace qv::detail {
namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

// Values whose halves and digits sit at the edges: zero, one, all ones, single bits at
// the digit boundaries, and a pattern with every digit different.
const std::vector<std::uint64_t>& edge_values() {
    // clang-format off
    static const std::vector<std::uint64_t> values = {
        0, 1, 2,
        0xFFFFFFFF, 0x100000000, 0x100000001, 0xFFFFFFFF00000000,
        0x7FFFFFFFFFFFFFFF, std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + 1, kMax - 1, kMax,
        0x0123456789ABCDEF, 0xFEDCBA9876543210,
    };
    // clang-format on
    return values;
}

std::vector<std::uint64_t> random_values(std::uint64_t seed, int count) {
    std::mt19937_64 rng(seed);
    std::vector<std::uint64_t> values;
    for (int i = 0; i < count; ++i) {
        const std::uint64_t bits = rng();
        values.push_back(bits >> (rng() % 64));  // every length, not only 64-bit values
    }
    return values;
}

std::vector<std::uint64_t> test_values() {
    std::vector<std::uint64_t> values = edge_values();
    const std::vector<std::uint64_t> random = random_values(1, 300);
    values.insert(values.end(), random.begin(), random.end());
    return values;
}

TEST(WideMultiply, InHalvesEqualsTheNativeProduct) {
    const std::vector<std::uint64_t> values = test_values();
    for (const std::uint64_t a : values) {
        for (const std::uint64_t b : values) {
            ASSERT_TRUE(mul_64x64_in_halves(a, b) == static_cast<u128>(a) * b) << a << " * " << b;
        }
    }
    static_assert(mul_64x64_in_halves(kMax, kMax) == static_cast<u128>(kMax) * kMax);
}

TEST(WideMultiply, SignedHighHalfEqualsTheNativeProduct) {
    const std::vector<std::uint64_t> values = test_values();
    for (const std::uint64_t ua : values) {
        for (const std::uint64_t ub : values) {
            const auto a = static_cast<std::int64_t>(ua);
            const auto b = static_cast<std::int64_t>(ub);
            const auto expected = static_cast<std::int64_t>((static_cast<i128>(a) * b) >> 64);
            ASSERT_EQ(mul_high64_signed(a, b), expected) << a << " * " << b;
        }
    }
}

TEST(WideMultiply, LowProductOfA128BitValue) {
    const std::vector<std::uint64_t> values = test_values();
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const u128 a = make_u128(values[i], values[i + 1]);
        for (const std::uint64_t b : edge_values()) {
            ASSERT_TRUE(mul_low128(a, b) == a * b) << i << " * " << b;
        }
    }
}

// Every quotient that fits: high below the divisor, including high = divisor - 1, and
// divisors with every number of leading zeros (the normalizing shift).
TEST(WideDivide, InDigitsEqualsTheNativeQuotientAndRemainder) {
    const std::vector<std::uint64_t> values = test_values();
    for (const std::uint64_t divisor : values) {
        if (divisor == 0) continue;
        for (const std::uint64_t low : edge_values()) {
            for (const std::uint64_t high : {std::uint64_t{0}, divisor - 1, divisor / 2,
                                             values[(divisor >> 3) % values.size()] % divisor}) {
                const u128 dividend = make_u128(high, low);
                const QuotientRemainder qr = divide_128_by_64_in_digits(high, low, divisor);
                ASSERT_EQ(qr.quotient, static_cast<std::uint64_t>(dividend / divisor))
                    << high << ":" << low << " / " << divisor;
                ASSERT_EQ(qr.remainder, static_cast<std::uint64_t>(dividend % divisor))
                    << high << ":" << low << " / " << divisor;
            }
        }
    }
}

TEST(WideShift, InHalvesEqualsTheNativeShifts) {
    const std::vector<std::uint64_t> values = test_values();
    for (std::size_t i = 0; i + 1 < values.size(); i += 7) {
        const u128 x = make_u128(values[i], values[i + 1]);
        for (int bits = 0; bits < 128; ++bits) {
            ASSERT_TRUE(shift_right128_in_halves(x, bits) == x >> bits) << i << " >> " << bits;
            ASSERT_TRUE(shift_left128_in_halves(x, bits) == x << bits) << i << " << " << bits;
        }
    }
}

}  // namespace
}  // namespace qv::detail

// On x86-64 the FPU's own 80-bit arithmetic is at hand: + - * / and sqrt must agree with
// it bit for bit on random operands. The FPU runs at 64-bit precision, rounding to
// nearest, by default on this platform.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <cstdint>
#include <cstring>
#include <random>

#include "platform/fpu/extended.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;

long double to_hardware(Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    const std::uint16_t sign_exponent = static_cast<std::uint16_t>(
        (x.negative() ? 0x8000 : 0) | (x.is_zero() ? 0 : x.exponent() + 16383));
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    long double value = 0;
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
}

Extended from_hardware(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    return Extended::from_parts((sign_exponent & 0x8000) != 0, (sign_exponent & 0x7FFF) - 16383,
                                significand);
}

// Random bit patterns: any significand with its top bit set, exponents well inside the
// range so that no result overflows or becomes subnormal.
Extended random_operand(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> exponent(-8000, 8000);
    const int shape = static_cast<int>(rng() % 4);
    std::uint64_t significand = rng() | (std::uint64_t{1} << 63);
    if (shape == 1) significand &= ~((std::uint64_t{1} << (rng() % 64)) - 1);  // trailing zeros
    if (shape == 2) significand |= (std::uint64_t{1} << (rng() % 64)) - 1;     // trailing ones
    const int e = shape == 3 ? static_cast<int>(rng() % 140) - 70 : exponent(rng);
    return Extended::from_parts((rng() & 1) != 0, e, significand);
}

TEST(HardwareComparison, ArithmeticMatchesTheX87) {
    std::mt19937_64 rng(31);
    for (int i = 0; i < 100000; ++i) {
        const Extended a = random_operand(rng);
        Extended b = random_operand(rng);
        if (i % 2 == 0) {  // close exponents, where sums round and cancel
            b = Extended::from_parts(b.negative(), a.exponent() - static_cast<int>(rng() % 70),
                                     b.significand());
        }
        const long double ha = to_hardware(a);
        const long double hb = to_hardware(b);
        ASSERT_EQ(a + b, from_hardware(ha + hb)) << describe(a) << " + " << describe(b);
        ASSERT_EQ(a - b, from_hardware(ha - hb)) << describe(a) << " - " << describe(b);
        ASSERT_EQ(a * b, from_hardware(ha * hb)) << describe(a) << " * " << describe(b);
        ASSERT_EQ(a / b, from_hardware(ha / hb)) << describe(a) << " / " << describe(b);
    }
}

TEST(HardwareComparison, SquareRootMatchesTheX87) {
    std::mt19937_64 rng(32);
    for (int i = 0; i < 100000; ++i) {
        const Extended x = abs(random_operand(rng));
        ASSERT_EQ(sqrt(x), from_hardware(__builtin_sqrtl(to_hardware(x)))) << describe(x);
    }
}

TEST(HardwareComparison, ConversionRoundTrips) {
    const Extended values[] = {Extended(1), Extended(-3), nearest_ratio(1, 10), Extended()};
    const long double expected[] = {1.0L, -3.0L, 0.1L, 0.0L};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(to_hardware(values[i]), expected[i]);
        EXPECT_EQ(from_hardware(expected[i]), values[i]);
    }
}

}  // namespace
}  // namespace qv

#endif

// The rounding test that decides whether an approximation with an error bound may be
// rounded, or must go to the high-precision path.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/fpu/approximation.h"
#include "platform/fpu/extended.h"

namespace qv {
namespace {

using detail::Approximation;
using detail::make_u128;

constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
constexpr std::uint64_t kSignificand = 0xC90FDAA22168C234;  // even

TEST(RoundIfCertain, DecidesOnlyClearOfTheMidpoint) {
    struct Case {
        const char* name;
        std::uint64_t rest;  // the bits below the 64 kept
        std::uint64_t error;
        std::optional<std::uint64_t> significand;  // nullopt: undecided
    };
    const Case cases[] = {
        {"well below the midpoint", 12345, 1000, kSignificand},
        {"just clear below", kHalf - 11, 10, kSignificand},
        {"reaching the midpoint from below", kHalf - 10, 10, std::nullopt},
        {"on the midpoint, exact", kHalf, 0, std::nullopt},
        {"just clear above", kHalf + 11, 10, kSignificand + 1},
        {"reaching the midpoint from above", kHalf + 10, 10, std::nullopt},
        {"near the next value", ~std::uint64_t{0}, 1000, kSignificand + 1},
        {"error too large to trust", 12345, std::uint64_t{1} << 60, std::nullopt},
    };
    for (const Case& c : cases) {
        const Approximation a{false, 3, make_u128(kSignificand, c.rest), c.error};
        const std::optional<Extended> rounded = detail::round_if_certain(a);
        ASSERT_EQ(rounded.has_value(), c.significand.has_value()) << c.name;
        if (rounded) {
            EXPECT_EQ(*rounded, Extended::from_parts(false, 3, *c.significand)) << c.name;
        }
    }
}

TEST(RoundIfCertain, CarriesIntoTheNextBinadeAndKeepsTheSign) {
    const Approximation a{true, -5, make_u128(~std::uint64_t{0}, kHalf + 100), 50};
    EXPECT_EQ(detail::round_if_certain(a), Extended::from_parts(true, -4, kHalf));
}

TEST(AbsoluteErrorUnits, ScalesToTheLastMantissaBit) {
    // An error of 2^-bits at exponent e is 2^(127 - bits - e) units, at least 1.
    EXPECT_EQ(detail::absolute_error_units(192, -1), 1u);
    EXPECT_EQ(detail::absolute_error_units(192, -70), std::uint64_t{1} << 5);
    EXPECT_EQ(detail::absolute_error_units(100, 0), std::uint64_t{1} << 27);
    EXPECT_EQ(detail::absolute_error_units(10, 0), detail::kMaxApproximationError);
}

}  // namespace
}  // namespace qv

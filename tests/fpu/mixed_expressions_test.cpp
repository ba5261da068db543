// The expressions figures write: integers, Extended and Real48 on either side of an
// operator, Real48 stores and reads, all evaluated one rounded operation at a time.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/real48.h"

namespace qv {
namespace {

// Constant evaluation of the arithmetic and of the store rule.
constexpr Extended kStep = nearest_pi_times(2, 1000);
static_assert(Extended(42) / 5 == nearest_ratio(42, 5));
static_assert(Extended(42) / 4 - 10 == nearest_ratio(1, 2));
static_assert(Extended(Real48(nearest_ratio(1, 2))) == nearest_ratio(1, 2));
static_assert(trunc(Extended(-7) / 2) == -3);

TEST(MixedExpressions, CompileAndRoundOnceEach) {
    Real48 t;
    t = t + kStep;
    EXPECT_EQ(Extended(t), Extended(Real48(kStep)));

    const std::int16_t i = 3;
    const Real48 r = i * t + 1;  // (3 t), then + 1, then the store
    EXPECT_EQ(Extended(r), Extended(Real48(Extended(3) * Extended(t) + 1)));

    const Extended x = 400 * cos(t);
    EXPECT_EQ(x, Extended(400) * cos(Extended(t)));
    EXPECT_EQ(t * r, Extended(t) * Extended(r));
    EXPECT_EQ(r / 2, Extended(r) / 2);
    EXPECT_EQ(2 - r, Extended(2) - Extended(r));
    EXPECT_EQ(sin(5 * t), sin(Extended(5) * Extended(t)));
    EXPECT_EQ(sqrt(std::uint16_t{64465}), sqrt(Extended(64465)));

    const Real48 s = 50;  // integers store directly
    EXPECT_EQ(Extended(s), Extended(50));
    EXPECT_TRUE(t <= kStep + kStep);
    EXPECT_TRUE(Extended(0) < t);
    EXPECT_FALSE(t == 0);
    EXPECT_EQ(-t, -Extended(t));
}

TEST(MixedExpressions, GroupingFollowsTheExpression) {
    // (rho * c) * k is not rho * (c * k): each operator rounds.
    const Extended rho = nearest_ratio(1, 7);
    const Extended c = nearest_ratio(7, 11);
    const Extended k = nearest_ratio(12, 10);
    EXPECT_NE((rho * c) * k, rho * (c * k));
}

}  // namespace
}  // namespace qv

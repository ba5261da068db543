// The numeric facts the figures rely on: the 40-bit store of Real48 angles, truncation
// with 16-bit offsets, and 16-bit integer division.
#include <gtest/gtest.h>

#include "figures/conventions.h"

namespace qv {
namespace {

// 10^-k as the nearest Extended, for comparing small differences.
Extended ten_to_minus(int k) {
    std::int64_t p = 1;
    for (int i = 0; i < k; ++i)
        p *= 10;
    return nearest_ratio(1, p);
}

TEST(Real48Store, OneTenthKeeps40SignificantBits) {
    const Real48 stored = k0_1;
    const Extended back = stored;
    // 0.1 = 0.CCCC... in hex; 40 bits round up to ...CCCD.
    EXPECT_EQ(back, Extended::from_parts(false, -4, 0xCCCCCCCCCDull << 24));
    EXPECT_GT(back - k0_1, 22 * ten_to_minus(15));
    EXPECT_LT(back - k0_1, 24 * ten_to_minus(15));
}

// An angle that starts at 0 and has its step added, each sum stored into a Real48.
Extended running_sum(Extended step, int steps) {
    Real48 t;
    for (int i = 0; i < steps; ++i)
        t = t + step;
    return t;
}

TEST(Real48Store, AnglesBuiltByRepeatedStores) {
    struct Case {
        const char* what;
        Extended step;
        int steps;
        Extended end;  // where the exact sum would end
        Extended low;  // the stored sum lies between end + low and end + high
        Extended high;
    };
    const Extended e = ten_to_minus(12);
    const Case cases[] = {
        {"Line.1: 1000 steps of 2 pi / 1000", k2PiOver1000, 1000, kTwoPi, -540 * e, -520 * e},
        {"Line.2: 500 steps of 4 pi / 1000", k4PiOver1000, 500, kTwoPi, -420 * e, -400 * e},
        {"Line.3: 2000 steps of pi / 1000", kPiOver1000, 2000, kTwoPi, 2000 * e, 2150 * e},
        {"Line.5: 750 steps of pi / 250", kPiOver250, 750, 3 * kPi, -750 * e, -650 * e},
        {"Line.5: 1000 steps of pi / 250", kPiOver250, 1000, 2 * kTwoPi, -1100 * e, -1000 * e},
        {"Flowers ring 1: 7 steps of 2 pi / 7", kTwoPi / 7, 7, kTwoPi, 42 * e / 10, 44 * e / 10},
        {"Flowers ring 3: 31 steps of 2 pi / 31", kTwoPi / 31, 31, kTwoPi, 25 * e, 27 * e},
        {"Flowers circle: 840 steps of pi / 60", kPiOver60, 840, k14Pi, 1250 * e, 1350 * e},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Extended off = running_sum(c.step, c.steps) - c.end;
        EXPECT_GT(off, c.low);
        EXPECT_LT(off, c.high);
    }
}

TEST(Truncation, OffsetsAddedAfterTruncatingTowardZero) {
    EXPECT_EQ(narrow16(310 + trunc(-k0_5)), 310);
    EXPECT_EQ(narrow16(512 + trunc(nearest_ratio(39999, 100))), 911);
    EXPECT_EQ(narrow16(310 - trunc(nearest_ratio(-79, 10))), 317);
}

TEST(IntegerDivision, ColourRulesAndNegativeDividends) {
    EXPECT_EQ(32 + div(1000, 14), 103);
    EXPECT_EQ(32 + div(999, 14), 103);
    EXPECT_EQ(32 + div(13, 14), 32);
    EXPECT_EQ(div(-155 * 23, 15), -237);
    EXPECT_EQ(div(-165 * 23, 15), -253);
    // The dividend is the 16-bit value of the product: 46000 is -19536.
    Integer x = 2000;
    EXPECT_EQ(div(x * 23, 15), -1302);
}

}  // namespace
}  // namespace qv

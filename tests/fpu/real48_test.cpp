// The 6-byte real: the 40-bit store rule against GNU MPFR, its layout, and the facts
// about stored angles and truncation that the figures depend on.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

#include "platform/fpu/extended.h"
#include "platform/fpu/integers.h"
#include "platform/fpu/real48.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::Mpfr;
using testing::random_extended;

// The store rule computed by MPFR: round to 40 bits, to nearest even.
Extended stored_by_mpfr(Extended x) {
    const Mpfr in(x, 64);
    // The 40-bit precision of out makes mpfr_set do the rounding. MPFR's exponent range is far
    // wider than that of Real48, so this helper knows nothing of its limits and the caller must
    // deal with them.
    Mpfr out(40);
    mpfr_set(out.get(), in.get(), MPFR_RNDN);
    // Going from 40 to 64 bits only appends zeros, so the value is rounded once.
    Mpfr widened(64);
    mpfr_set(widened.get(), out.get(), MPFR_RNDN);
    return widened.to_extended();
}

TEST(Real48, StoreRoundsTo40BitsLikeMpfr) {
    std::mt19937_64 rng(41);
    for (int i = 0; i < 100000; ++i) {
        // Exponents from -128 to 126 are the ones a Real48 can hold, so only rounding can push a
        // value out of range.
        Extended x = random_extended(rng, -128, 126, true);
        if (i % 2 == 0) {
            // Next to the rounding boundary: the 24 dropped bits at or around a half.
            const std::uint64_t dropped = (std::uint64_t{1} << 23) + rng() % 5 - 2;
            // The upper 40 bits stay random while the lower 24 become 2^23 - 2 to 2^23 + 2. Only
            // 2^23 itself is a tie, decided by the last kept bit; its neighbours must go down or
            // up.
            x = Extended::from_parts(x.negative(), x.exponent(),
                                     (x.significand() & ~std::uint64_t{0xFFFFFF}) | dropped);
        }
        const Extended want = stored_by_mpfr(x);
        // This has to come before the store: a value at exponent 126 that rounds up to 2^127 would
        // fault and end the process.
        if (want.exponent() > 126) continue;  // rounds beyond the largest Real48
        ASSERT_EQ(Extended(Real48(x)), want) << describe(x);
    }
}

TEST(Real48, StoreRuleAtTheBoundaries) {
    constexpr std::uint64_t kOne = std::uint64_t{1} << 63;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 23;  // half of the last kept bit
    constexpr std::uint64_t kLast = std::uint64_t{1} << 24;  // the last kept bit
    struct Case {
        const char* name;
        Extended x;
        Extended want;
    };
    // The lower limit is judged before rounding: the value just under 2^-128 would round up to
    // 2^-128 at 40 bits, yet it stores 0. At the top, 40 set bits at exponent 126 are the largest
    // value that stores.
    const Case cases[] = {
        {"exact", Extended(12345), Extended(12345)},
        {"tie to even, down", Extended::from_parts(false, 0, kOne | kHalf),
         Extended::from_parts(false, 0, kOne)},
        {"tie to even, up", Extended::from_parts(false, 0, kOne | kLast | kHalf),
         Extended::from_parts(false, 0, kOne | 2 * kLast)},
        {"above the tie", Extended::from_parts(false, 0, kOne | kHalf | 1),
         Extended::from_parts(false, 0, kOne | kLast)},
        {"below the tie", Extended::from_parts(true, 0, kOne | (kHalf - 1)),
         Extended::from_parts(true, 0, kOne)},
        {"carry into the exponent", Extended::from_parts(false, 3, ~std::uint64_t{0}),
         Extended(16)},
        {"smallest", Extended::from_parts(false, -128, kOne),
         Extended::from_parts(false, -128, kOne)},
        {"below 2^-128 stores 0", Extended::from_parts(false, -129, ~std::uint64_t{0}), Extended()},
        {"far below stores 0", Extended::from_parts(true, -5000, kOne), Extended()},
        {"2^40 + 1 loses its last bit", Extended((std::int64_t{1} << 40) + 1),
         Extended(std::int64_t{1} << 40)},
        {"largest", Extended::from_parts(false, 126, ~(kLast - 1)),
         Extended::from_parts(false, 126, ~(kLast - 1))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Extended(Real48(c.x)), c.want) << c.name;
}

TEST(Real48, OverflowFaults) {
    // Exponent 127 is out of range as it stands.
    EXPECT_DEATH((void)Real48(Extended::from_parts(false, 127, std::uint64_t{1} << 63)),
                 "Runtime error 205");
    // Exponent 126 is allowed, but all 64 bits are set, so rounding to 40 bits carries to 2^127.
    // The overflow check must therefore look at the rounded result.
    EXPECT_DEATH((void)Real48(Extended::from_parts(true, 126, ~std::uint64_t{0})),
                 "Runtime error 205");
}

TEST(Real48, StoredTenthLiesAbove) {
    // 0.1 rounded to 40 bits lies about 2.3e-14 above 0.1.
    const Extended tenth = nearest_ratio(1, 10);
    const Real48 stored = tenth;
    // The two values are so close that the subtraction is exact. The store raises the low 24 bits
    // from 0xCCCCCD to 2^24, a gain of 3355443 units of 2^-67, or about 2.27e-14.
    const Extended excess = Extended(stored) - tenth;
    EXPECT_GT(excess, nearest_ratio(22, 1000000000000000));
    EXPECT_LT(excess, nearest_ratio(24, 1000000000000000));
}

TEST(Real48, StoredAngleEndsShortOfTwoPi) {
    // 1000 steps of 2 pi/1000, each sum stored: some 5e-10 below 2 pi.
    Real48 t;
    // Each sum is formed in Extended and then cut to 40 bits by the assignment. Between 4 and 8
    // stored values are 2^-37 apart, about 7.3e-12, so a single store there can be off by 3.6e-12
    // and the errors add up.
    for (int i = 0; i < 1000; ++i)
        t = t + nearest_pi_times(2, 1000);
    // t is still below 2 pi after 1000 steps, so a loop that runs while t < 2 pi would take one
    // more.
    const Extended shortfall = nearest_pi_times(2, 1) - t;
    EXPECT_GT(shortfall, nearest_ratio(5, 10000000000));
    EXPECT_LT(shortfall, nearest_ratio(6, 10000000000));
}

TEST(Real48, TruncatedOffsets) {
    // -0.5 truncates to 0, which leaves 310; rounding down would give 309. Likewise 399.99 gives
    // 399 and then 911, where rounding to nearest would give 912.
    EXPECT_EQ(narrow16(trunc(nearest_ratio(-1, 2)) + 310), 310);
    EXPECT_EQ(narrow16(trunc(nearest_ratio(39999, 100)) + 512), 911);
}

TEST(Real48, ByteLayout) {
    using Bytes = Real48::Bytes;
    struct Case {
        Extended x;
        Bytes bytes;
    };
    // Byte 0 is the exponent plus 129, bytes 1 to 5 hold the fraction from low to high, and the
    // top bit of byte 5 is the sign. The leading 1 is not stored. So -10 = -1.25 * 2^3 gives 0x84,
    // and 0x20 for the quarter plus 0x80 for the sign makes 0xA0.
    const Case cases[] = {
        {Extended(0), Bytes{0, 0, 0, 0, 0, 0}},
        {Extended(1), Bytes{0x81, 0, 0, 0, 0, 0}},
        {Extended(-1), Bytes{0x81, 0, 0, 0, 0, 0x80}},
        {nearest_ratio(1, 2), Bytes{0x80, 0, 0, 0, 0, 0}},
        {Extended(3), Bytes{0x82, 0, 0, 0, 0, 0x40}},
        {Extended(-10), Bytes{0x84, 0, 0, 0, 0, 0xA0}},
        // 0.1 = 1.6 * 2^-4: fraction 0x4CCCCCCCCD (the last bit rounded up).
        {nearest_ratio(1, 10), Bytes{0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
        {Extended::from_parts(false, -128, std::uint64_t{1} << 63), Bytes{1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real48(c.x).bytes(), c.bytes) << describe(c.x);
        // Reading back is compared with the stored value and not with x, since 0.1 has already
        // lost bits in the store.
        EXPECT_EQ(Extended(Real48::from_bytes(c.bytes)), Extended(Real48(c.x)));
    }
    // An exponent byte of 0 means 0 whatever the other bytes hold.
    EXPECT_EQ(Extended(Real48::from_bytes(Bytes{0, 1, 2, 3, 4, 0x85})), Extended());
    static_assert(sizeof(Real48) == 6);
}

TEST(Real48, EveryExponentByteRoundTrips) {
    // Starts at 1 because an exponent byte of 0 reads as zero, and storing that would not bring
    // the other bytes back.
    for (int byte0 = 1; byte0 <= 255; ++byte0) {
        // Both signs, each with the leading fraction bits all clear and all set.
        for (const std::uint8_t top : {0x00, 0x7F, 0x80, 0xFF}) {
            const Real48::Bytes bytes{
                static_cast<std::uint8_t>(byte0), 0x12, 0x34, 0x56, 0x78, top};
            // Widening 40 bits to 64 loses nothing, so storing the result again must reproduce all
            // six bytes, up to exponent byte 255, which is 2^126.
            ASSERT_EQ(Real48(Extended(Real48::from_bytes(bytes))).bytes(), bytes) << byte0;
        }
    }
}

TEST(Real48, DefaultIsZeroAndComparesWithExpressions) {
    const Real48 zero;
    EXPECT_EQ(Extended(zero), Extended());
    EXPECT_TRUE(zero == 0);
    EXPECT_TRUE(zero == Extended(0));
    // 1/2 needs a single bit, so the store is exact and the equalities below hold without any
    // rounding allowance.
    const Real48 half = nearest_ratio(1, 2);
    EXPECT_TRUE(half < 1);
    EXPECT_TRUE(half <= nearest_ratio(1, 2));
    EXPECT_TRUE(half == half);
    EXPECT_EQ(-half, nearest_ratio(-1, 2));
}

}  // namespace
}  // namespace qv

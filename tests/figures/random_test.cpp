// The generator: its seed steps and the values Random(5) gives from a fresh start.
#include <gtest/gtest.h>

#include <vector>

#include "figures/random.h"

namespace qv {
namespace {

TEST(Random, FirstStepsFromSeedZero) {
    RandSeed = 0;
    const std::uint32_t seeds[] = {1, 134775814, 3698175007};
    for (const std::uint32_t seed : seeds) {
        const std::uint16_t value = Random(5);
        EXPECT_EQ(RandSeed, seed);
        // The result is the high 32 bits of seed * n, taken from the seed after its step; 64 bits
        // keep the product whole. Seed 3698175007 gives 18490875035, and 4 after the shift.
        EXPECT_EQ(value, std::uint64_t{seed} * 5 >> 32);
    }
}

TEST(Random, FirstTenDrawsOfARun) {
    RandSeed = 0;
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back(Random(5));
    EXPECT_EQ(draws, (std::vector{0, 0, 4, 1, 1, 3, 1, 0, 1, 2}));
}

TEST(Random, ResultLiesBelowN) {
    RandSeed = 12345;
    for (const std::uint16_t n : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{65535}}) {
        for (int i = 0; i < 1000; ++i) {
            const std::uint16_t value = Random(n);
            // No value lies below 0, so n = 0 must give 0; 65535 is the largest n the type holds.
            ASSERT_TRUE(n == 0 ? value == 0 : value < n) << n;
        }
    }
}

}  // namespace
}  // namespace qv

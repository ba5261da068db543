// sqrt against GNU MPFR's correctly rounded results.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/fpu/extended.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::random_extended;
using testing::reference;

TEST(SquareRoot, MatchesMpfrOnRandomArguments) {
    std::mt19937_64 rng(21);
    int failures = 0;
    for (int i = 0; i < 100000; ++i) {
        // Odd and even exponents alike; a third with significands near the ends of their
        // range, where the estimate is least accurate.
        Extended x = random_extended(rng, -300, 300, false);
        if (i % 3 == 0) {
            const std::uint64_t offset = rng() % 1000;
            x = Extended::from_parts(
                false, x.exponent(),
                (rng() & 1) != 0 ? ~std::uint64_t{0} - offset : (std::uint64_t{1} << 63) + offset);
        }
        const Extended got = sqrt(x);
        const Extended want = reference(mpfr_sqrt, x);
        if (!(got == want) && ++failures <= 10) {
            ADD_FAILURE() << "sqrt(" << describe(x) << ") gave " << describe(got) << ", MPFR "
                          << describe(want);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(SquareRoot, MatchesMpfrOnEveryWord) {
    // Mirror takes the square root of an unsigned 16-bit squared distance.
    for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
        const Extended x(n);
        ASSERT_EQ(sqrt(x), reference(mpfr_sqrt, x)) << n;
    }
}

TEST(SquareRoot, PerfectSquaresAreExact) {
    std::mt19937_64 rng(22);
    for (int i = 0; i < 10000; ++i) {
        const std::uint64_t root = (rng() >> 32) | 1;
        const Extended square = Extended(root) * Extended(root);
        ASSERT_EQ(sqrt(square), Extended(root)) << root;
        ASSERT_EQ(sqrt(square / 4), Extended(root) / 2) << root;
    }
    EXPECT_EQ(sqrt(Extended()), Extended());
}

TEST(SquareRoot, OfANegativeNumberIsAnInvalidOperation) {
    EXPECT_DEATH((void)sqrt(Extended(-1)), "Runtime error 207: invalid floating point operation");
}

}  // namespace
}  // namespace qv

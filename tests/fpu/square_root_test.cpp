// sqrt against GNU MPFR's correctly rounded results.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/fpu/extended.h"
#include "platform/fpu/int128.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using detail::u128;
using testing::describe;
using testing::random_extended;
using testing::reference;

// An odd x with x^2 = c modulo 2^bits (c = 1 mod 8, bits <= 127), lifted one bit at a time:
// if x^2 = c mod 2^b, then x or x + 2^(b-1) squares to c mod 2^(b+1).
u128 odd_square_root_modulo(u128 c, int bits) {
    u128 x = 1;
    for (int b = 3; b < bits; ++b) {
        const u128 mask = (u128{1} << (b + 1)) - 1;
        if (((x * x - c) & mask) != 0) x += u128{1} << (b - 1);
    }
    return x;
}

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

TEST(SquareRoot, RoundsRootsNextToHalfwayPoints) {
    // n = j^2 + j + k = (j + 1/2)^2 + k - 1/4 puts sqrt(n) within |k - 1/4| / 2^64 of the
    // halfway point j + 1/2: above it for k >= 1, below for k <= 0. For the argument
    // m * 2^(e - 63), n is m * 2^64 when e is odd and m * 2^63 when it is even, so j must
    // solve j^2 + j + k = 0 modulo 2^s, that is (2j + 1)^2 = 1 - 4k modulo 2^(s + 2).
    std::mt19937_64 rng(23);
    int cases = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::int64_t k = static_cast<std::int64_t>(rng() % (1 << 21)) * 2 - (1 << 20);
        const int s = 63 + (i & 1);
        const u128 c = u128{1} - u128{4} * static_cast<u128>(k);  // modulo 2^128
        const u128 x = odd_square_root_modulo(c, s + 2);
        const u128 modulus = u128{1} << s;
        const u128 j0 = ((x - 1) / 2) & (modulus - 1);
        for (const u128 j : {j0, modulus - 1 - j0, j0 + modulus, 2 * modulus - 1 - j0}) {
            const u128 n = j * j + j + static_cast<u128>(k);
            const u128 m = n >> s;
            if ((j >> 64) != 0 || (m >> 63) != 1 || (m >> 64) != 0) continue;
            ASSERT_EQ(m << s, n);
            const auto exponent = static_cast<std::int32_t>(2 * (rng() % 200) - 200 + (s - 63));
            const Extended arg = Extended::from_parts(false, exponent, detail::low64(m));
            const Extended got = sqrt(arg);
            ASSERT_EQ(got.significand(), detail::low64(j) + (k > 0 ? 1 : 0)) << describe(arg);
            ASSERT_EQ(got, reference(mpfr_sqrt, arg)) << describe(arg);
            ++cases;
        }
    }
    EXPECT_GT(cases, 1000);
}

TEST(SquareRoot, MatchesMpfrAtTheEndsOfTheSignificandRange) {
    // The smallest and largest significands, and steps of 1/128 across [1, 2), each with
    // its neighbours, for both exponent parities (step 256 wraps to the largest).
    for (std::uint64_t step = 128; step <= 256; ++step) {
        for (const std::int64_t offset : {-2, -1, 0, 1, 2}) {
            const std::uint64_t m = (step << 56) + static_cast<std::uint64_t>(offset);
            if ((m >> 63) != 1) continue;
            for (const std::int32_t exponent : {-2, -1, 0, 1, 62, 63}) {
                const Extended x = Extended::from_parts(false, exponent, m);
                ASSERT_EQ(sqrt(x), reference(mpfr_sqrt, x)) << describe(x);
            }
        }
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

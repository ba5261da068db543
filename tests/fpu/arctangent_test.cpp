// atan against GNU MPFR's correctly rounded results, with the quotients Mirror takes arc
// tangents of, and the fast path's error bounds and slow path checked separately.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/fpu/extended.h"
#include "platform/fpu/kernels.h"
#include "platform/fpu/trig_tables.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::Mpfr;
using testing::random_extended;
using testing::reference;

// Results must compare equal, with no tolerance. Every mismatch is counted but only the first ten
// are printed, so a broken kernel does not flood the log; the last check reports the total.
void expect_matches_mpfr(Extended (*f)(Extended), const std::vector<Extended>& arguments) {
    int failures = 0;
    for (const Extended x : arguments) {
        const Extended got = f(x);
        const Extended want = reference(mpfr_atan, x);
        if (!(got == want) && ++failures <= 10) {
            ADD_FAILURE() << "atan(" << describe(x) << ") gave " << describe(got) << ", MPFR "
                          << describe(want);
        }
    }
    EXPECT_EQ(failures, 0);
}

// Gives atan the pointer type that expect_matches_mpfr takes, so one check serves both it and the
// high-precision path.
Extended software_atan(Extended x) {
    return atan(x);
}

// Exponents uniform over [min, max].
std::vector<Extended> scattered(int count, int min_exponent, int max_exponent, std::uint64_t seed) {
    // A fixed seed repeats the same arguments on each run; the callers pass different seeds, so
    // each test gets its own.
    std::mt19937_64 rng(seed);
    std::vector<Extended> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(random_extended(rng, min_exponent, max_exponent, true));
    }
    return arguments;
}

// Uniform in [-2, 2], where the table does the work and 1/x takes over.
std::vector<Extended> near_one(int count) {
    std::mt19937_64 rng(11);
    std::vector<Extended> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Extended::from_parts((rng() & 1) != 0, 1, rng()));
    }
    return arguments;
}

TEST(Arctangent, MatchesMpfrOnScatteredMagnitudes) {
    expect_matches_mpfr(software_atan, scattered(100000, -40, 80, 10));
}

TEST(Arctangent, MatchesMpfrBetweenMinusTwoAndTwo) {
    expect_matches_mpfr(software_atan, near_one(100000));
}

TEST(Arctangent, MatchesMpfrOnMirrorQuotients) {
    // Mirror: atan(y / (x + 0.1)) over its grid, and atan(sqrt(d2) / 160) for every d2
    // inside the disc.
    std::vector<Extended> arguments;
    for (int x = -200; x <= 200; x += 3) {
        for (int y = -200; y <= 200; y += 7) {
            // The 0.1 keeps the divisor from being zero at any whole x. The steps of 3 and 7
            // sample the grid at 134 by 58 points.
            arguments.push_back(Extended(y) / (x + nearest_ratio(1, 10)));
        }
    }
    // 25600 is 160 squared, so the quotients run from 0 to just below 1.
    for (int d2 = 0; d2 < 25600; ++d2)
        arguments.push_back(sqrt(Extended(d2)) / 160);
    expect_matches_mpfr(software_atan, arguments);
}

TEST(Arctangent, SpecialArguments) {
    const Extended half_pi = nearest_pi_times(1, 2);
    struct Case {
        Extended x;
        Extended want;
    };
    // The large arguments differ from pi / 2 by about 1 / x, at most 2^-200, far too little to
    // move a 64-bit result. At 2^-40 the next term of the series, x^3 / 3, is near 2^-80 of x, so
    // x itself is the rounded answer.
    const Case cases[] = {
        {Extended(0), Extended(0)},
        {Extended(1), nearest_pi_times(1, 4)},
        {Extended(-1), nearest_pi_times(-1, 4)},
        {Extended::from_parts(false, 200, std::uint64_t{1} << 63), half_pi},
        {Extended::from_parts(true, 16000, ~std::uint64_t{0}), -half_pi},
        {Extended::from_parts(false, -40, std::uint64_t{0xC90FDAA22168C234}),
         Extended::from_parts(false, -40, std::uint64_t{0xC90FDAA22168C234})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(atan(c.x), c.want) << describe(c.x);
    for (const Extended x : scattered(1000, -40, 80, 12))
        EXPECT_EQ(atan(-x), -atan(x));
}

TEST(Arctangent, FastPathErrorBoundsHold) {
    std::vector<Extended> arguments = scattered(5000, -33, 200, 13);
    for (const Extended x : near_one(5000))
        arguments.push_back(x);
    int failures = 0;
    for (const Extended x : arguments) {
        const detail::Approximation a = detail::arctangent_approximation(x);
        // absolute_error_units stops at kMaxApproximationError, so a bound that reaches it may
        // understate the real error. The set top bit checked next fixes the size of a unit, in
        // which both the bound and the measured error are given.
        ASSERT_LT(a.error, detail::kMaxApproximationError) << describe(x);
        ASSERT_EQ(a.mantissa >> 127, 1u);
        const double units = testing::error_in_units(a, mpfr_atan, x);
        if (units > static_cast<double>(a.error) && ++failures <= 10) {
            ADD_FAILURE() << "atan(" << describe(x) << "): error " << units << " units, bound "
                          << a.error;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Arctangent, HighPrecisionPathMatchesMpfr) {
    // The slow path is called directly here, because atan needs it only when the fast result lies
    // too close to a midpoint to round, which random arguments seldom reach.
    std::vector<Extended> arguments = scattered(800, -33, 100, 14);
    for (const Extended x : near_one(800))
        arguments.push_back(x);
    arguments.push_back(Extended(1));
    arguments.push_back(Extended::from_parts(false, 700, std::uint64_t{1} << 63));
    expect_matches_mpfr(detail::arctangent_high_precision, arguments);
}

TEST(Arctangent, TableIsCorrectlyRounded) {
    for (std::size_t j = 1; j < detail::kArctangentTable.size(); ++j) {
        // 400 bits leave the rounding of the division and of the arc tangent far below half a unit
        // of a 128-bit entry.
        Mpfr exact(400);
        mpfr_set_ui(exact.get(), static_cast<unsigned long>(j), MPFR_RNDN);
        mpfr_div_ui(exact.get(), exact.get(), detail::kArctangentTableSteps, MPFR_RNDN);
        mpfr_atan(exact.get(), exact.get(), MPFR_RNDN);
        // Exponent -1 holds for all entries, so one unit is 2^(-1 - 127) = 2^-128 whatever j is.
        const double units =
            testing::error_in_units(false, detail::kArctangentTable[j], -1, exact.get());
        // Rounding to nearest errs by at most half a unit either way; 1e-12 allows for the error
        // held as a double.
        EXPECT_LE(units, 0.5 + 1e-12) << j;
        EXPECT_GE(units, -0.5 - 1e-12) << j;
    }
}

}  // namespace
}  // namespace qv

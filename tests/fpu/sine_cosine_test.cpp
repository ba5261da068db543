// sin and cos against GNU MPFR's correctly rounded results, with the angles the figures
// use, angles close to multiples of pi/2, and the fast path's error bounds and slow path
// checked separately.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "platform/fpu/extended.h"
#include "platform/fpu/kernels.h"
#include "platform/fpu/real48.h"
#include "platform/fpu/trig_tables.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::Mpfr;
using testing::offset_ulps;
using testing::random_extended;
using testing::reference;

struct Function {
    const char* name;
    Extended (*software)(Extended);
    testing::MpfrUnary mpfr;
};

const Function kSine{"sin", [](Extended x) { return sin(x); }, mpfr_sin};
const Function kCosine{"cos", [](Extended x) { return cos(x); }, mpfr_cos};
const Function kSineSlow{"sin (high precision)", detail::sine_high_precision, mpfr_sin};
const Function kCosineSlow{"cos (high precision)", detail::cosine_high_precision, mpfr_cos};

void expect_matches_mpfr(const Function& f, const std::vector<Extended>& arguments) {
    int failures = 0;
    for (const Extended x : arguments) {
        const Extended got = f.software(x);
        const Extended want = reference(f.mpfr, x);
        if (!(got == want) && ++failures <= 10) {
            ADD_FAILURE() << f.name << "(" << describe(x) << ") gave " << describe(got) << ", MPFR "
                          << describe(want);
        }
    }
    EXPECT_EQ(failures, 0) << f.name;
}

// Uniform in [-2^16, 2^16].
std::vector<Extended> uniform_angles(int count) {
    std::mt19937_64 rng(1);
    std::vector<Extended> angles;
    for (int i = 0; i < count; ++i) {
        angles.push_back(Extended::from_parts((rng() & 1) != 0, 15, rng()));
    }
    return angles;
}

// Exponents uniform from 2^-40 (where sin x rounds to x) to 2^16.
std::vector<Extended> scattered_angles(int count) {
    std::mt19937_64 rng(2);
    std::vector<Extended> angles;
    for (int i = 0; i < count; ++i)
        angles.push_back(random_extended(rng, -40, 15, true));
    return angles;
}

// k pi/2 rounded, and a few units in the last place either side, for k up to 2^16 / (pi/2).
std::vector<Extended> near_quarter_turns(int count) {
    std::mt19937_64 rng(3);
    std::vector<Extended> angles;
    for (int k = 1; k <= 64; ++k) {
        for (int ulps = -3; ulps <= 3; ++ulps) {
            angles.push_back(offset_ulps(nearest_pi_times(k, 2), ulps));
        }
    }
    while (static_cast<int>(angles.size()) < count) {
        const auto k = static_cast<std::int64_t>(1 + rng() % 41721);
        const auto ulps = static_cast<std::int64_t>(rng() % 9) - 4;
        const Extended x = offset_ulps(nearest_pi_times(k, 2), ulps);
        angles.push_back((rng() & 1) != 0 ? -x : x);
    }
    return angles;
}

// The figures' angles: running sums of their steps stored into Real48, and the multiples,
// quotients and sums of them that their formulas take sines and cosines of.
std::vector<Extended> figure_angles() {
    const Extended steps[] = {nearest_pi_times(2, 1000),  nearest_pi_times(4, 1000),
                              nearest_pi_times(1, 1000),  nearest_pi_times(1, 60),
                              nearest_pi_times(1, 120),   nearest_pi_times(1, 250),
                              nearest_pi_times(1, 15) / 7};
    std::vector<Extended> angles;
    for (const Extended step : steps) {
        Real48 t;
        for (int i = 0; i <= 2000; ++i) {
            for (const int k : {1, 3, 4, 5, 8, 10, 12, 15, 20, 24})
                angles.push_back(k * t);
            angles.push_back(t / nearest_ratio(3, 2));
            angles.push_back(t * nearest_ratio(906, 100));
            angles.push_back(t + nearest_pi_times(1, 5));
            angles.push_back(t + nearest_pi_times(1, 8));
            t = t + step;
        }
    }
    return angles;
}

TEST(SineCosine, MatchMpfrOnUniformAngles) {
    const std::vector<Extended> angles = uniform_angles(100000);
    expect_matches_mpfr(kSine, angles);
    expect_matches_mpfr(kCosine, angles);
}

TEST(SineCosine, MatchMpfrOnScatteredMagnitudes) {
    const std::vector<Extended> angles = scattered_angles(100000);
    expect_matches_mpfr(kSine, angles);
    expect_matches_mpfr(kCosine, angles);
}

TEST(SineCosine, MatchMpfrNextToMultiplesOfHalfPi) {
    const std::vector<Extended> angles = near_quarter_turns(100000);
    expect_matches_mpfr(kSine, angles);
    expect_matches_mpfr(kCosine, angles);
}

TEST(SineCosine, MatchMpfrOnFigureAngles) {
    const std::vector<Extended> angles = figure_angles();
    expect_matches_mpfr(kSine, angles);
    expect_matches_mpfr(kCosine, angles);
}

// The figures take the cosine and then the sine of one angle, and the second starts
// from the first one's reduction. Interleaved over one angle, its negation and its
// neighbours with the same significand, every result must still be its own.
TEST(SineCosine, MatchMpfrInterleavedOverRelatedAngles) {
    std::vector<Extended> angles = scattered_angles(3000);
    const std::vector<Extended> near = near_quarter_turns(1000);
    angles.insert(angles.end(), near.begin(), near.end());
    std::vector<Extended> sequence;
    for (const Extended x : angles) {
        for (const Extended y : {x, x, -x, x * 2, x / 2, offset_ulps(x, 1), x})
            sequence.push_back(y);
    }
    int failures = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const Function& f = i % 2 == 0 ? kCosine : kSine;
        const Extended x = sequence[i];
        const Extended got = f.software(x);
        const Extended want = reference(f.mpfr, x);
        if (!(got == want) && ++failures <= 10) {
            ADD_FAILURE() << f.name << "(" << describe(x) << ") at step " << i << " gave "
                          << describe(got) << ", MPFR " << describe(want);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(SineCosine, SmallAndSpecialArguments) {
    const Extended tiny = Extended::from_parts(false, -40, std::uint64_t{0xB504F333F9DE6484});
    EXPECT_EQ(sin(Extended()), Extended());
    EXPECT_EQ(cos(Extended()), Extended(1));
    EXPECT_EQ(sin(tiny), tiny);
    EXPECT_EQ(sin(-tiny), -tiny);
    EXPECT_EQ(cos(tiny), Extended(1));
    EXPECT_EQ(cos(-tiny), Extended(1));
    // sin is odd, cos is even.
    for (const Extended x : scattered_angles(1000)) {
        EXPECT_EQ(sin(-x), -sin(x)) << describe(x);
        EXPECT_EQ(cos(-x), cos(x)) << describe(x);
    }
}

TEST(SineCosine, NeedsTheLastBitNearWholeNumbers) {
    // The last angle of Line.1: 1000 steps of 2 pi/1000, each sum stored into a Real48,
    // fall some 5e-10 short of 2 pi, and cos is then just below 1, so 400 cos t truncates
    // to 399 rather than 400.
    Real48 t;
    for (int i = 0; i < 1000; ++i)
        t = t + nearest_pi_times(2, 1000);
    EXPECT_LT(cos(t), Extended(1));
    EXPECT_EQ(trunc(400 * cos(t)), 399);
    EXPECT_EQ(trunc(400 * cos(Extended(0))), 400);
}

TEST(SineCosine, AnglesFrom2To63OnAreAnInvalidOperation) {
    const Extended big = Extended::from_parts(false, 62, ~std::uint64_t{0});
    EXPECT_EQ(sin(big), reference(mpfr_sin, big));
    EXPECT_EQ(cos(big), reference(mpfr_cos, big));
    const Extended huge = Extended::from_parts(false, 63, std::uint64_t{1} << 63);
    EXPECT_DEATH((void)sin(huge), "Runtime error 207");
    EXPECT_DEATH((void)cos(-huge), "Runtime error 207");
}

// The fast path's claimed error bound must hold, or the rounding test could accept a
// wrongly rounded value.
void expect_bound_holds(const char* name, detail::Approximation (*approximate)(Extended),
                        testing::MpfrUnary f, const std::vector<Extended>& arguments) {
    int failures = 0;
    for (const Extended x : arguments) {
        const detail::Approximation a = approximate(x);
        ASSERT_LT(a.error, detail::kMaxApproximationError) << name << " " << describe(x);
        ASSERT_EQ(a.mantissa >> 127, 1u);
        const double units = testing::error_in_units(a, f, x);
        if (units > static_cast<double>(a.error) && ++failures <= 10) {
            ADD_FAILURE() << name << "(" << describe(x) << "): error " << units << " units, bound "
                          << a.error;
        }
    }
    EXPECT_EQ(failures, 0);
}

std::vector<Extended> bound_test_angles() {
    std::vector<Extended> angles = scattered_angles(5000);
    for (const Extended x : near_quarter_turns(5000))
        angles.push_back(x);
    for (const Extended x : uniform_angles(5000))
        angles.push_back(x);
    std::mt19937_64 rng(4);
    for (int i = 0; i < 2000; ++i)
        angles.push_back(random_extended(rng, -33, 62, true));
    return angles;
}

TEST(SineCosine, FastPathErrorBoundsHold) {
    std::vector<Extended> angles = bound_test_angles();
    std::erase_if(angles, [](Extended x) { return x.exponent() < -33; });
    expect_bound_holds("sin", detail::sine_approximation, mpfr_sin, angles);
    expect_bound_holds("cos", detail::cosine_approximation, mpfr_cos, angles);
}

TEST(SineCosine, HighPrecisionPathMatchesMpfr) {
    std::vector<Extended> angles = scattered_angles(1500);
    for (const Extended x : near_quarter_turns(1500))
        angles.push_back(x);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 500; ++i)
        angles.push_back(random_extended(rng, -33, 62, true));
    std::erase_if(angles, [](Extended x) { return x.exponent() < -33; });
    expect_matches_mpfr(kSineSlow, angles);
    expect_matches_mpfr(kCosineSlow, angles);
}

TEST(SineCosine, TableIsCorrectlyRounded) {
    // Each entry within half a unit of 2^-128 of the exact value (plus the 2^-180 the
    // construction may add).
    for (std::size_t j = 0; j < detail::kSineCosineTable.size(); ++j) {
        for (const bool cosine : {false, true}) {
            if (cosine && j == 0) continue;  // cos 0 = 1 does not fit
            Mpfr angle(400);
            mpfr_set_ui(angle.get(), static_cast<unsigned long>(j), MPFR_RNDN);
            mpfr_div_ui(angle.get(), angle.get(), detail::kSineTableSteps, MPFR_RNDN);
            Mpfr exact(400);
            (cosine ? mpfr_cos : mpfr_sin)(exact.get(), angle.get(), MPFR_RNDN);
            const detail::u128 entry =
                cosine ? detail::kSineCosineTable[j].cosine : detail::kSineCosineTable[j].sine;
            // The entry is entry * 2^-128 = entry * 2^(exponent - 127) for exponent -1.
            const double units = testing::error_in_units(false, entry, -1, exact.get());
            EXPECT_LE(units, 0.5 + 1e-12) << j << " " << cosine;
            EXPECT_GE(units, -0.5 - 1e-12) << j << " " << cosine;
        }
    }
}

}  // namespace
}  // namespace qv

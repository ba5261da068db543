// nearest_ratio and nearest_pi_times against GNU MPFR for the constants the figures use,
// and the binary digits of pi and 2/pi that the library is built on.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/pi.h"
#include "platform/fpu/quadrant.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::Mpfr;

// Constant evaluation: these must be usable as constexpr initializers.
constexpr Extended kStep = nearest_pi_times(2, 1000);
constexpr Extended kTenth = nearest_ratio(1, 10);
// 1/4 is 2^-2, so only the top bit of the significand is set and the exponent is -2.
static_assert(nearest_ratio(1, 4) == Extended::from_parts(false, -2, std::uint64_t{1} << 63));
static_assert(nearest_ratio(3, 2) * 2 == Extended(3));
// Rounding to nearest is symmetric about zero, so a negative numerator must give exactly the
// negated value.
static_assert(nearest_pi_times(-1, 1) == -nearest_pi_times(1, 1));

// Carries a library result together with the fraction it stands for, so that MPFR can work out the
// same number independently. num and den must repeat the arguments used to build value.
struct Constant {
    const char* name;
    Extended value;
    long num;
    long den;
    bool times_pi;
};

const Constant kConstants[] = {
    {"0.1", kTenth, 1, 10, false},
    {"0.2", nearest_ratio(2, 10), 2, 10, false},
    {"0.8", nearest_ratio(8, 10), 8, 10, false},
    {"1.2", nearest_ratio(12, 10), 12, 10, false},
    {"9.06", nearest_ratio(906, 100), 906, 100, false},
    {"399.99", nearest_ratio(39999, 100), 39999, 100, false},
    {"-1/3", nearest_ratio(-1, 3), -1, 3, false},
    {"pi", nearest_pi_times(1, 1), 1, 1, true},
    {"2pi", nearest_pi_times(2, 1), 2, 1, true},
    {"14pi", nearest_pi_times(14, 1), 14, 1, true},
    {"pi/2", nearest_pi_times(1, 2), 1, 2, true},
    {"pi/4", nearest_pi_times(1, 4), 1, 4, true},
    {"pi/5", nearest_pi_times(1, 5), 1, 5, true},
    {"pi/8", nearest_pi_times(1, 8), 1, 8, true},
    {"pi/10", nearest_pi_times(1, 10), 1, 10, true},
    {"pi/15", nearest_pi_times(1, 15), 1, 15, true},
    {"pi/60", nearest_pi_times(1, 60), 1, 60, true},
    {"pi/120", nearest_pi_times(1, 120), 1, 120, true},
    {"pi/250", nearest_pi_times(1, 250), 1, 250, true},
    {"pi/1000", nearest_pi_times(1, 1000), 1, 1000, true},
    {"2pi/1000", kStep, 2, 1000, true},
    {"4pi/1000", nearest_pi_times(4, 1000), 4, 1000, true},
    {"-3pi/7", nearest_pi_times(-3, 7), -3, 7, true},
    {"41721pi/2", nearest_pi_times(41721, 2), 41721, 2, true},
};

TEST(Constants, AreTheNearestExtendedValues) {
    for (const Constant& c : kConstants) {
        // At 1000 bits the roundings of pi, of the product and of the quotient fall hundreds of
        // bits below the 64 that are kept, so the final mpfr_set is in effect the only rounding.
        Mpfr exact(1000);
        if (c.times_pi) {
            mpfr_const_pi(exact.get(), MPFR_RNDN);
            mpfr_mul_si(exact.get(), exact.get(), c.num, MPFR_RNDN);
        } else {
            mpfr_set_si(exact.get(), c.num, MPFR_RNDN);
        }
        mpfr_div_si(exact.get(), exact.get(), c.den, MPFR_RNDN);
        Mpfr rounded(64);
        mpfr_set(rounded.get(), exact.get(), MPFR_RNDN);
        EXPECT_EQ(c.value, rounded.to_extended()) << c.name << ": " << describe(c.value);
    }
}

TEST(Constants, DecimalFractionsLieJustAboveTheirValues) {
    // 1.6 = 1.1001100... in binary: 0.1, 0.2 and 0.8 (1.6 * 2^-4, 2^-3, 2^-1) and 1.2
    // (1.0011001...) round up in their last bit, so that 1.2 x truncates as the figures
    // expect. pi rounds up too.
    EXPECT_EQ(nearest_ratio(1, 10).significand(), std::uint64_t{0xCCCCCCCCCCCCCCCD});
    // In hexadecimal 1.6 goes on repeating C. The first digit cut off is therefore C, more than
    // half, and the sixteenth digit becomes D. For 1.2 the repeating digit is 9, also above half,
    // which turns the last 9 into A.
    EXPECT_EQ(nearest_ratio(2, 10).significand(), std::uint64_t{0xCCCCCCCCCCCCCCCD});
    EXPECT_EQ(nearest_ratio(8, 10).significand(), std::uint64_t{0xCCCCCCCCCCCCCCCD});
    EXPECT_EQ(nearest_ratio(12, 10).significand(), std::uint64_t{0x999999999999999A});
    EXPECT_EQ(nearest_pi_times(1, 1).significand(), std::uint64_t{0xC90FDAA22168C235});
}

TEST(Constants, PiDigitsMatchMpfr) {
    Mpfr pi(1000);
    // Each step up to the integer rounds toward zero, so expected is pi * 2^kPiFractionBits with
    // its fraction cut off. Rounding to nearest could raise the last bit and disagree with a
    // truncated table.
    mpfr_const_pi(pi.get(), MPFR_RNDZ);
    mpfr_mul_2si(pi.get(), pi.get(), detail::kPiFractionBits, MPFR_RNDZ);
    mpz_t expected;
    mpz_init(expected);
    mpfr_get_z(expected, pi.get(), MPFR_RNDZ);
    mpz_t actual;
    mpz_init(actual);
    // The -1 says that the least significant limb comes first; the zeros mean native byte order
    // within a limb and no unused bits.
    mpz_import(actual, detail::kPi.limb.size(), -1, sizeof(std::uint64_t), 0, 0,
               detail::kPi.limb.data());
    EXPECT_EQ(mpz_cmp(expected, actual), 0);
    // mpz_t has no destructor. The check above is an EXPECT, which carries on after a failure, so
    // these calls are still reached.
    mpz_clear(expected);
    mpz_clear(actual);

    Mpfr two_over_pi(200);
    mpfr_const_pi(two_over_pi.get(), MPFR_RNDN);
    mpfr_ui_div(two_over_pi.get(), 2, two_over_pi.get(), MPFR_RNDN);
    // 2/pi is below 1, so scaled by 2^64 it fits in 64 bits. A distance of at most 0.5 from
    // kTwoOverPi64 means that the table holds the nearest integer.
    mpfr_mul_2si(two_over_pi.get(), two_over_pi.get(), 64, MPFR_RNDN);
    Mpfr table(200);
    mpfr_set_uj(table.get(), detail::kTwoOverPi64, MPFR_RNDN);
    mpfr_sub(two_over_pi.get(), two_over_pi.get(), table.get(), MPFR_RNDN);
    mpfr_abs(two_over_pi.get(), two_over_pi.get(), MPFR_RNDN);
    EXPECT_LE(mpfr_cmp_d(two_over_pi.get(), 0.5), 0);
}

TEST(Constants, NonPositiveDenominatorIsAnInvalidOperation) {
    // A zero denominator reports 207 here, not the 200 of the division operator. A negative one is
    // refused as well, so the sign of a constant belongs in the numerator.
    EXPECT_DEATH((void)nearest_ratio(1, 0), "Runtime error 207");
    EXPECT_DEATH((void)nearest_pi_times(1, -2), "Runtime error 207");
}

}  // namespace
}  // namespace qv

// + - * / and the comparisons of Extended against GNU MPFR's correctly rounded results.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/fpu/extended.h"
#include "tests/fpu/mpfr_reference.h"

namespace qv {
namespace {

using testing::describe;
using testing::random_extended;
using testing::reference;

// Pairs one operator of Extended with the MPFR function that computes the same thing. Both MPFR
// tests loop over a table of these, so an operator added there is checked on random and on
// constant operands alike, and name appears only in failure messages.
struct BinaryOperation {
    const char* name;
    Extended (*software)(Extended, Extended);
    testing::MpfrBinary mpfr;
};

// The lambdas capture nothing, so they convert to the plain function pointers that software
// expects; an overloaded operator has no single address to store directly.
const BinaryOperation kOperations[] = {
    {"+", [](Extended a, Extended b) { return a + b; }, mpfr_add},
    {"-", [](Extended a, Extended b) { return a - b; }, mpfr_sub},
    {"*", [](Extended a, Extended b) { return a * b; }, mpfr_mul},
    {"/", [](Extended a, Extended b) { return a / b; }, mpfr_div},
};

// A second operand related to the first in the ways that exercise the rounding: shifted
// by the distances where guard bits run out, nearly equal (cancellation), with few
// significant bits (ties), or unrelated.
Extended partner(std::mt19937_64& rng, Extended a) {
    // A significand has 64 bits, so at distance 63 the second operand's top bit lines up with the
    // first one's last bit, and at 64 it is worth exactly half of that bit. The values from 126 to
    // 129 lie around twice the width, and 200 is far past any overlap.
    static constexpr int kDistances[] = {0, 1, 2, 3, 62, 63, 64, 65, 66, 126, 127, 128, 129, 200};
    const bool negative = (rng() & 1) != 0;
    // No branch may return zero, because the same pair is also divided and a zero divisor ends the
    // process. Each one therefore forces a bit of the significand or replaces a zero.
    switch (rng() % 4) {
        case 0: {
            const int distance = kDistances[rng() % std::size(kDistances)];
            return Extended::from_parts(negative, a.exponent() - distance,
                                        rng() | (std::uint64_t{1} << 63));
        }
        case 1: {
            // delta runs from -1000 to 1000. Added as unsigned it may wrap past 2^64 or clear the
            // top bit; from_parts normalizes whatever is left, and only a sum of exactly 0 needs
            // replacing.
            const std::int64_t delta = static_cast<std::int64_t>(rng() % 2001) - 1000;
            const std::uint64_t sig = a.significand() + static_cast<std::uint64_t>(delta);
            return Extended::from_parts(negative, a.exponent() - static_cast<int>(rng() % 2),
                                        sig == 0 ? 1 : sig);
        }
        case 2: {
            // With bits between 1 and 40 the shift below stays between 24 and 63, never 64, which
            // would be undefined. Setting the last bit keeps sig nonzero. The short number sits at
            // the bottom of the 64-bit field, so normalizing lowers its exponent by at least 24
            // more.
            const int bits = 1 + static_cast<int>(rng() % 40);
            const std::uint64_t sig = (rng() >> (64 - bits)) | 1;
            return Extended::from_parts(negative, a.exponent() - static_cast<int>(rng() % 70), sig);
        }
        default:
            return random_extended(rng, -80, 80, true);
    }
}

// A first operand: random, or with few significant bits, as products of small integers
// and fractions have.
Extended first_operand(std::mt19937_64& rng) {
    if (rng() % 3 == 0) {
        // Here bits may reach 64, which makes the shift 0 and keeps the whole random word. The
        // exponent passed along with it lies between -20 and 19 before normalizing.
        const int bits = 1 + static_cast<int>(rng() % 64);
        const std::uint64_t sig = (rng() >> (64 - bits)) | 1;
        return Extended::from_parts((rng() & 1) != 0, static_cast<int>(rng() % 40) - 20, sig);
    }
    return random_extended(rng, -60, 60, true);
}

TEST(ExtendedArithmetic, MatchesMpfrOnRandomOperands) {
    for (const BinaryOperation& op : kOperations) {
        // Seeding inside the loop gives each operator the same sequence of operand pairs, so a
        // failure for one of them does not depend on how many draws the others made.
        std::mt19937_64 rng(20240601);
        int failures = 0;
        // Ten mismatches end the run for this operator only. ADD_FAILURE does not return from the
        // test, so the remaining operators are still checked.
        for (int i = 0; i < 100000 && failures < 10; ++i) {
            const Extended a = first_operand(rng);
            const Extended b = partner(rng, a);
            const Extended got = op.software(a, b);
            const Extended want = reference(op.mpfr, a, b);
            if (!(got == want)) {
                ++failures;
                ADD_FAILURE() << describe(a) << " " << op.name << " " << describe(b) << " gave "
                              << describe(got) << ", MPFR " << describe(want);
            }
        }
    }
}

TEST(ExtendedArithmetic, MatchesMpfrOnFigureLikeOperands) {
    // Small integers, the program's decimal constants and multiples of pi, as the figures
    // combine them.
    const Extended constants[] = {
        nearest_ratio(1, 10),    nearest_ratio(2, 10),      nearest_ratio(8, 10),
        nearest_ratio(12, 10),   nearest_ratio(906, 100),   nearest_ratio(3, 2),
        nearest_pi_times(1, 1),  nearest_pi_times(2, 1000), nearest_pi_times(1, 60),
        nearest_pi_times(1, 15), nearest_pi_times(14, 1),   nearest_ratio(1, 3)};
    // 4 operators, 12 constants, 601 integers and 3 pairings give 86544 comparisons. Unlike the
    // random test, the first mismatch ends this one, since ASSERT_EQ returns from the test body.
    for (const BinaryOperation& op : kOperations) {
        for (const Extended c : constants) {
            for (int n = -300; n <= 300; ++n) {
                // Zero is swapped for 7 because a is also used as the divisor in the pair {c, a},
                // where it would fault.
                const Extended a = n == 0 ? Extended(7) : Extended(n);
                // The third pair starts from a product that is already rounded, so dividing it by
                // c, for example, works on an inexact a * c as a chain of operations would.
                for (const auto& [x, y] : {std::pair{a, c}, std::pair{c, a}, std::pair{a * c, c}}) {
                    const Extended got = op.software(x, y);
                    const Extended want = reference(op.mpfr, x, y);
                    ASSERT_EQ(got, want) << describe(x) << " " << op.name << " " << describe(y);
                }
            }
        }
    }
}

TEST(ExtendedArithmetic, RoundsTiesToEven) {
    const Extended one = 1;
    // Near 1 the last of the 64 significand bits is worth 2^-63, which is ulp, so 2^-64 lies
    // exactly halfway between two neighbours. one has an even last bit, one_up an odd one and
    // one_up2 an even one again.
    const Extended half_ulp = Extended::from_parts(false, -64, std::uint64_t{1} << 63);
    const Extended ulp = Extended::from_parts(false, -63, std::uint64_t{1} << 63);
    const Extended one_up = Extended::from_parts(false, 0, (std::uint64_t{1} << 63) + 1);
    const Extended one_up2 = Extended::from_parts(false, 0, (std::uint64_t{1} << 63) + 2);
    struct Case {
        Extended got;
        Extended want;
    };
    // Grouping decides the third and fourth cases. Added one at a time, each half_ulp is a tie
    // that falls back to one; added together first, they make a full ulp and reach one_up. In the
    // last case both steps are exact, because values just below 1 are spaced 2^-64 apart.
    const Case cases[] = {
        {one + half_ulp, one},         // tie, down to even
        {one_up + half_ulp, one_up2},  // tie, up to even
        {one + half_ulp + half_ulp, one},
        {one + (half_ulp + half_ulp), one_up},
        // 0xFFFF...FF + 1/2 ulp: a tie that carries into the next binade.
        {Extended::from_parts(false, 0, ~std::uint64_t{0}) + half_ulp, Extended(2)},
        // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits: the last bit is a tie.
        {Extended(std::uint64_t{1} << 32 | 1) * Extended(std::uint64_t{1} << 32 | 1),
         Extended::from_parts(false, 64, (std::uint64_t{1} << 63) | (std::uint64_t{1} << 32))},
        {one - ulp + ulp, one},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << describe(c.got);
}

TEST(ExtendedArithmetic, ExactCancellationGivesPositiveZero) {
    const Extended x = nearest_pi_times(1, 3);
    EXPECT_EQ(x - x, Extended());
    EXPECT_EQ(-x + x, Extended());
    // The sign is read on its own, so the check does not depend on how == treats a negative zero.
    EXPECT_FALSE((x - x).negative());
    // IEEE multiplication would give -0 for a negative number times 0; Extended has only the
    // positive zero.
    EXPECT_FALSE((-x * 0).negative());
}

TEST(ExtendedArithmetic, ZeroOperands) {
    const Extended x = nearest_ratio(-7, 3);
    EXPECT_EQ(x + 0, x);
    EXPECT_EQ(0 + x, x);
    // A zero on the left must still flip the sign of x, so returning the other operand unchanged
    // is right for + but not for -.
    EXPECT_EQ(0 - x, -x);
    EXPECT_EQ(x * 0, Extended());
    // A zero dividend is an ordinary exact result; only a zero divisor faults.
    EXPECT_EQ(Extended() / x, Extended());
}

TEST(ExtendedArithmetic, UnderflowFlushesToZeroAndOverflowFaults) {
    // The smallest exponent in use is -16382. Half of this value would be a subnormal number in
    // the x87 format, but here it becomes 0.
    const Extended tiny = Extended::from_parts(false, -16382, std::uint64_t{1} << 63);
    EXPECT_EQ(tiny / 2, Extended());
    EXPECT_EQ(tiny * tiny, Extended());
    // The largest finite value: top exponent and all 64 bits set. Adding 0 must return it
    // unchanged, which shows that the overflow check does not trip on the limit itself.
    const Extended huge = Extended::from_parts(false, 16383, ~std::uint64_t{0});
    EXPECT_EQ(huge + 0, huge);
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the
    // fault does not end the test program.
    EXPECT_DEATH((void)(huge * 2), "Runtime error 205: floating point overflow");
    EXPECT_DEATH((void)(huge + huge), "Runtime error 205");
}

TEST(ExtendedArithmetic, DivisionByZeroFaults) {
    EXPECT_DEATH((void)(Extended(1) / Extended(0)), "Runtime error 200: division by zero");
    // 0 / 0 reports the same code as any other zero divisor, not the 207 that trunc gives for an
    // invalid operation.
    EXPECT_DEATH((void)(Extended(0) / Extended(0)), "Runtime error 200");
}

TEST(ExtendedConversion, IntegersEnterExactly) {
    struct Case {
        Extended x;
        bool negative;
        std::int32_t exponent;
        std::uint64_t significand;
    };
    // The value is significand * 2^(exponent - 63) with the top bit set. 400 has its highest bit
    // at position 8, so it moves up by 55 and the exponent is 8. INT64_MIN has the magnitude 2^63,
    // which no int64_t holds, and UINT64_MAX must not pass through a signed type.
    const Case cases[] = {
        {Extended(1), false, 0, std::uint64_t{1} << 63},
        {Extended(-1), true, 0, std::uint64_t{1} << 63},
        {Extended(400), false, 8, std::uint64_t{400} << 55},
        {Extended(std::int16_t{-32768}), true, 15, std::uint64_t{1} << 63},
        {Extended(INT64_MIN), true, 63, std::uint64_t{1} << 63},
        {Extended(UINT64_MAX), false, 63, UINT64_MAX},
        {Extended(std::uint16_t{64465}), false, 15, std::uint64_t{64465} << 48},
    };
    for (const Case& c : cases) {
        // Sign, exponent and significand are compared one by one, so the test pins the normalized
        // form itself and not just equality between two Extended values.
        EXPECT_EQ(c.x.negative(), c.negative);
        EXPECT_EQ(c.x.exponent(), c.exponent);
        EXPECT_EQ(c.x.significand(), c.significand);
    }
    EXPECT_EQ(Extended(0), Extended());
    EXPECT_EQ(Extended::from_parts(true, 5, 0), Extended());  // zero is +0
    // from_parts normalizes: 1 * 2^(3 - 63) is 2^63 * 2^(-60 - 63).
    EXPECT_EQ(Extended::from_parts(false, 3, 1),
              Extended::from_parts(false, -60, std::uint64_t{1} << 63));
}

TEST(ExtendedComparison, OrdersBySignExponentAndSignificand) {
    // Strictly increasing.
    const Extended values[] = {
        Extended(-1000),
        Extended(-3),
        nearest_ratio(-1, 2),
        -Extended::from_parts(false, -70, std::uint64_t{1} << 63),
        Extended(0),
        Extended::from_parts(false, -70, std::uint64_t{1} << 63),
        Extended::from_parts(false, -1, ~std::uint64_t{0}),
        Extended(1),
        Extended::from_parts(false, 0, (std::uint64_t{1} << 63) + 1),
        Extended(1000),
    };
    // The index order stands for the numeric order, so a new entry has to go in its sorted place.
    // Every pair is tried both ways round and against itself, which covers mixed signs and the
    // reversed order of magnitudes among negative numbers.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        for (std::size_t j = 0; j < std::size(values); ++j) {
            EXPECT_EQ(values[i] < values[j], i < j) << i << " " << j;
            EXPECT_EQ(values[i] == values[j], i == j) << i << " " << j;
            EXPECT_EQ(values[i] >= values[j], i >= j) << i << " " << j;
        }
    }
}

TEST(ExtendedTrunc, TruncatesTowardZero) {
    struct Case {
        Extended x;
        std::int32_t want;
    };
    // -7.9 gives -7 where rounding down would give -8. The limits are uneven: a magnitude of 2^31
    // is accepted only with a minus sign, and INT32_MAX + 1/2 still fits because the fraction is
    // dropped before the range matters.
    const Case cases[] = {
        {nearest_ratio(79, 10), 7},
        {nearest_ratio(-79, 10), -7},
        {nearest_ratio(-1, 2), 0},
        {nearest_ratio(39999, 100), 399},
        {Extended(0), 0},
        {Extended(-310), -310},
        {Extended::from_parts(false, -1, ~std::uint64_t{0}), 0},  // just below 1
        {Extended::from_parts(true, 0, ~std::uint64_t{0}), -1},   // just above -2
        {Extended(INT32_MAX), INT32_MAX},
        {Extended(INT32_MIN), INT32_MIN},
        {Extended(INT32_MAX) + nearest_ratio(1, 2), INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trunc(c.x), c.want) << describe(c.x);
}

TEST(ExtendedTrunc, OutOfRangeIsAnInvalidOperation) {
    // The sum is formed in Extended, where 2^31 is exact, so no int overflows before trunc sees
    // the value.
    EXPECT_DEATH((void)trunc(Extended(INT32_MAX) + 1), "Runtime error 207");
    EXPECT_DEATH((void)trunc(Extended(INT32_MIN) - 1), "Runtime error 207");
}

TEST(ExtendedAbs, ClearsTheSign) {
    EXPECT_EQ(abs(Extended(-5)), Extended(5));
    EXPECT_EQ(abs(Extended(5)), Extended(5));
    EXPECT_EQ(abs(Extended()), Extended());
}

}  // namespace
}  // namespace qv

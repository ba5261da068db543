// The slow path of sine, cosine and arc tangent, for the rare arguments whose fast
// approximation lies too close to a rounding boundary: the same functions in 512-bit
// fixed point, plain Taylor series after a reduction with pi to 576 fraction bits. The
// arc tangent solves tan y = a by Newton steps from the fast approximation; each step
// multiplies the error by about 2^-124. The error left, under 2^-480, settles every
// rounding the program can meet; a value still undecided would stop the program.
#include <cstdint>
#include <optional>

#include "platform/fpu/approximation.h"
#include "platform/fpu/extended.h"
#include "platform/fpu/fatal.h"
#include "platform/fpu/int128.h"
#include "platform/fpu/kernels.h"
#include "platform/fpu/multiword.h"
#include "platform/fpu/pi.h"
#include "platform/fpu/quadrant.h"

namespace qv::detail {

namespace {

// Limb 8 is the integer part (two's complement where signed), limbs 0..7 the fraction.
using Wide = Multiword<9>;
constexpr int kWideFractionBits = 512;
constexpr int kErrorBits = 480;  // every result below is accurate to 2^-480

constexpr Wide wide_integer(std::uint64_t value) {
    Wide w;
    w.limb[8] = value;
    return w;
}

constexpr Wide kPiOver4 = resized<9>(shift_right(kPi, kPiFractionBits - 510));
constexpr Wide kPiOver2 = resized<9>(shift_right(kPi, kPiFractionBits - 511));

// Product of two non-negative values, rounded down.
Wide multiply_wide(const Wide& a, const Wide& b) {
    return resized<9>(shift_right(multiply(a, b), kWideFractionBits));
}

// |value| = bits * 2^shift in units of 2^-512: a 128-bit number placed into a Wide.
Wide place(u128 bits, int shift) {
    Wide w;
    w.limb[0] = low64(bits);
    w.limb[1] = high64(bits);
    return shift >= 0 ? shift_left(w, shift) : shift_right(w, -shift);
}

// x = significand * 2^(exponent - 63), for -33 <= exponent <= 62.
Wide from_extended(Extended x) {
    return place(x.significand(), x.exponent() + 449);
}

// sin r or cos r for 0 <= r <= pi/4, from the Taylor series.
Wide sine_or_cosine(const Wide& r, bool cosine) {
    const Wide r2 = multiply_wide(r, r);
    Wide term = cosine ? wide_integer(1) : r;
    Wide plus = term;
    Wide minus;
    for (std::uint64_t n = 1; !term.is_zero(); ++n) {
        term = multiply_wide(term, r2);
        const std::uint64_t k = cosine ? 2 * n - 1 : 2 * n;
        div_small(term, k * (k + 1));
        if (n % 2 == 1) {
            minus = minus + term;
        } else {
            plus = plus + term;
        }
    }
    return plus - minus;
}

Extended round_or_stop(bool negative, const Wide& value) {
    const int length = bit_length(value);
    if (length != 0) {
        const Window w = window128(value, length - 1);
        const std::int32_t exponent = length - 1 - kWideFractionBits;
        const Approximation a{negative, exponent, w.bits,
                              absolute_error_units(kErrorBits, exponent) + 1};
        if (const auto rounded = round_if_certain(a)) return *rounded;
    }
    fpu_fault(FpuFault::kInvalidOperation);  // unreachable for any 64-bit argument
}

// |x| = k pi/2 + r with |r| <= pi/4.
struct WideReduction {
    std::uint64_t quarter_turns;
    bool negative;
    Wide magnitude;
};

WideReduction reduce_wide(Extended x) {
    const Wide angle = from_extended(abs(x));
    std::uint64_t k = x.exponent() < -1 ? 0 : nearest_quadrant_count(x.significand(), x.exponent());
    // pi/2 to 575 fraction bits; k times it is accurate to k * 2^-575, then cut to 2^-512.
    const Multiword<11> pi_over_2 = shift_right(resized<11>(kPi), 1);
    for (;;) {
        Multiword<11> multiple = pi_over_2;
        mul_small(multiple, k);
        const Wide remainder = angle - resized<9>(shift_right(multiple, 64));
        const bool negative = remainder.top_bit();
        const Wide magnitude = negative ? negate(remainder) : remainder;
        if (!less(kPiOver4, magnitude)) return {k, negative, magnitude};
        k = negative ? k - 1 : k + 1;
    }
}

Extended sine_or_cosine_high_precision(Extended x, bool cosine) {
    const WideReduction r = reduce_wide(x);
    const unsigned quadrant = (r.quarter_turns + (cosine ? 1 : 0)) & 3;
    // sin(k pi/2 + r) = sin r, cos r, -sin r, -cos r; cos x = sin(x + pi/2).
    const bool sine_of_remainder = (quadrant & 1) == 0;
    bool negative = (quadrant & 2) != 0;
    if (sine_of_remainder) negative = negative != r.negative;
    if (!cosine) negative = negative != x.negative();
    return round_or_stop(negative, sine_or_cosine(r.magnitude, !sine_of_remainder));
}

// floor(a * 2^127 / b) for a and b with bit 127 set.
u128 divide_fractions(u128 a, u128 b) {
    u128 quotient = 0;
    u128 rest = a;
    for (int bit = 127; bit >= 0; --bit) {
        const bool carry = bit != 127 && (rest >> 127) != 0;
        if (bit != 127) rest <<= 1;
        if (carry || rest >= b) {
            rest -= b;
            quotient |= u128{1} << bit;
        }
    }
    return quotient;
}

// a / b for a signed, b > 0, to a relative 2^-126.
Wide divide_wide(const Wide& a, const Wide& b) {
    const bool negative = a.top_bit();
    const Wide magnitude = negative ? negate(a) : a;
    const int a_length = bit_length(magnitude);
    if (a_length == 0) return Wide{};
    const int b_length = bit_length(b);
    const u128 q =
        divide_fractions(window128(magnitude, a_length - 1).bits, window128(b, b_length - 1).bits);
    const Wide quotient = place(q, kWideFractionBits - 127 + a_length - b_length);
    return negative ? negate(quotient) : quotient;
}

// atan a for 0 <= a <= 1, from y with |y - atan a| < 2^-60: the Newton step for
// sin y - a cos y = 0 is y - tan(y - atan a), which leaves an error of order e^3/3;
// with the division's 2^-126 each step gains 120 bits or more.
Wide arctangent_wide(const Wide& a, Wide y) {
    for (int step = 0; step < 4; ++step) {
        const Wide s = sine_or_cosine(y, false);
        const Wide c = sine_or_cosine(y, true);
        const Wide f = s - multiply_wide(a, c);
        const Wide slope = c + multiply_wide(a, s);
        y = y - divide_wide(f, slope);
        if (y.top_bit()) y = Wide{};  // atan a >= 0
    }
    return y;
}

}  // namespace

Extended sine_high_precision(Extended x) {
    return sine_or_cosine_high_precision(x, false);
}

Extended cosine_high_precision(Extended x) {
    return sine_or_cosine_high_precision(x, true);
}

Extended arctangent_high_precision(Extended x) {
    const std::uint64_t m = x.significand();
    const std::int32_t e = x.exponent();
    const bool above_one = e > 0 || (e == 0 && m != std::uint64_t{1} << 63);
    // a = |x| or 1/|x|, with its fast approximation as the start.
    Wide a;
    Approximation start;
    if (!above_one) {
        a = from_extended(abs(x));
        start = arctangent_kernel(static_cast<u128>(m) << 64, e);
    } else {
        if (575 - e >= 0) {
            a = place(1, 575 - e);
            div_small(a, m);
        }
        const int length = bit_length(a);
        if (length == 0) {
            start = Approximation{false, -kWideFractionBits, u128{1} << 127, 0};
        } else {
            const Window w = window128(a, length - 1);
            start = arctangent_kernel(w.bits, length - 1 - kWideFractionBits);
        }
    }
    const Wide y = arctangent_wide(a, place(start.mantissa, start.exponent - 127 + 512));
    return round_or_stop(x.negative(), above_one ? kPiOver2 - y : y);
}

}  // namespace qv::detail

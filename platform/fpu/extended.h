// Extended: the 80-bit extended-precision number (64-bit significand) in software, so
// that every figure comes out bit for bit the same on every machine and compiler.
// Every operation rounds once, to nearest with ties to even.
//
// The exponent range is that of the 80-bit format without its subnormals: a result
// beyond the largest finite value is an overflow fault, one below the smallest normal
// value becomes zero. Zero is always +0.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

#include "platform/fpu/fatal.h"
#include "platform/fpu/int128.h"
#include "platform/fpu/multiword.h"
#include "platform/fpu/operation_counts.h"
#include "platform/fpu/pi.h"

namespace qv {

namespace detail {
struct ExtendedAccess;
}

class Extended {
  public:
    constexpr Extended() = default;  // +0

    // Integers enter exactly. There is deliberately no conversion from double or float,
    // so a decimal literal cannot slip into a formula.
    template <std::integral I>
    requires(!std::same_as<I, bool>) constexpr Extended(
        I value)  // NOLINT(google-explicit-constructor): formulas mix ints
    {
        static_assert(sizeof(I) <= sizeof(std::uint64_t));
        detail::count(&OperationCounts::integer_load);
        if (value == 0) return;
        std::uint64_t magnitude = static_cast<std::uint64_t>(value);
        bool negative = false;
        if constexpr (std::signed_integral<I>) {
            negative = value < 0;
            if (negative) magnitude = 0 - magnitude;
        }
        const int shift = std::countl_zero(magnitude);
        sign_exponent_ = pack_sign_exponent(negative, 63 - shift);
        significand_ = magnitude << shift;
    }
    Extended(float) = delete;
    Extended(double) = delete;
    Extended(long double) = delete;

    // sign * significand * 2^(exponent - 63); significand has its top bit set unless zero.
    // A significand without its top bit set is normalized (exactly); zero gives +0.
    static constexpr Extended from_parts(bool negative, std::int32_t exponent,
                                         std::uint64_t significand) {
        if (significand == 0) return Extended();
        const int shift = std::countl_zero(significand);
        return Extended(negative, exponent - shift, significand << shift);
    }

    constexpr bool negative() const { return (sign_exponent_ >> 32) != 0; }
    constexpr std::int32_t exponent() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(sign_exponent_));
    }
    constexpr std::uint64_t significand() const { return significand_; }
    constexpr bool is_zero() const { return significand_ == 0; }

    friend constexpr Extended operator-(Extended x) {
        if (!x.is_zero()) x.sign_exponent_ ^= std::uint64_t{1} << 32;
        return x;
    }
    friend constexpr bool operator==(Extended, Extended) = default;

  private:
    friend struct detail::ExtendedAccess;

    constexpr Extended(bool negative, std::int32_t exponent, std::uint64_t significand)
        : sign_exponent_(pack_sign_exponent(negative, exponent)), significand_(significand) {}

    // Sign and exponent share one word, so that returning an Extended in registers
    // needs no assembling of narrow fields through memory.
    static constexpr std::uint64_t pack_sign_exponent(bool negative, std::int32_t exponent) {
        return (std::uint64_t{negative} << 32) | static_cast<std::uint32_t>(exponent);
    }

    std::uint64_t sign_exponent_ = 0;  // bit 32: sign; bits 0..31: the unbiased exponent
    std::uint64_t significand_ = 0;    // value = significand * 2^(exponent - 63)
};

namespace detail {

// The exponent range of the 80-bit format's normal numbers.
inline constexpr std::int32_t kMaxExponent = 16383;
inline constexpr std::int32_t kMinExponent = -16382;

struct ExtendedAccess {
    // A normalized, nonzero value within range.
    static constexpr Extended make(bool negative, std::int32_t exponent,
                                   std::uint64_t significand) {
        return Extended(negative, exponent, significand);
    }
};

// The final step of every operation: a normalized significand and an exponent that may
// lie outside the format's range.
constexpr Extended pack(bool negative, std::int64_t exponent, std::uint64_t significand) {
    if (exponent > kMaxExponent) fpu_fault(FpuFault::kOverflow);
    if (exponent < kMinExponent) return Extended();  // underflow is masked
    return ExtendedAccess::make(negative, static_cast<std::int32_t>(exponent), significand);
}

// Rounds mantissa * 2^(exponent - 127) to 64 bits, to nearest with ties to even. The
// mantissa has bit 127 set; `inexact` says that nonzero bits were dropped below it.
constexpr Extended round_to_extended(bool negative, std::int64_t exponent, u128 mantissa,
                                     bool inexact = false) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    const std::uint64_t rest = low64(mantissa);
    std::uint64_t significand = high64(mantissa);
    // Bitwise, not short-circuit: the rounding direction is data, not control flow.
    const bool up = (rest > kHalf) | ((rest == kHalf) & (inexact | ((significand & 1) != 0)));
    significand += up ? 1 : 0;
    if (significand == 0) {  // rounded up out of the binade
        significand = kHalf;
        ++exponent;
    }
    return pack(negative, exponent, significand);
}

// Rounds the integer `value` * 2^-fraction_bits.
template <std::size_t N>
constexpr Extended round_multiword(bool negative, const Multiword<N>& value, int fraction_bits) {
    const int length = bit_length(value);
    if (length == 0) return Extended();
    const Window top = window128(value, length - 1);
    return round_to_extended(negative, length - 1 - fraction_bits, top.bits, top.inexact);
}

}  // namespace detail

// Correctly rounded arithmetic. Free functions, so that Real48 and integers convert on
// either side of an operator.
constexpr Extended operator+(Extended a, Extended b) {
    using detail::u128;
    detail::count(&OperationCounts::add);
    if (a.is_zero()) return b;
    if (b.is_zero()) return a;
    // Order the operands by magnitude with masks rather than branches: for data like
    // random signs, a mispredicted branch costs more than the whole sum.
    const auto key = [](Extended x) {
        return (static_cast<u128>(static_cast<std::uint32_t>(x.exponent()) ^ 0x80000000u) << 64) |
               x.significand();
    };
    const std::uint64_t swap = 0 - static_cast<std::uint64_t>(key(a) < key(b));
    const auto pick = [swap](std::uint64_t if_a, std::uint64_t if_b) {
        return (if_a & ~swap) | (if_b & swap);
    };
    const std::uint64_t big_significand = pick(a.significand(), b.significand());
    const std::uint64_t small_significand = pick(b.significand(), a.significand());
    const auto big_exponent = static_cast<std::int32_t>(
        pick(static_cast<std::uint32_t>(a.exponent()), static_cast<std::uint32_t>(b.exponent())));
    const bool big_negative = pick(a.negative(), b.negative()) != 0;
    const std::int64_t distance = std::int64_t{a.exponent()} - b.exponent();
    const std::int64_t magnitude = distance < 0 ? -distance : distance;  // of the exponents

    // Both significands sit at bit 126 of a 128-bit sum, leaving a carry bit above and 63
    // guard bits below. The smaller is shifted into place; any bits shifted out are jammed
    // into its lowest bit, which rounds the same as the exact sum because every rounding
    // boundary lies on a multiple of 2^61 here. The shifts are 64-bit: a variable 128-bit
    // shift costs several times more.
    const int near_shift = static_cast<int>(magnitude < 63 ? magnitude : 63);
    const int far_shift =
        static_cast<int>(magnitude < 64 ? 1 : (magnitude < 126 ? magnitude - 63 : 63));
    const std::uint64_t near_high = (small_significand >> near_shift) >> 1;
    const std::uint64_t near_low = small_significand << (63 - near_shift);
    const std::uint64_t far_low = magnitude < 127 ? small_significand >> far_shift : 0;
    const bool far_inexact = magnitude >= 127 || (small_significand << (64 - far_shift)) != 0;
    const bool is_near = magnitude < 64;
    const u128 small_bits = is_near ? detail::make_u128(near_high, near_low)
                                    : static_cast<u128>(far_low | (far_inexact ? 1 : 0));
    const u128 big_bits = detail::make_u128(big_significand >> 1, big_significand << 63);

    // Subtract by adding the two's complement when the signs differ.
    const u128 flip = 0 - static_cast<u128>(a.negative() != b.negative());
    const u128 sum = big_bits + ((small_bits ^ flip) - flip);
    const std::uint64_t high = detail::high64(sum);
    if (high == 0) {  // cancellation of more than 63 bits
        if (sum == 0) return Extended();
        const int normalize = detail::countl_zero128(sum);
        return detail::round_to_extended(big_negative, std::int64_t{big_exponent} + 1 - normalize,
                                         detail::shift_left128(sum, normalize));
    }
    const int normalize = std::countl_zero(high);
    const std::uint64_t low = detail::low64(sum);
    const u128 mantissa =
        detail::make_u128((high << normalize) | ((low >> 1) >> (63 - normalize)), low << normalize);
    return detail::round_to_extended(big_negative, std::int64_t{big_exponent} + 1 - normalize,
                                     mantissa);
}

constexpr Extended operator-(Extended a, Extended b) {
    return a + -b;
}

constexpr Extended operator*(Extended a, Extended b) {
    using detail::u128;
    detail::count(&OperationCounts::multiply);
    if (a.is_zero() || b.is_zero()) return Extended();
    u128 product = detail::mul_64x64(a.significand(), b.significand());
    std::int64_t exponent = std::int64_t{a.exponent()} + b.exponent();
    if ((product >> 127) != 0) {
        ++exponent;
    } else {
        product <<= 1;
    }
    return detail::round_to_extended(a.negative() != b.negative(), exponent, product);
}

constexpr Extended operator/(Extended a, Extended b) {
    using detail::u128;
    detail::count(&OperationCounts::divide);
    if (b.is_zero()) detail::fpu_fault(detail::FpuFault::kDivisionByZero);
    if (a.is_zero()) return Extended();
    const std::uint64_t divisor = b.significand();
    std::uint64_t high = a.significand();
    std::uint64_t low = 0;
    std::int64_t exponent = std::int64_t{a.exponent()} - b.exponent();
    // Scale the dividend so that the quotient has exactly 64 bits.
    if (high >= divisor) {
        low = high << 63;
        high >>= 1;
    } else {
        --exponent;
    }
    auto [quotient, remainder] = detail::divide_128_by_64(high, low, divisor);
    // A quotient of 64-bit significands is never exactly halfway between two values.
    const u128 twice_remainder = static_cast<u128>(remainder) << 1;
    const bool up = twice_remainder > divisor || (twice_remainder == divisor && (quotient & 1));
    if (up && ++quotient == 0) {
        quotient = std::uint64_t{1} << 63;
        ++exponent;
    }
    return detail::pack(a.negative() != b.negative(), exponent, quotient);
}

constexpr std::partial_ordering operator<=>(Extended a, Extended b) {
    detail::count(&OperationCounts::compare);
    const auto magnitude = [](Extended x, Extended y) {
        if (x.is_zero() || y.is_zero()) return !x.is_zero() <=> !y.is_zero();
        if (x.exponent() != y.exponent()) return x.exponent() <=> y.exponent();
        return x.significand() <=> y.significand();
    };
    if (a.negative() != b.negative()) {
        return a.negative() ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    const std::strong_ordering order = a.negative() ? magnitude(b, a) : magnitude(a, b);
    return order;
}

constexpr Extended abs(Extended x) {
    return x.negative() ? -x : x;
}

Extended sqrt(Extended x);
Extended sin(Extended x);
Extended cos(Extended x);
Extended atan(Extended x);

// Truncation toward zero to a 32-bit signed integer; out of range is an invalid operation.
constexpr std::int32_t trunc(Extended x) {
    detail::count(&OperationCounts::truncate);
    if (x.is_zero() || x.exponent() < 0) return 0;
    if (x.exponent() >= 31) {
        const bool is_int32_min =
            x.negative() && x.exponent() == 31 && x.significand() == (std::uint64_t{1} << 63);
        if (!is_int32_min) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
        return INT32_MIN;
    }
    const auto magnitude = static_cast<std::int32_t>(x.significand() >> (63 - x.exponent()));
    return x.negative() ? -magnitude : magnitude;
}

// The nearest Extended to num/den (den > 0), for named constants.
constexpr Extended nearest_ratio(std::int64_t num, std::int64_t den) {
    if (den <= 0) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    return Extended(num) / Extended(den);
}

// The nearest Extended to pi * num/den (den > 0). pi is known to 576 fraction bits, so
// the exact value lies between two bounds; both round alike for every constant the
// program uses, and a pair that did not would stop the compilation.
constexpr Extended nearest_pi_times(std::int64_t num, std::int64_t den) {
    if (den <= 0) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    if (num == 0) return Extended();
    const std::uint64_t n =
        num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
    const auto d = static_cast<std::uint64_t>(den);
    auto below = detail::resized<11>(detail::kPi);
    mul_small(below, n);
    // pi * 2^576 * n lies in [below, below + n); divided by d, in [below, above].
    detail::Multiword<11> above = below + detail::Multiword<11>{{n}};
    div_small(below, d);
    div_small(above, d);
    above = above + detail::Multiword<11>{{1}};
    const Extended low = detail::round_multiword(num < 0, below, detail::kPiFractionBits);
    const Extended high = detail::round_multiword(num < 0, above, detail::kPiFractionBits);
    if (!(low == high)) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    return low;
}

}  // namespace qv

// 128-bit integer helpers for the software floating-point unit: the types, counting
// leading zeros, variable shifts, the 64 x 64-bit products that every multiplication is
// built on, and the 128-by-64-bit division that every quotient is built on.
//
// Where the CPU has no 64 x 64 -> 128-bit multiply (wasm32), the compiler turns every
// 128-bit product, quotient and variable shift into a call of a library function that
// passes its result through memory (the product a full 128 x 128-bit one). There the
// helpers work on 64-bit halves and 32-bit digits instead, inline; each *_in_halves
// function is that portable form, which the tests check against the native one. The
// integer results are the same on every target.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace qv::detail {

__extension__ typedef unsigned __int128 u128;  // NOLINT: the GNU type has no std name
__extension__ typedef __int128 i128;           // NOLINT

constexpr std::uint64_t high64(u128 x) {
    return static_cast<std::uint64_t>(x >> 64);
}
constexpr std::uint64_t low64(u128 x) {
    return static_cast<std::uint64_t>(x);
}
constexpr u128 make_u128(std::uint64_t high, std::uint64_t low) {
    return (static_cast<u128>(high) << 64) | low;
}

// Whether the compiler's 128-bit product is a native instruction (or two) on this target.
// QUOVENDRAL_PORTABLE_WIDE_MULTIPLY selects the other form anywhere, so that the tests
// can check it natively.
#if (defined(__x86_64__) || defined(__aarch64__)) && !defined(QUOVENDRAL_PORTABLE_WIDE_MULTIPLY)
inline constexpr bool kNativeWideMultiply = true;
#else
inline constexpr bool kNativeWideMultiply = false;
#endif

// The full 128-bit product a * b from four 32 x 32 -> 64-bit products.
constexpr u128 mul_64x64_in_halves(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
    const std::uint64_t a_low = a & kLow32;
    const std::uint64_t a_high = a >> 32;
    const std::uint64_t b_low = b & kLow32;
    const std::uint64_t b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    // Each sum stays below 2^64: (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1.
    const std::uint64_t cross = a_high * b_low + (low_low >> 32);
    const std::uint64_t middle = a_low * b_high + (cross & kLow32);
    const std::uint64_t low = (middle << 32) | (low_low & kLow32);
    const std::uint64_t high = a_high * b_high + (cross >> 32) + (middle >> 32);
    return make_u128(high, low);
}

// The full 128-bit product a * b.
constexpr u128 mul_64x64(std::uint64_t a, std::uint64_t b) {
    if constexpr (kNativeWideMultiply) {
        return static_cast<u128>(a) * b;
    } else {
        return mul_64x64_in_halves(a, b);
    }
}

// The high 64 bits of a * b.
constexpr std::uint64_t mul_high64(std::uint64_t a, std::uint64_t b) {
    return high64(mul_64x64(a, b));
}

// The high 64 bits of the signed 128-bit product a * b, rounded toward minus infinity.
constexpr std::int64_t mul_high64_signed(std::int64_t a, std::int64_t b) {
    // a = ua - 2^64 [a < 0] and likewise b, so the signed product's high half is the
    // unsigned one's less b for a negative a and less a for a negative b (mod 2^64).
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    const std::uint64_t high = mul_high64(ua, ub) - (a < 0 ? ub : 0) - (b < 0 ? ua : 0);
    return static_cast<std::int64_t>(high);
}

// The full product a * b of a 64-bit and a 32-bit factor: two 32 x 32-bit products in
// halves.
constexpr u128 mul_64x32(std::uint64_t a, std::uint32_t b) {
    if constexpr (kNativeWideMultiply) {
        return static_cast<u128>(a) * b;
    } else {
        const std::uint64_t low = (a & 0xFFFFFFFF) * b;
        const std::uint64_t high = (a >> 32) * b;
        const std::uint64_t sum = (high << 32) + low;
        return make_u128((high >> 32) + (sum < low ? 1 : 0), sum);
    }
}

// The low 128 bits of a * b.
constexpr u128 mul_low128(u128 a, std::uint64_t b) {
    return mul_64x64(low64(a), b) + (static_cast<u128>(high64(a) * b) << 64);
}

// x >> bits and x << bits for 0 <= bits < 128 from the two 64-bit halves. Where the
// 128-bit product is not native, neither is a variable 128-bit shift: the compiler calls
// a library function through memory.
constexpr u128 shift_right128_in_halves(u128 x, int bits) {
    const std::uint64_t high = high64(x);
    if (bits >= 64) return high >> (bits - 64);
    // (high << 1) << (63 - bits) is high << (64 - bits), also for bits = 0.
    return make_u128(high >> bits, (low64(x) >> bits) | ((high << 1) << (63 - bits)));
}

constexpr u128 shift_left128_in_halves(u128 x, int bits) {
    const std::uint64_t low = low64(x);
    if (bits >= 64) return make_u128(low << (bits - 64), 0);
    return make_u128((high64(x) << bits) | ((low >> 1) >> (63 - bits)), low << bits);
}

constexpr u128 shift_right128(u128 x, int bits) {
    if constexpr (kNativeWideMultiply) {
        return x >> bits;
    } else {
        return shift_right128_in_halves(x, bits);
    }
}

constexpr u128 shift_left128(u128 x, int bits) {
    if constexpr (kNativeWideMultiply) {
        return x << bits;
    } else {
        return shift_left128_in_halves(x, bits);
    }
}

// Leading zero bits of a 128-bit value; 128 for zero.
constexpr int countl_zero128(u128 x) {
    const std::uint64_t high = high64(x);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low64(x));
}

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// (high:low) / divisor for high < divisor, in two 32-bit quotient digits, each from a
// 64-bit division corrected by at most two (long division with a normalized divisor, as
// in Knuth's algorithm D).
constexpr QuotientRemainder divide_128_by_64_in_digits(std::uint64_t high, std::uint64_t low,
                                                       std::uint64_t divisor) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    constexpr std::uint64_t kLow32 = kBase - 1;
    const int shift = std::countl_zero(divisor);
    const std::uint64_t d = divisor << shift;
    const std::uint64_t d_high = d >> 32;
    const std::uint64_t d_low = d & kLow32;
    // The dividend shifted as the divisor; high < divisor, so nothing leaves the top.
    const std::uint64_t top = (high << shift) | ((low >> 1) >> (63 - shift));
    const std::uint64_t rest = low << shift;
    const std::uint64_t rest_high = rest >> 32;
    const std::uint64_t rest_low = rest & kLow32;

    // One digit of (remainder:next) / d for remainder < d; the estimate from the top
    // halves is never low and at most two too high.
    const auto digit = [d_high, d_low](std::uint64_t remainder, std::uint64_t next) {
        std::uint64_t q = remainder / d_high;
        std::uint64_t r = remainder - q * d_high;
        while (q >= kBase || q * d_low > ((r << 32) | next)) {
            --q;
            r += d_high;
            if (r >= kBase) break;
        }
        return q;
    };
    const std::uint64_t q1 = digit(top, rest_high);
    const std::uint64_t middle = (top << 32) + rest_high - q1 * d;  // mod 2^64: below d
    const std::uint64_t q0 = digit(middle, rest_low);
    const std::uint64_t remainder = ((middle << 32) + rest_low - q0 * d) >> shift;
    return {(q1 << 32) | q0, remainder};
}

// (high:low) / divisor for high < divisor, so that the quotient fits in 64 bits.
constexpr QuotientRemainder divide_128_by_64(std::uint64_t high, std::uint64_t low,
                                             std::uint64_t divisor) {
#if defined(__x86_64__) && !defined(QUOVENDRAL_PORTABLE_WIDE_MULTIPLY)
    if (!std::is_constant_evaluated()) {
        // One divq; the generic 128-bit division goes through a library call.
        std::uint64_t quotient = 0;
        std::uint64_t remainder = 0;
        asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
        return {quotient, remainder};
    }
#endif
    if constexpr (!kNativeWideMultiply) {
        // The library's 128-bit division is slow and passes its result through memory.
        return divide_128_by_64_in_digits(high, low, divisor);
    } else {
        const u128 dividend = make_u128(high, low);
        return {static_cast<std::uint64_t>(dividend / divisor),
                static_cast<std::uint64_t>(dividend % divisor)};
    }
}

// The high 128 bits of a 128 x 128-bit product, rounded down; the result is at most one
// below the exact floor (the low-by-low partial product is left out).
constexpr u128 mul_high(u128 a, u128 b) {
    const std::uint64_t ah = high64(a);
    const std::uint64_t al = low64(a);
    const std::uint64_t bh = high64(b);
    const std::uint64_t bl = low64(b);
    const u128 cross1 = mul_64x64(ah, bl);
    const u128 cross2 = mul_64x64(al, bh);
    const u128 carry = (static_cast<u128>(low64(cross1)) + low64(cross2)) >> 64;
    return mul_64x64(ah, bh) + (cross1 >> 64) + (cross2 >> 64) + carry;
}

// The high 64 bits of a * b less 0, 1 or 2, from three 32 x 32-bit products: the
// low-by-low one and the low halves of the two cross products are left out, which
// together come to less than three units of the result.
constexpr std::uint64_t mul_high64_truncated_in_halves(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
    const std::uint64_t a_high = a >> 32;
    const std::uint64_t b_high = b >> 32;
    return a_high * b_high + ((a_high * (b & kLow32)) >> 32) + (((a & kLow32) * b_high) >> 32);
}

// floor(a * b / 2^shift) for 66 <= shift < 128, exactly. In halves the truncated high
// half usually decides it: it is at most 2 low, which changes nothing unless its bits
// below the shift are within 2 of carrying out.
constexpr std::uint64_t mul_shift_right(std::uint64_t a, std::uint64_t b, int shift) {
    if constexpr (kNativeWideMultiply) {
        return static_cast<std::uint64_t>((static_cast<u128>(a) * b) >> shift);
    } else {
        const int bits = shift - 64;
        const std::uint64_t below = (std::uint64_t{1} << bits) - 1;
        const std::uint64_t truncated = mul_high64_truncated_in_halves(a, b);
        if ((truncated & below) <= below - 2) return truncated >> bits;
        return high64(mul_64x64_in_halves(a, b)) >> bits;
    }
}

// a * b / 2^128 rounded down, or less by up to 6, from ten 32 x 32-bit products: the two
// cross products' high halves each come from mul_high64_truncated_in_halves.
constexpr u128 mul_high_truncated_in_halves(u128 a, u128 b) {
    const std::uint64_t ah = high64(a);
    const std::uint64_t bh = high64(b);
    return mul_64x64_in_halves(ah, bh) + mul_high64_truncated_in_halves(ah, low64(b)) +
           mul_high64_truncated_in_halves(low64(a), bh);
}

// For kernels whose error bounds allow for it: a * b / 2^128 rounded down, or less by up
// to 6. Where the wide multiply is native this is mul_high; elsewhere the truncated form
// takes ten 32-bit products instead of twelve and about half the additions.
constexpr u128 mul_high_truncated(u128 a, u128 b) {
    if constexpr (kNativeWideMultiply) {
        return mul_high(a, b);
    } else {
        return mul_high_truncated_in_halves(a, b);
    }
}

// mul_high(a, a), to the bit: the two cross products are the same one, so their sum
// shifted down by 64 is the one shifted down by 63.
constexpr u128 square_high(u128 a) {
    const std::uint64_t ah = high64(a);
    return mul_64x64(ah, ah) + (mul_64x64(ah, low64(a)) >> 63);
}

// mul_high_truncated(a, a), for the same kernels: natively square_high, which has one
// product fewer than mul_high.
constexpr u128 square_high_truncated(u128 a) {
    if constexpr (kNativeWideMultiply) {
        return square_high(a);
    } else {
        // The two cross products are the same one: seven 32-bit products, not ten.
        const std::uint64_t ah = high64(a);
        return mul_64x64_in_halves(ah, ah) +
               (static_cast<u128>(mul_high64_truncated_in_halves(ah, low64(a))) << 1);
    }
}

}  // namespace qv::detail

// 128-bit integer helpers for the software floating-point unit: the types, counting
// leading zeros, and the 128-by-64-bit division that every quotient is built on.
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

// Leading zero bits of a 128-bit value; 128 for zero.
constexpr int countl_zero128(u128 x) {
    const std::uint64_t high = high64(x);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low64(x));
}

struct QuotientRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// (high:low) / divisor for high < divisor, so that the quotient fits in 64 bits.
constexpr QuotientRemainder divide_128_by_64(std::uint64_t high, std::uint64_t low,
                                             std::uint64_t divisor) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        // One divq; the generic 128-bit division goes through a library call.
        std::uint64_t quotient = 0;
        std::uint64_t remainder = 0;
        asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
        return {quotient, remainder};
    }
#endif
    const u128 dividend = make_u128(high, low);
    return {static_cast<std::uint64_t>(dividend / divisor),
            static_cast<std::uint64_t>(dividend % divisor)};
}

// The high 128 bits of a 128 x 128-bit product, rounded down; the result is at most one
// below the exact floor (the low-by-low partial product is left out).
constexpr u128 mul_high(u128 a, u128 b) {
    const std::uint64_t ah = high64(a);
    const std::uint64_t al = low64(a);
    const std::uint64_t bh = high64(b);
    const std::uint64_t bl = low64(b);
    const u128 cross1 = static_cast<u128>(ah) * bl;
    const u128 cross2 = static_cast<u128>(al) * bh;
    const u128 carry = (static_cast<u128>(low64(cross1)) + low64(cross2)) >> 64;
    return static_cast<u128>(ah) * bh + (cross1 >> 64) + (cross2 >> 64) + carry;
}

}  // namespace qv::detail

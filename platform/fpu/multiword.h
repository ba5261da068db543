// Unsigned integers of N 64-bit limbs (little-endian), for the exact and high-precision
// work of the floating-point unit: named constants, the function tables, and the
// fallback that settles a rounding too close to call. Everything is constexpr so that
// constants and tables are computed by the compiler. Callers choose the scale: a
// Multiword is often a fixed-point number whose top limb holds the integer part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/fpu/int128.h"

namespace qv::detail {

template <std::size_t N>
struct Multiword {
    std::array<std::uint64_t, N> limb{};

    constexpr bool is_zero() const {
        for (const std::uint64_t x : limb) {
            if (x != 0) return false;
        }
        return true;
    }
    // In two's complement, whether the value is negative.
    constexpr bool top_bit() const { return (limb[N - 1] >> 63) != 0; }

    friend constexpr bool operator==(const Multiword&, const Multiword&) = default;
};

// The low M limbs of a, zero-extended if M > N.
template <std::size_t M, std::size_t N>
constexpr Multiword<M> resized(const Multiword<N>& a) {
    Multiword<M> result;
    for (std::size_t i = 0; i < M && i < N; ++i)
        result.limb[i] = a.limb[i];
    return result;
}

// Wrapping (mod 2^64N) sum and difference.
template <std::size_t N>
constexpr Multiword<N> operator+(const Multiword<N>& a, const Multiword<N>& b) {
    Multiword<N> sum;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const u128 s = static_cast<u128>(a.limb[i]) + b.limb[i] + carry;
        sum.limb[i] = low64(s);
        carry = high64(s);
    }
    return sum;
}

template <std::size_t N>
constexpr Multiword<N> operator-(const Multiword<N>& a, const Multiword<N>& b) {
    Multiword<N> difference;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const u128 d = static_cast<u128>(a.limb[i]) - b.limb[i] - borrow;
        difference.limb[i] = low64(d);
        borrow = high64(d) != 0 ? 1 : 0;
    }
    return difference;
}

template <std::size_t N>
constexpr Multiword<N> negate(const Multiword<N>& a) {
    return Multiword<N>{} - a;
}

// Unsigned a < b.
template <std::size_t N>
constexpr bool less(const Multiword<N>& a, const Multiword<N>& b) {
    for (std::size_t i = N; i-- > 0;) {
        if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
    }
    return false;
}

// a *= factor; returns the limb carried out of the top. Always inlined: the angle
// reduction's product would otherwise go through memory.
template <std::size_t N>
[[gnu::always_inline]] constexpr std::uint64_t mul_small(Multiword<N>& a, std::uint64_t factor) {
    // A 32-bit factor (the usual one) takes half the 32-bit products where they are
    // done in pieces.
    const auto product = [factor](std::uint64_t limb) {
        if (!kNativeWideMultiply && (factor >> 32) == 0) {
            return mul_64x32(limb, static_cast<std::uint32_t>(factor));
        }
        return mul_64x64(limb, factor);
    };
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const u128 p = product(a.limb[i]) + carry;
        a.limb[i] = low64(p);
        carry = high64(p);
    }
    return carry;
}

// a /= divisor, rounding down; returns the remainder.
template <std::size_t N>
constexpr std::uint64_t div_small(Multiword<N>& a, std::uint64_t divisor) {
    std::uint64_t remainder = 0;
    for (std::size_t i = N; i-- > 0;) {
        const QuotientRemainder qr = divide_128_by_64(remainder, a.limb[i], divisor);
        a.limb[i] = qr.quotient;
        remainder = qr.remainder;
    }
    return remainder;
}

// The full product.
template <std::size_t N, std::size_t M>
constexpr Multiword<N + M> multiply(const Multiword<N>& a, const Multiword<M>& b) {
    Multiword<N + M> product;
    for (std::size_t i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < M; ++j) {
            const u128 p = mul_64x64(a.limb[i], b.limb[j]) + product.limb[i + j] + carry;
            product.limb[i + j] = low64(p);
            carry = high64(p);
        }
        product.limb[i + M] = carry;
    }
    return product;
}

// Logical shifts.
template <std::size_t N>
constexpr Multiword<N> shift_right(const Multiword<N>& a, int bits) {
    Multiword<N> result;
    const int limbs = bits / 64;
    const int rest = bits % 64;
    for (int i = 0; i + limbs < static_cast<int>(N); ++i) {
        std::uint64_t x = a.limb[i + limbs] >> rest;
        if (rest != 0 && i + limbs + 1 < static_cast<int>(N)) {
            x |= a.limb[i + limbs + 1] << (64 - rest);
        }
        result.limb[i] = x;
    }
    return result;
}

template <std::size_t N>
constexpr Multiword<N> shift_left(const Multiword<N>& a, int bits) {
    Multiword<N> result;
    const int limbs = bits / 64;
    const int rest = bits % 64;
    for (int i = static_cast<int>(N) - 1; i - limbs >= 0; --i) {
        std::uint64_t x = a.limb[i - limbs] << rest;
        if (rest != 0 && i - limbs - 1 >= 0) x |= a.limb[i - limbs - 1] >> (64 - rest);
        result.limb[i] = x;
    }
    return result;
}

// Number of significant bits: one more than the index of the highest set bit, 0 for 0.
template <std::size_t N>
constexpr int bit_length(const Multiword<N>& a) {
    for (std::size_t i = N; i-- > 0;) {
        if (a.limb[i] != 0) return static_cast<int>(64 * i) + 64 - std::countl_zero(a.limb[i]);
    }
    return 0;
}

// The 128 bits of a that end with bit `top` (which is their bit 127); bits below bit 0
// come in as zeros. `inexact` reports whether any set bit lies below the window.
struct Window {
    u128 bits;
    bool inexact;
};

template <std::size_t N>
constexpr Window window128(const Multiword<N>& a, int top) {
    static_assert(N >= 2);
    const int low = top - 127;
    if (low >= 0) {
        const Multiword<N> shifted = shift_right(a, low);
        const bool inexact = !(shift_left(shifted, low) == a);
        return {make_u128(shifted.limb[1], shifted.limb[0]), inexact};
    }
    return {make_u128(a.limb[1], a.limb[0]) << -low, false};
}

}  // namespace qv::detail

// Square root, correctly rounded: the integer square root of the significand scaled to
// 128 bits. An estimate from a 384-entry table is refined by Newton steps in 64-bit
// fixed point to within a few units; the exact remainder then corrects it and decides
// the rounding (a square root of a 64-bit significand is never exactly halfway).
#include <array>
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/fatal.h"
#include "platform/fpu/int128.h"

namespace qv {

namespace {

using detail::i128;
using detail::u128;

// Rounded integer square root, for the table.
constexpr std::uint64_t isqrt_rounded(std::uint64_t n) {
    std::uint64_t low = 0;
    std::uint64_t high = std::uint64_t{1} << 32;
    while (high - low > 1) {  // low^2 <= n < high^2
        const std::uint64_t mid = low + (high - low) / 2;
        if (mid * mid <= n) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return n - low * low > low ? low + 1 : low;  // n >= (low + 1/2)^2 - 1/4
}

// 1/sqrt(a) in units of 2^-16 at the middle of each interval of a = i/128, i = 128..511:
// 2^16 / sqrt((i + 1/2) / 128) = sqrt(2^40 / (2i + 1)).
constexpr std::array<std::uint16_t, 384> kReciprocalRoot = [] {
    std::array<std::uint16_t, 384> table{};
    for (std::uint64_t i = 128; i < 512; ++i) {
        table[i - 128] = static_cast<std::uint16_t>(isqrt_rounded((std::uint64_t{1} << 40) / (2 * i + 1)));
    }
    return table;
}();

std::uint64_t multiply_shift(std::uint64_t a, std::uint64_t b, int shift) {
    return static_cast<std::uint64_t>((static_cast<u128>(a) * b) >> shift);
}

// y + y (1 - a y^2) / 2 for a = top in units of 2^-62 and y in units of 2^-63.
std::uint64_t refine_reciprocal_root(std::uint64_t top, std::uint64_t y) {
    const std::uint64_t y2 = multiply_shift(y, y, 63);
    const std::uint64_t a_y2 = multiply_shift(top, y2, 62);
    const auto residual = static_cast<std::int64_t>((std::uint64_t{1} << 63) - a_y2);
    return y + static_cast<std::uint64_t>((static_cast<i128>(y) * residual) >> 64);
}

// floor(sqrt(n)) for n in [2^126, 2^128), to within a few units.
std::uint64_t approximate_root(u128 n) {
    const std::uint64_t top = detail::high64(n);  // a = top / 2^62 in [1, 4)
    std::uint64_t y = std::uint64_t{kReciprocalRoot[(top >> 55) - 128]} << 47;
    y = refine_reciprocal_root(top, y);
    y = refine_reciprocal_root(top, y);
    // s = a y, then s + y (a - s^2) / 2; s in units of 2^-63 is the root of n.
    // The root is below 2^64, but an estimate near it may not be.
    const u128 estimate = (static_cast<u128>(top) * y) >> 62;
    const std::uint64_t s = estimate >> 64 != 0 ? ~std::uint64_t{0} : detail::low64(estimate);
    const auto residual = static_cast<std::int64_t>(top - multiply_shift(s, s, 64));
    const i128 root = static_cast<i128>(s) + ((static_cast<i128>(y) * residual) >> 63);
    constexpr i128 kLow = i128{1} << 63;
    constexpr i128 kHigh = (i128{1} << 64) - 1;
    return static_cast<std::uint64_t>(root < kLow ? kLow : (root > kHigh ? kHigh : root));
}

}  // namespace

Extended sqrt(Extended x) {
    if (x.is_zero()) return x;
    if (x.negative()) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    // x = n * 2^(2E - 127) with n = significand * 2^63 or 2^64, so sqrt x = sqrt(n) 2^(E - 63).
    const bool odd = (x.exponent() & 1) != 0;
    const u128 n = static_cast<u128>(x.significand()) << (odd ? 64 : 63);
    const std::int32_t exponent = x.exponent() >> 1;  // floor(exponent / 2)

    std::uint64_t s = approximate_root(n);
    // Make s = floor(sqrt(n)): 0 <= n - s^2 <= 2s.
    auto rest = static_cast<i128>(n - static_cast<u128>(s) * s);
    while (rest < 0) {
        rest += 2 * static_cast<i128>(s) - 1;
        --s;
    }
    while (rest > 2 * static_cast<i128>(s)) {
        ++s;
        rest -= 2 * static_cast<i128>(s) - 1;
    }
    // Round up when sqrt(n) >= s + 1/2, that is n - s^2 > s.
    if (rest > static_cast<i128>(s) && ++s == 0) {
        return detail::pack(false, std::int64_t{exponent} + 1, std::uint64_t{1} << 63);
    }
    return detail::pack(false, exponent, s);
}

}  // namespace qv

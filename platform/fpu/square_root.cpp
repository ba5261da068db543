// Square root, correctly rounded: the rounded integer square root of the significand
// scaled to 128 bits. An estimate from a 384-entry table is refined by Goldschmidt steps
// in 64-bit fixed point and a Newton step to within one unit; the exact remainder then
// decides the rounding (a square root of a 64-bit significand is never exactly halfway).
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
        table[i - 128] =
            static_cast<std::uint16_t>(isqrt_rounded((std::uint64_t{1} << 40) / (2 * i + 1)));
    }
    return table;
}();

constexpr std::uint64_t clamp_to_root_range(u128 x) {
    constexpr std::uint64_t kLow = std::uint64_t{1} << 63;
    if ((x >> 64) != 0) return ~std::uint64_t{0};
    return detail::low64(x) < kLow ? kLow : detail::low64(x);
}

i128 signed_product(std::int64_t a, std::uint64_t b) {
    return static_cast<i128>(a) * static_cast<i128>(b);
}

// sqrt(n) for n in [2^126, 2^128), to within one unit.
std::uint64_t approximate_root(u128 n) {
    const std::uint64_t top = detail::high64(n);  // a = top / 2^62 in [1, 4)
    const std::uint64_t y = std::uint64_t{kReciprocalRoot[(top >> 55) - 128]} << 47;
    // Goldschmidt's iteration: s -> sqrt(a) in units of 2^-62 and h -> 1/(2 sqrt(a)) in
    // units of 2^-63 together; each step doubles the bits, 9 -> 18 -> 36.
    std::uint64_t s = static_cast<std::uint64_t>((static_cast<u128>(top) * y) >> 63);
    std::uint64_t h = y >> 1;
    for (int step = 0; step < 2; ++step) {
        // r = 1/2 - s h in units of 2^-63
        const auto r =
            static_cast<std::int64_t>((std::uint64_t{1} << 62) -
                                      static_cast<std::uint64_t>((static_cast<u128>(s) * h) >> 62));
        s += static_cast<std::uint64_t>(signed_product(r, s) >> 63);
        h += static_cast<std::uint64_t>(signed_product(r, h) >> 63);
    }
    // The root to about 2^31 units; one Newton step with the exact remainder,
    // root + (n - root^2) / (2 sqrt(n)), leaves well under a unit.
    const std::uint64_t root = clamp_to_root_range(static_cast<u128>(s) << 1);
    const auto remainder = static_cast<i128>(n - static_cast<u128>(root) * root);  // < 2^100
    const auto scaled = static_cast<std::int64_t>(remainder >> 36);
    const i128 correction = signed_product(scaled, h) >> 90;
    return clamp_to_root_range(static_cast<u128>(static_cast<i128>(root) + correction));
}

}  // namespace

Extended sqrt(Extended x) {
    if (x.is_zero()) return x;
    if (x.negative()) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    // x = n * 2^(2E - 127) with n = significand * 2^63 or 2^64, so sqrt x = sqrt(n) 2^(E - 63).
    const bool odd = (x.exponent() & 1) != 0;
    const u128 n = static_cast<u128>(x.significand()) << (odd ? 64 : 63);
    const std::int32_t exponent = x.exponent() >> 1;  // floor(exponent / 2)

    // With t less than 3/2 from the root, n - t^2 decides it without branches: sqrt(n) is
    // nearer t + 1 when n > (t + 1/2)^2, that is n - t^2 > t, and nearer t - 1 when
    // n < (t - 1/2)^2, that is n - t^2 <= -t.
    const std::uint64_t estimate = approximate_root(n);
    const auto rest = static_cast<i128>(n - static_cast<u128>(estimate) * estimate);
    const std::uint64_t t = estimate +
                            static_cast<std::uint64_t>(rest > static_cast<i128>(estimate)) -
                            static_cast<std::uint64_t>(rest <= -static_cast<i128>(estimate));
    if (t == 0) return detail::pack(false, std::int64_t{exponent} + 1, std::uint64_t{1} << 63);
    return detail::pack(false, exponent, t);
}

}  // namespace qv

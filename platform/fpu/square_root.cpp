// Square root, correctly rounded: the rounded integer square root of the significand
// scaled to 128 bits. A piecewise linear estimate of 1/sqrt (18 bits) is refined by one
// Goldschmidt step in 64-bit fixed point (36 bits) and one Newton step on the exact
// remainder, which gives the root with 32 fraction bits, good to 2^-8. That rounds it,
// unless it lies next to a halfway point; then the exact remainder decides (the square
// root of a 64-bit significand is never exactly halfway between two integers).
#include <array>
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/fatal.h"
#include "platform/fpu/int128.h"

namespace qv {

namespace {

using detail::i128;
using detail::mul_high64;
using detail::mul_high64_signed;
using detail::u128;

// Rounded integer square root of n < 2^128, for the table.
constexpr std::uint64_t isqrt_rounded(u128 n) {
    std::uint64_t low = 0;
    u128 high = u128{1} << 64;
    while (high - low > 1) {  // low^2 <= n < high^2
        const auto mid = static_cast<std::uint64_t>(low + (high - low) / 2);
        if (static_cast<u128>(mid) * mid <= n) {
            low = mid;
        } else {
            high = mid;
        }
    }
    return n - static_cast<u128>(low) * low > low ? low + 1 : low;  // n >= (low + 1/2)^2 - 1/4
}

// 1/sqrt(a) on [i/128, (i+1)/128), i = 128..511, is value - slope * u at the fraction u of
// the piece, both in units of 2^-30. The line is the chord lowered by half its largest
// distance from the convex curve (taken at the middle), which leaves a relative error
// below 2^-18.4 (worst at a = 1; it falls as a^-2).
struct LinearPiece {
    std::uint32_t value;
    std::uint32_t slope;
};

constexpr std::array<LinearPiece, 384> kReciprocalRoot = [] {
    // 1/sqrt(j / 2^k) in units of 2^-40 is sqrt(2^(80 + k) / j).
    const auto at = [](std::uint64_t j, int k) { return isqrt_rounded((u128{1} << (80 + k)) / j); };
    std::array<LinearPiece, 384> table{};
    for (std::uint64_t i = 128; i < 512; ++i) {
        const std::uint64_t start = at(i, 7);
        const std::uint64_t end = at(i + 1, 7);
        const std::uint64_t gap = (start + end) / 2 - at(2 * i + 1, 8);
        table[i - 128] = {static_cast<std::uint32_t>((start - gap / 2 + 512) >> 10),
                          static_cast<std::uint32_t>((start - end + 512) >> 10)};
    }
    return table;
}();

struct RootEstimate {
    std::uint64_t root;        // below sqrt(n) by less than 2^27
    std::uint64_t reciprocal;  // 1/(2 sqrt(n)) in units of 2^-126, low by less than 2^-36
};

// Estimates for n in [2^126, 2^128).
RootEstimate root_estimate(u128 n) {
    const std::uint64_t top = detail::high64(n);  // a = top / 2^62 in [1, 4)
    const LinearPiece piece = kReciprocalRoot[(top >> 55) - 128];
    const std::uint64_t fraction = (top >> 23) & 0xFFFFFFFF;  // u in units of 2^-32
    // y = 1/sqrt(a) (1 + e) in units of 2^-62, |e| < 2^-18.4.
    const std::uint64_t y =
        (std::uint64_t{piece.value} << 32) - std::uint64_t{piece.slope} * fraction;

    // Goldschmidt's step: s = a y -> sqrt(a) (units of 2^-60) and h = y / 2 -> 1/(2 sqrt(a))
    // (units of 2^-63) together, by the factor 1 + r with r = 1/2 - s h. Both come out
    // low by 3/2 e^2 < 2^-36 (plus a few units of rounding), since (1 + e)(1 - e - e^2/2)
    // = 1 - 3/2 e^2 - e^3/2.
    const auto s0 = static_cast<std::int64_t>(mul_high64(top, y));
    const auto h0 = static_cast<std::int64_t>(y);
    const auto r = static_cast<std::int64_t>((std::uint64_t{1} << 63) -
                                             (mul_high64(static_cast<std::uint64_t>(s0), y) << 5));
    const std::int64_t s = s0 + mul_high64_signed(s0, r);  // units of 2^-64 in r
    const auto h = static_cast<std::uint64_t>(h0 + mul_high64_signed(h0, r));

    // sqrt(n) = sqrt(a) 2^63. Lowered by 8 units of s, q lies below sqrt(n) by less than
    // 2^-36 sqrt(n) + 2^7 < 2^27 (the largest gap is at a = 1), and below 2^64.
    const std::uint64_t q = static_cast<std::uint64_t>(s - 8) << 3;
    return {q, h};
}

}  // namespace

Extended sqrt(Extended x) {
    detail::count(&OperationCounts::square_root);
    if (x.is_zero()) return x;
    if (x.negative()) detail::fpu_fault(detail::FpuFault::kInvalidOperation);
    // x = n * 2^(2E - 127) with n = significand * 2^63 or 2^64, so sqrt x = sqrt(n) 2^(E - 63).
    // Two 64-bit shifts, not one variable 128-bit shift: the table lookup waits on n.
    const bool odd = (x.exponent() & 1) != 0;
    const std::uint64_t significand = x.significand();
    const u128 n = detail::make_u128(significand >> (odd ? 0 : 1), odd ? 0 : significand << 63);
    const std::int32_t exponent = x.exponent() >> 1;  // floor(exponent / 2)

    // Newton's step with the exact remainder, q + (n - q^2) h, in units of 2^-32. With the
    // exact 1/(2 sqrt(n)) it would land below sqrt(n) by the square of the gap over twice
    // the root, < 2^-10; h, low by < 2^-36, takes < 2^-9 more off the step (< 2^27), and
    // the rounding a unit of 2^-32 at most; h's rounding up adds < 2^-32. The remainder is
    // below 2^92, so shifting out 30 bits leaves 63 and loses nothing that matters.
    const auto [q, h] = root_estimate(n);
    const u128 rest = n - detail::mul_64x64(q, q);
    const std::uint64_t step = mul_high64(static_cast<std::uint64_t>(rest >> 30), h);
    const std::uint64_t t = q + (step >> 32);
    const auto fraction = static_cast<std::uint32_t>(step);

    // sqrt(n) lies within [t + fraction - 2^-32, t + fraction + 2^-8], so a fraction away
    // from 1/2 decides the rounding. Near it (about one argument in 60) the exact
    // remainder does: sqrt(n) rounds up exactly when n > (t + 1/2)^2, that is n - t^2 > t.
    // The sum never leaves 64 bits: n <= 2^128 - 2^64 < (2^64 - 1/2)^2.
    constexpr std::uint32_t kHalf = std::uint32_t{1} << 31;
    constexpr std::uint32_t kBelow = std::uint32_t{1} << 26;  // 2^-6 of a unit
    constexpr std::uint32_t kAbove = 16;
    bool up = fraction >= kHalf;
    if (fraction - (kHalf - kBelow) < kBelow + kAbove) [[unlikely]] {
        up = static_cast<i128>(n - detail::mul_64x64(t, t)) > static_cast<i128>(t);
    }
    return detail::pack(false, exponent, t + static_cast<std::uint64_t>(up));
}

}  // namespace qv

// Real48: the 6-byte real in which figure state is stored between statements. Storing
// rounds to 40 significant bits (a hidden leading 1 and 39 stored bits), to nearest with
// ties to even; reading back is exact.
//
// Layout, as in memory: byte 0 is the exponent biased by 129 (0 means the value is 0);
// bytes 1..5 hold the 39 fraction bits little-endian, with the sign in the top bit of
// byte 5. The range is 2^-128 up to just below 2^127 * 2.
#pragma once

#include <array>
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/fatal.h"

namespace qv {

class Real48 {
  public:
    using Bytes = std::array<std::uint8_t, 6>;

    constexpr Real48() = default;  // 0

    // The store rule. A magnitude below 2^-128 (before rounding) stores 0; one that
    // rounds beyond the largest value is an overflow fault.
    constexpr Real48(Extended x)  // NOLINT(google-explicit-constructor): assignment stores
    {
        detail::count(&OperationCounts::real48_store);
        if (x.is_zero() || x.exponent() < kMinExponent) return;
        std::uint64_t kept = x.significand() >> kDroppedBits;
        const std::uint64_t dropped = x.significand() & ((std::uint64_t{1} << kDroppedBits) - 1);
        constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
        std::int32_t exponent = x.exponent();
        if (dropped > kHalf || (dropped == kHalf && (kept & 1) != 0)) {
            if (++kept == std::uint64_t{1} << kSignificandBits) {
                kept >>= 1;
                ++exponent;
            }
        }
        if (exponent > kMaxExponent) detail::fpu_fault(detail::FpuFault::kOverflow);
        bytes_[0] = static_cast<std::uint8_t>(exponent + kBias);
        const std::uint64_t field = (kept & kFractionMask) | (std::uint64_t{x.negative()} << 39);
        for (int i = 0; i < 5; ++i)
            bytes_[1 + i] = static_cast<std::uint8_t>(field >> (8 * i));
    }

    // Integers store by the same rule (they are exact up to 2^40).
    template <std::integral I>
    requires(!std::same_as<I, bool>) constexpr Real48(I value)
        : Real48(Extended(value)) {}  // NOLINT(google-explicit-constructor)

    constexpr operator Extended() const {  // NOLINT(google-explicit-constructor)
        detail::count(&OperationCounts::real48_load);
        if (bytes_[0] == 0) return Extended();
        std::uint64_t field = 0;
        for (int i = 0; i < 5; ++i)
            field |= std::uint64_t{bytes_[1 + i]} << (8 * i);
        const std::uint64_t significand = (std::uint64_t{1} << 39) | (field & kFractionMask);
        return Extended::from_parts((field >> 39) != 0, bytes_[0] - kBias,
                                    significand << kDroppedBits);
    }

    constexpr Bytes bytes() const { return bytes_; }
    static constexpr Real48 from_bytes(Bytes bytes) {
        Real48 r;
        r.bytes_ = bytes;
        return r;
    }

    // Comparisons read the stored value; the other side may be any Extended expression.
    friend constexpr bool operator==(Real48 a, Extended b) { return Extended(a) == b; }
    friend constexpr Extended operator-(Real48 x) { return -Extended(x); }

  private:
    static constexpr int kSignificandBits = 40;
    static constexpr int kDroppedBits = 64 - kSignificandBits;
    static constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 39) - 1;
    static constexpr std::int32_t kBias = 129;
    static constexpr std::int32_t kMinExponent = 1 - kBias;    // 2^-128
    static constexpr std::int32_t kMaxExponent = 255 - kBias;  // below 2^127 * 2

    Bytes bytes_{};
};

static_assert(sizeof(Real48) == 6);

}  // namespace qv

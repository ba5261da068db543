// The numeric vocabulary the figure routines are written in, so that each routine reads
// like its formulas. Every binary operator on an Extended is one rounded operation and
// C++ groups them as written; integers enter exactly; assigning to a Real48 applies the
// 40-bit store rule; assigning to an Integer keeps the low 16 bits.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "platform/fpu/extended.h"
#include "platform/fpu/integers.h"
#include "platform/fpu/real48.h"

namespace qv {

using Integer = std::int16_t;
using Word = std::uint16_t;
using LongInt = std::int32_t;

// Integer division truncating toward zero, of 16-bit operands: an operand that is an
// int expression (a product of counters) is first narrowed to its 16-bit value.
constexpr Integer div(Integer a, Integer b) {
    return static_cast<Integer>(a / b);
}

// The remainder that goes with div.
constexpr Integer mod(Integer a, Integer b) {
    return static_cast<Integer>(a % b);
}

// A table indexed First..Last, as the figures number their curve tables.
template <typename T, int First, int Last>
class Table {
  public:
    constexpr T& operator[](int index) { return items_[slot(index)]; }
    constexpr const T& operator[](int index) const { return items_[slot(index)]; }

  private:
    static constexpr std::size_t slot(int index) {
        assert(index >= First && index <= Last);
        return static_cast<std::size_t>(index - First);
    }
    std::array<T, Last - First + 1> items_{};
};

// The constants that are not whole numbers, each the nearest Extended to its value.
// Those with a power-of-two denominator are exact.
inline constexpr Extended k0_1 = nearest_ratio(1, 10);
inline constexpr Extended k0_2 = nearest_ratio(2, 10);
inline constexpr Extended k0_25 = nearest_ratio(1, 4);
inline constexpr Extended k0_5 = nearest_ratio(1, 2);
inline constexpr Extended k0_8 = nearest_ratio(8, 10);
inline constexpr Extended k1_2 = nearest_ratio(12, 10);
inline constexpr Extended k1_5 = nearest_ratio(3, 2);
inline constexpr Extended k2_5 = nearest_ratio(5, 2);
inline constexpr Extended k9_06 = nearest_ratio(906, 100);

inline constexpr Extended kPi = nearest_pi_times(1, 1);
inline constexpr Extended kTwoPi = nearest_pi_times(2, 1);
inline constexpr Extended k14Pi = nearest_pi_times(14, 1);
inline constexpr Extended kPiOver4 = nearest_pi_times(1, 4);
inline constexpr Extended kPiOver5 = nearest_pi_times(1, 5);
inline constexpr Extended kPiOver8 = nearest_pi_times(1, 8);
inline constexpr Extended kPiOver10 = nearest_pi_times(1, 10);
inline constexpr Extended kPiOver15 = nearest_pi_times(1, 15);
inline constexpr Extended kPiOver60 = nearest_pi_times(1, 60);
inline constexpr Extended kPiOver120 = nearest_pi_times(1, 120);
inline constexpr Extended kPiOver250 = nearest_pi_times(1, 250);
inline constexpr Extended kPiOver1000 = nearest_pi_times(1, 1000);
inline constexpr Extended k2PiOver1000 = nearest_pi_times(2, 1000);
inline constexpr Extended k4PiOver1000 = nearest_pi_times(4, 1000);

}  // namespace qv

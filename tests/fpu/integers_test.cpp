// narrow16 keeps the low 16 bits of a 32-bit value as a signed number.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/fpu/integers.h"

namespace qv {
namespace {

TEST(Narrow16, KeepsTheLow16BitsAsSigned) {
    // Every 16-bit pattern, under several values of the high half.
    for (const std::int64_t high : {0, 1, -1, 0x7FFF, -0x8000, 0x1234}) {
        for (std::int64_t low = 0; low <= 0xFFFF; ++low) {
            const auto value =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(high << 16 | low));
            const std::int64_t expected = low >= 0x8000 ? low - 0x10000 : low;
            ASSERT_EQ(narrow16(value), expected) << value;
        }
    }
}

TEST(Narrow16, ValuesInRangeAreUnchanged) {
    for (std::int32_t v = -32768; v <= 32767; ++v)
        ASSERT_EQ(narrow16(v), v);
}

}  // namespace
}  // namespace qv

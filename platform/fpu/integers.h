// Storing a 32-bit intermediate into a 16-bit integer variable keeps its low 16 bits.
#pragma once

#include <cstdint>

namespace qv {

constexpr std::int16_t narrow16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace qv

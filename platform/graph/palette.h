// The standard VGA 256-colour palette that the display mode sets up and the program never
// changes: 16 text colours, a grey ramp, nine blocks of 24 hues, and eight blacks.
#pragma once

#include <array>
#include <cstdint>

namespace qv {

struct Rgb {
    std::uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

using Palette = std::array<Rgb, 256>;

// The VGA DAC holds 6 bits per channel; the top bits are repeated into the low ones so
// that 0 stays 0 and 63 becomes 255.
constexpr std::uint8_t to_8bit(std::uint8_t dac) {
    return std::uint8_t((dac << 2) | (dac >> 4));
}
constexpr Rgb to_8bit(Rgb dac) {
    return {to_8bit(dac.r), to_8bit(dac.g), to_8bit(dac.b)};
}

// The default palette in 6-bit DAC values (0..63).
const Palette& vga_palette();
// The same palette as the display shows it, 8 bits per channel.
const Palette& vga_palette_8bit();

}  // namespace qv

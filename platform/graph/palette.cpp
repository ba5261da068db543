// The default VGA palette, built from the rule by which the BIOS lays it out rather than
// typed in: each hue block walks the colour circle from blue through red, yellow, green
// and cyan back towards blue, using five intensity levels of its own.
#include "platform/graph/palette.h"

#include <cstddef>

namespace qv {

namespace {

// Text colour i: bits 2, 1, 0 switch red, green and blue on at 42, bit 3 adds 21 to all
// three; colour 6 has its green halved, making brown instead of dark yellow.
constexpr Rgb text_colour(int i) {
    const int bright = (i & 8) ? 21 : 0;
    const auto channel = [bright](bool on) { return std::uint8_t((on ? 42 : 0) + bright); };
    Rgb c{channel(i & 4), channel(i & 2), channel(i & 1)};
    if (i == 6) c.g = 21;
    return c;
}

constexpr std::array<std::uint8_t, 16> kGreyRamp{0,  5,  8,  11, 14, 17, 20, 24,
                                                 28, 32, 36, 40, 45, 50, 56, 63};

// Levels of one hue block: lo, then three steps a, b, c, then hi.
using Levels = std::array<std::uint8_t, 5>;

// Three bright blocks (saturated, pastel, paler), three at half and three at quarter
// intensity, in the same order.
constexpr std::array<Levels, 9> kBlockLevels{{{0, 16, 31, 47, 63},
                                              {31, 39, 47, 55, 63},
                                              {45, 49, 54, 58, 63},
                                              {0, 7, 14, 21, 28},
                                              {14, 17, 21, 24, 28},
                                              {20, 22, 24, 26, 28},
                                              {0, 4, 8, 12, 16},
                                              {8, 10, 12, 14, 16},
                                              {11, 12, 13, 15, 16}}};

// The hue circle as indices into Levels (0 = lo ... 4 = hi) for r, g, b: blue, raise red,
// lower blue, raise green, lower red, raise blue, lower green.
constexpr int kLo = 0, kA = 1, kB = 2, kC = 3, kHi = 4;
constexpr std::array<std::array<int, 3>, 24> kHueCircle{{
    {kLo, kLo, kHi}, {kA, kLo, kHi},  {kB, kLo, kHi},  {kC, kLo, kHi},  {kHi, kLo, kHi},
    {kHi, kLo, kC},  {kHi, kLo, kB},  {kHi, kLo, kA},  {kHi, kLo, kLo}, {kHi, kA, kLo},
    {kHi, kB, kLo},  {kHi, kC, kLo},  {kHi, kHi, kLo}, {kC, kHi, kLo},  {kB, kHi, kLo},
    {kA, kHi, kLo},  {kLo, kHi, kLo}, {kLo, kHi, kA},  {kLo, kHi, kB},  {kLo, kHi, kC},
    {kLo, kHi, kHi}, {kLo, kC, kHi},  {kLo, kB, kHi},  {kLo, kA, kHi},
}};

constexpr std::size_t kGreyStart = 16;
constexpr std::size_t kHueStart = 32;

constexpr Palette build_vga_palette() {
    Palette palette{};  // entries 248..255 stay black
    for (int i = 0; i < 16; ++i)
        palette[std::size_t(i)] = text_colour(i);
    for (std::size_t i = 0; i < kGreyRamp.size(); ++i) {
        const std::uint8_t v = kGreyRamp[i];
        palette[kGreyStart + i] = {v, v, v};
    }
    std::size_t next = kHueStart;
    for (const Levels& levels : kBlockLevels) {
        for (const auto& hue : kHueCircle) {
            palette[next++] = {levels[std::size_t(hue[0])], levels[std::size_t(hue[1])],
                               levels[std::size_t(hue[2])]};
        }
    }
    return palette;
}

constexpr Palette build_8bit(const Palette& dac) {
    Palette palette{};
    for (std::size_t i = 0; i < dac.size(); ++i)
        palette[i] = to_8bit(dac[i]);
    return palette;
}

constexpr Palette kVgaPalette = build_vga_palette();
constexpr Palette kVgaPalette8bit = build_8bit(kVgaPalette);

}  // namespace

const Palette& vga_palette() {
    return kVgaPalette;
}
const Palette& vga_palette_8bit() {
    return kVgaPalette8bit;
}

}  // namespace qv

// The default VGA palette: the 6-to-8-bit conversion over its whole domain, and the
// layout of the 256 entries.
#include "platform/graph/palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace qv {
namespace {

TEST(Palette, SixBitValuesScaleToTheFullEightBitRange) {
    for (int v = 0; v < 64; ++v) {
        const int eight = to_8bit(std::uint8_t(v));
        EXPECT_EQ(eight, v * 4 + v / 16) << "v = " << v;
        // Within one step of the exact scaling 255 / 63.
        EXPECT_LE(std::abs(eight * 63 - v * 255), 63) << "v = " << v;
    }
    EXPECT_EQ(to_8bit(std::uint8_t{0}), 0);
    EXPECT_EQ(to_8bit(std::uint8_t{63}), 255);
}

TEST(Palette, EntriesAcrossAllBlocks) {
    struct Case {
        int index;
        Rgb dac;
    };
    const Case cases[] = {
        // All sixteen text colours, then samples of the grey ramp and each hue block.
        {0, {0, 0, 0}},      {1, {0, 0, 42}},     {2, {0, 42, 0}},    {3, {0, 42, 42}},
        {4, {42, 0, 0}},     {5, {42, 0, 42}},    {6, {42, 21, 0}},   {7, {42, 42, 42}},
        {8, {21, 21, 21}},   {9, {21, 21, 63}},   {10, {21, 63, 21}}, {11, {21, 63, 63}},
        {12, {63, 21, 21}},  {13, {63, 21, 63}},  {14, {63, 63, 21}}, {15, {63, 63, 63}},
        {16, {0, 0, 0}},     {17, {5, 5, 5}},     {23, {24, 24, 24}}, {31, {63, 63, 63}},
        {32, {0, 0, 63}},    {33, {16, 0, 63}},   {36, {63, 0, 63}},  {40, {63, 0, 0}},
        {41, {63, 16, 0}},   {44, {63, 63, 0}},   {48, {0, 63, 0}},   {52, {0, 63, 63}},
        {55, {0, 16, 63}},   {56, {31, 31, 63}},  {64, {63, 31, 31}}, {70, {47, 63, 31}},
        {80, {45, 45, 63}},  {103, {45, 49, 63}}, {104, {0, 0, 28}},  {128, {14, 14, 28}},
        {152, {20, 20, 28}}, {176, {0, 0, 16}},   {200, {8, 8, 16}},  {224, {11, 11, 16}},
        {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vga_palette()[std::size_t(c.index)], c.dac) << "entry " << c.index;
        EXPECT_EQ(vga_palette_8bit()[std::size_t(c.index)], to_8bit(c.dac)) << "entry " << c.index;
    }
}

// Each hue block walks the colour circle: every entry has one channel at the block's
// lowest level and one at its highest, neighbours differ in exactly one channel, and the
// block uses exactly its five levels.
TEST(Palette, HueBlocksWalkTheColourCircle) {
    const auto& palette = vga_palette();
    for (std::size_t block = 0; block < 9; ++block) {
        const std::size_t start = 32 + 24 * block;
        const Rgb first = palette[start];  // (lo, lo, hi)
        const int lo = first.r;
        const int hi = first.b;
        ASSERT_EQ(first.g, lo) << "block " << block;
        std::set<int> levels;
        for (std::size_t i = 0; i < 24; ++i) {
            const Rgb c = palette[start + i];
            const Rgb next = palette[start + (i + 1) % 24];
            const std::set<int> channels{c.r, c.g, c.b};
            EXPECT_TRUE(channels.contains(lo) && channels.contains(hi)) << "entry " << start + i;
            const int changed = (c.r != next.r) + (c.g != next.g) + (c.b != next.b);
            EXPECT_EQ(changed, 1) << "entries " << start + i << " and next";
            levels.insert(channels.begin(), channels.end());
        }
        EXPECT_EQ(levels.size(), 5u) << "block " << block;
    }
}

}  // namespace
}  // namespace qv

// Placing the screen in a window and converting the part that changed: where the picture
// goes, which rectangle changed, and every pixel of a small scaled and clipped conversion.
#include "platform/backends/scaled_picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

struct PlacementCase {
    int output_width, output_height;
    Placement expected;
};

TEST(PlacePicture, LargestWholeScaleCentred) {
    // clang-format off
    const PlacementCase cases[] = {
        {1024,  768, {   0,    0, 1}},  // the window at scale 1
        {2048, 1536, {   0,    0, 2}},  // at scale 2
        {1920, 1080, { 448,  156, 1}},  // a full-HD screen: 1 fits, 2 does not
        {2560, 1600, { 256,   32, 2}},
        {2047, 1536, { 511,  384, 1}},  // one pixel short of scale 2
        {1000,  700, { -12,  -34, 1}},  // smaller than the picture: its middle
    };
    // clang-format on
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(place_picture(c.output_width, c.output_height, 1024, 768), c.expected)
            << c.output_width << "x" << c.output_height;
    }
}

TEST(ChangedRect, BoundsEveryChangedPixel) {
    const Framebuffer before(8, 6);
    EXPECT_TRUE(changed_rect(before, before).empty());

    Framebuffer one = before;
    one.plot(3, 2, 7);
    EXPECT_EQ(changed_rect(one, before), (Rect{3, 2, 1, 1}));

    Framebuffer corners = before;
    corners.plot(7, 1, 1);
    corners.plot(0, 5, 1);
    EXPECT_EQ(changed_rect(corners, before), (Rect{0, 1, 8, 5}));
}

// A target of 32-bit pixels filled with a marker, to see what was written.
struct Target {
    static constexpr std::uint32_t kUntouched = 0xdeadbeef;
    int width, height;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), kUntouched);

    PixelTarget view() {
        return {pixels.data(), int(width * sizeof(std::uint32_t)), width, height};
    }
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

std::array<std::uint32_t, 256> identity_texels() {
    std::array<std::uint32_t, 256> texels{};
    for (std::uint32_t i = 0; i < 256; ++i)
        texels[i] = 0x100 + i;
    return texels;
}

// A 3 x 2 screen with a different colour in every pixel.
Framebuffer numbered_screen() {
    Framebuffer screen(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            screen.plot(x, y, std::uint8_t(10 * y + x));
    return screen;
}

TEST(DrawScaled, EveryPixelABlockAtItsPlace) {
    Target target{8, 5};
    const Rect done =
        draw_scaled(numbered_screen(), {0, 0, 3, 2}, identity_texels(), target.view(), {1, 0, 2});
    EXPECT_EQ(done, (Rect{1, 0, 6, 4}));
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            const bool inside = x >= 1 && x < 7 && y < 4;
            const std::uint32_t want =
                inside ? 0x100 + std::uint32_t(10 * (y / 2) + (x - 1) / 2) : Target::kUntouched;
            EXPECT_EQ(target.at(x, y), want) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(DrawScaled, OnlyTheAreaAskedForAndClippedToTheTarget) {
    // The picture hangs off the top left by one pixel; only screen column 1..2 is drawn.
    Target target{4, 3};
    const Rect done =
        draw_scaled(numbered_screen(), {1, 0, 2, 2}, identity_texels(), target.view(), {-1, -1, 2});
    EXPECT_EQ(done, (Rect{1, 0, 3, 3}));
    // clang-format off
    const std::uint32_t u = Target::kUntouched;
    const std::vector<std::uint32_t> expected = {
        u, 0x101, 0x101, 0x102,
        u, 0x10b, 0x10b, 0x10c,
        u, 0x10b, 0x10b, 0x10c,
    };
    // clang-format on
    EXPECT_EQ(target.pixels, expected);
}

// Into memory that is all 0, rows whose pixels are all colour 0 are not written, where
// colour 0 is the pixel 0; every other row is converted whole, its colour-0 pixels too.
TEST(DrawScaled, IntoZeroedMemoryLeavesBlackRowsUnwritten) {
    // Columns 1..3 are drawn. Row 0 is black; rows 1 and 3 have a colour only in the first
    // and the last column drawn; row 2 has one only in a column not drawn.
    Framebuffer screen(4, 4);
    screen.plot(1, 1, 5);
    screen.plot(0, 2, 9);
    screen.plot(3, 3, 7);
    std::array<std::uint32_t, 256> black_zero = identity_texels();
    black_zero[0] = 0;
    struct Case {
        const char* name;
        bool zeroed;
        const std::array<std::uint32_t, 256>& texels;
        int scale;
        std::vector<bool> rows_written;  // target rows
    };
    const Case cases[] = {
        {"zeroed", true, black_zero, 1, {false, true, false, true}},
        {"zeroed at scale 2",
         true,
         black_zero,
         2,
         {false, false, true, true, false, false, true, true}},
        {"memory in use", false, black_zero, 1, {true, true, true, true}},
        {"colour 0 not pixel 0", true, identity_texels(), 1, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target target{3 * c.scale, 4 * c.scale};
        PixelTarget view = target.view();
        view.zeroed = c.zeroed;
        (void)draw_scaled(screen, {1, 0, 3, 4}, c.texels, view, {-c.scale, 0, c.scale});
        for (int y = 0; y < target.height; ++y) {
            for (int x = 0; x < target.width; ++x) {
                const std::uint32_t want = c.rows_written[std::size_t(y)]
                                               ? c.texels[screen.at(1 + x / c.scale, y / c.scale)]
                                               : Target::kUntouched;
                EXPECT_EQ(target.at(x, y), want) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
}  // namespace qv

// Area-averaged scaling against its definition: hand-worked averages, flat areas, the
// picture's own size, and one-pixel lines that must stay one connected piece at every
// scale below 1.
#include "platform/backends/area_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv {
namespace {

// A picture of 32-bit pixels and a target filled with a marker.
struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels =
        std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0);

    std::uint32_t& at(int x, int y) { return pixels[std::size_t(y * width + x)]; }
    PixelSource source() const { return {pixels, width, height}; }
    PixelTarget target() {
        return {pixels.data(), int(width * sizeof(std::uint32_t)), width, height};
    }
};

Picture shrink(const Picture& from, int width, int height) {
    Picture to{width, height};
    std::fill(to.pixels.begin(), to.pixels.end(), 0xdeadbeefu);
    scale_by_area(from.source(), to.target());
    return to;
}

TEST(ScaleByArea, AveragesEachByteOverTheExactFootprint) {
    // Three pixels into two: the first shown pixel covers pixel 0 and half of pixel 1, the
    // second the other half of 1 and pixel 2. Each byte on its own: 30, 90, 150 give
    // (30 + 45) / 1.5 = 50 and (45 + 150) / 1.5 = 130; 0, 255, 0 give 85 twice.
    Picture row{3, 1};
    row.at(0, 0) = 0x01'1e'00'1eu;
    row.at(1, 0) = 0x01'5a'ff'5au;
    row.at(2, 0) = 0x01'96'00'96u;
    const Picture shown = shrink(row, 2, 1);
    EXPECT_EQ(shown.pixels, (std::vector<std::uint32_t>{0x01'32'55'32u, 0x01'82'55'82u}));

    // Two by two into one: the plain mean, rounded to the nearest value (10.5 -> 11).
    Picture square{2, 2};
    square.pixels = {0xff000000u | 0, 0xff000000u | 20, 0xff000000u | 21, 0xff000000u | 1};
    EXPECT_EQ(shrink(square, 1, 1).pixels, (std::vector<std::uint32_t>{0xff00000bu}));
}

TEST(ScaleByArea, KeepsAFlatAreaAndThePictureAtItsOwnSize) {
    Picture flat{60, 45};
    std::fill(flat.pixels.begin(), flat.pixels.end(), 0xff'a5'3c'07u);
    for (const auto& [w, h] : {std::pair{42, 31}, {30, 22}, {21, 15}, {20, 15}, {1, 1}, {59, 44}}) {
        const Picture shown = shrink(flat, w, h);
        for (std::uint32_t pixel : shown.pixels)
            ASSERT_EQ(pixel, 0xff'a5'3c'07u) << w << "x" << h;
    }
    Picture varied{7, 5};
    for (std::size_t i = 0; i < varied.pixels.size(); ++i)
        varied.pixels[i] = std::uint32_t(i * 0x01020304u);
    EXPECT_EQ(shrink(varied, 7, 5).pixels, varied.pixels);
}

// The lit pieces of a picture: pixels that are not black, joined to their eight neighbours.
int connected_pieces(Picture picture) {
    int pieces = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (picture.at(x, y) == 0) continue;
            ++pieces;
            stack.push_back({x, y});
            picture.at(x, y) = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx;
                        const int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height)
                            continue;
                        if (picture.at(nx, ny) == 0) continue;
                        picture.at(nx, ny) = 0;
                        stack.push_back({nx, ny});
                    }
                }
            }
        }
    }
    return pieces;
}

TEST(ScaleByArea, AOnePixelLineStaysOneConnectedRun) {
    constexpr int kSize = 60;
    struct Line {
        const char* name;
        int x0, y0, dx, dy, length;
    };
    const Line lines[] = {
        {"across", 3, 29, 1, 0, 54},  {"down", 31, 2, 0, 1, 55},      {"diagonal", 2, 4, 1, 1, 52},
        {"rising", 5, 57, 1, -1, 50}, {"on an edge", 0, 0, 1, 0, 60},
    };
    // 0.7, 0.5, 0.35 and 1/3 of the size.
    const int shown_sizes[] = {42, 30, 21, 20};
    for (const Line& line : lines) {
        Picture picture{kSize, kSize};
        for (int i = 0; i < line.length; ++i) {
            picture.at(line.x0 + i * line.dx, line.y0 + i * line.dy) = 0xffffffffu;
        }
        ASSERT_EQ(connected_pieces(picture), 1);
        for (int shown : shown_sizes) {
            EXPECT_EQ(connected_pieces(shrink(picture, shown, shown)), 1)
                << line.name << " at " << shown << "/" << kSize;
        }
    }
}

// A change redrawn in part: the shown part of a changed area covers every shown pixel whose
// footprint touches it, and scaling that part alone gives the whole picture's pixels there.
TEST(ScalePartByArea, RedrawsExactlyWhatAChangeTouches) {
    Picture before{60, 45};
    Picture after = before;
    for (int x = 17; x < 23; ++x)
        after.at(x, 30) = 0xff'ff'ff'ffu;
    const Rect changed{17, 30, 6, 1};
    constexpr int kShownWidth = 42;
    constexpr int kShownHeight = 31;
    Picture shown = shrink(before, kShownWidth, kShownHeight);
    const Rect part = shown_part(changed, 60, 45, shown.target());
    // 17 * 42 / 60 = 11.9 and 23 * 42 / 60 = 16.1; 30 * 31 / 45 = 20.67 and 31 * 31 / 45 = 21.36.
    EXPECT_EQ(part, (Rect{11, 20, 6, 2}));
    scale_part_by_area(after.source(), shown.target(), part);
    EXPECT_EQ(shown.pixels, shrink(after, kShownWidth, kShownHeight).pixels);
    EXPECT_TRUE(shown_part({}, 60, 45, shown.target()).empty());
}

TEST(ScaleScreenByArea, ConvertsThroughTheTexelsFirst) {
    Framebuffer screen(4, 2);
    screen.plot(0, 0, 1);
    screen.plot(1, 0, 1);
    std::array<std::uint32_t, 256> texels{};
    texels[0] = 0xff000000u;
    texels[1] = 0xff0000ffu;
    std::vector<std::uint32_t> pixels(2);
    scale_screen_by_area(screen, texels, {pixels.data(), int(2 * sizeof(std::uint32_t)), 2, 1});
    // The left shown pixel: half its footprint lit with 255, half black.
    EXPECT_EQ(pixels, (std::vector<std::uint32_t>{0xff000080u, 0xff000000u}));
}

}  // namespace
}  // namespace qv

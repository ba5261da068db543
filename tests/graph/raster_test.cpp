// Pixel conventions of the drawing primitives, pinned on tiny framebuffers: which pixels
// a line, a bar and a rectangle set, and that clipping never changes the pixels inside.
#include "platform/graph/raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr std::uint8_t kInk = 7;

// The framebuffer as rows of '.' (colour 0) and '#' (any other colour).
std::vector<std::string> picture(const Framebuffer& fb) {
    std::vector<std::string> rows;
    for (int y = 0; y < fb.height(); ++y) {
        std::string row;
        for (int x = 0; x < fb.width(); ++x)
            row += fb.at(x, y) == 0 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::string> expected;  // 8 x 6
};

// clang-format off
const std::vector<LineCase>& line_cases() {
    static const std::vector<LineCase> cases{
        {"horizontal",               1,  2,  6,  2,
         {"........", "........", ".######.", "........", "........", "........"}},
        {"horizontal backwards",     6,  2,  1,  2,
         {"........", "........", ".######.", "........", "........", "........"}},
        {"vertical",                 3,  0,  3,  5,
         {"...#....", "...#....", "...#....", "...#....", "...#....", "...#...."}},
        {"vertical backwards",       3,  5,  3,  1,
         {"........", "...#....", "...#....", "...#....", "...#....", "...#...."}},
        {"diagonal",                 0,  0,  5,  5,
         {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#.."}},
        {"anti-diagonal backwards",  5,  0,  0,  5,
         {".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        {"shallow",                  0,  1,  7,  3,
         {"........", "##......", "..####..", "......##", "........", "........"}},
        {"shallow backwards",        7,  3,  0,  1,
         {"........", "##......", "..####..", "......##", "........", "........"}},
        {"steep",                    1,  0,  3,  5,
         {".#......", ".#......", "..#.....", "..#.....", "...#....", "...#...."}},
        {"steep backwards",          3,  5,  1,  0,
         {".#......", ".#......", "..#.....", "..#.....", "...#....", "...#...."}},
        {"zero length",              4,  3,  4,  3,
         {"........", "........", "........", "....#...", "........", "........"}},
        {"crosses the left edge",   -3,  1,  2,  1,
         {"........", "###.....", "........", "........", "........", "........"}},
        {"crosses the right edge",   5,  4, 12,  4,
         {"........", "........", "........", "........", ".....###", "........"}},
        {"crosses the top edge",     6, -4,  6,  1,
         {"......#.", "......#.", "........", "........", "........", "........"}},
        {"crosses the bottom edge",  0,  3,  0,  9,
         {"........", "........", "........", "#.......", "#.......", "#......."}},
        {"passes outside",          -1, -1,  8, -1,
         {"........", "........", "........", "........", "........", "........"}},
    };
    return cases;
}
// clang-format on

TEST(DrawLine, SetsBothEndPointsAndTheBresenhamPixelsBetween) {
    for (const LineCase& c : line_cases()) {
        Framebuffer fb(8, 6);
        draw_line(fb, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(picture(fb), c.expected) << c.name;
    }
}

TEST(DrawLine, DrawsInTheGivenColourOnly) {
    Framebuffer fb(8, 6);
    draw_line(fb, 0, 0, 7, 5, 201);
    for (const std::uint8_t pixel : fb.pixels())
        EXPECT_TRUE(pixel == 0 || pixel == 201);
}

// Every line between two points of a grid that reaches well beyond all four edges of an
// 8 x 6 framebuffer: what lands inside must be exactly what the same line sets in that
// window of a framebuffer big enough to hold the whole line.
TEST(DrawLine, ClippingKeepsThePixelsOfTheUnclippedLine) {
    constexpr int kMargin = 40;
    std::vector<std::pair<int, int>> points;
    for (int y = -kMargin; y < 6 + kMargin; y += 9) {
        for (int x = -kMargin; x < 8 + kMargin; x += 7)
            points.emplace_back(x, y + (x & 3));
    }
    Framebuffer small(8, 6);
    Framebuffer large(8 + 2 * kMargin, 6 + 2 * kMargin);
    for (const auto& [x1, y1] : points) {
        for (const auto& [x2, y2] : points) {
            small = Framebuffer(8, 6);
            large = Framebuffer(8 + 2 * kMargin, 6 + 2 * kMargin);
            draw_line(small, x1, y1, x2, y2, kInk);
            draw_line(large, x1 + kMargin, y1 + kMargin, x2 + kMargin, y2 + kMargin, kInk);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(small.at(x, y), large.at(x + kMargin, y + kMargin))
                        << "line (" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2
                        << ") at pixel (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// The pixels that the definition of the rasterisation puts on a width x height
// framebuffer: pixel i of n along the major axis is round(i * d / n) along the minor
// one, halves rounded away from the start point. Only the steps whose major coordinate
// lies on the framebuffer are visited, so the end points may lie anywhere.
Framebuffer line_by_definition(int width, int height, int x1, int y1, int x2, int y2) {
    Framebuffer fb(width, height);
    const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    const bool x_major = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::llabs(x_major ? dx : dy), d = std::llabs(x_major ? dy : dx);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const std::int64_t start = x_major ? x1 : y1, sign = x_major ? sx : sy;
    const std::int64_t size = x_major ? width : height;
    for (std::int64_t at = 0; at < size; ++at) {
        const std::int64_t i = (at - start) * sign;
        if (i < 0 || i > n) continue;
        const std::int64_t k = n == 0 ? 0 : (2 * i * d + n) / (2 * n);
        const std::int64_t x = x1 + sx * (x_major ? i : k);
        const std::int64_t y = y1 + sy * (x_major ? k : i);
        if (x >= 0 && x < width && y >= 0 && y < height) fb.plot(int(x), int(y), kInk);
    }
    return fb;
}

// Lines whose end points lie far away, up to the 2^29 the rasteriser allows.
TEST(DrawLine, FarEndPointsGiveThePixelsOfTheDefinition) {
    struct Far {
        int x1, y1, x2, y2;
    };
    constexpr int kLimit = 1 << 29;
    const Far cases[] = {
        {-30000, 2, 30000, 4},          {30000, 5, -30000, 0},
        {3, -20000, 5, 20000},          {-32768, -32768, 32767, 32767},
        {32767, -25000, -32768, 25010}, {-9999, 7, 10008, -3},
        {4, 30000, 2, -30000},          {-20000, -14997, 20007, 15004},
        {-kLimit, 2, kLimit, 4},        {kLimit, -kLimit, -kLimit, kLimit - 7},
        {5, kLimit, 2, -kLimit},
    };
    for (const Far& c : cases) {
        Framebuffer fb(8, 6);
        draw_line(fb, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(picture(fb), picture(line_by_definition(8, 6, c.x1, c.y1, c.x2, c.y2)))
            << "line (" << c.x1 << ", " << c.y1 << ") - (" << c.x2 << ", " << c.y2 << ")";
    }
}

// Lines of every length up to beyond the framebuffer, in all directions and slopes,
// whole or clipped at either end or both: long lines are walked from both ends, and
// each end meets the other in the middle, for odd and even pixel counts alike.
TEST(DrawLine, LinesOfEveryLengthGiveThePixelsOfTheDefinition) {
    constexpr int kWidth = 48, kHeight = 40;
    const int starts[][2] = {{0, 0}, {47, 39}, {20, 17}, {-9, 25}, {31, -12}};
    for (const auto& [x1, y1] : starts) {
        for (int dx = -60; dx <= 60; dx += 5) {  // through 0: vertical and single-pixel lines too
            for (int dy = -57; dy <= 57; dy += 3) {
                const int x2 = x1 + dx, y2 = y1 + dy;
                Framebuffer fb(kWidth, kHeight);
                draw_line(fb, x1, y1, x2, y2, kInk);
                ASSERT_EQ(picture(fb), picture(line_by_definition(kWidth, kHeight, x1, y1, x2, y2)))
                    << "line (" << x1 << ", " << y1 << ") - (" << x2 << ", " << y2 << ")";
            }
        }
    }
}

struct BoxCase {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::string> bar;        // fill_bar, 8 x 6
    std::vector<std::string> rectangle;  // draw_rectangle, 8 x 6
};

// clang-format off
const std::vector<BoxCase>& box_cases() {
    static const std::vector<BoxCase> cases{
        {"corners inclusive",            1,  1,  5,  4,
         {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"},
         {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
        {"swapped corners",              5,  4,  1,  1,
         {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"},
         {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
        {"anti-diagonal corners",        5,  1,  1,  4,
         {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........"},
         {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"}},
        {"one pixel",                    3,  2,  3,  2,
         {"........", "........", "...#....", "........", "........", "........"},
         {"........", "........", "...#....", "........", "........", "........"}},
        {"one column",                   2,  1,  2,  3,
         {"........", "..#.....", "..#.....", "..#.....", "........", "........"},
         {"........", "..#.....", "..#.....", "..#.....", "........", "........"}},
        {"clipped at the top left",     -3, -2,  2,  1,
         {"###.....", "###.....", "........", "........", "........", "........"},
         {"..#.....", "###.....", "........", "........", "........", "........"}},
        {"clipped at the bottom right",  5,  3, 20, 10,
         {"........", "........", "........", ".....###", ".....###", ".....###"},
         {"........", "........", "........", ".....###", ".....#..", ".....#.."}},
        {"larger than the framebuffer", -1, -1,  8,  6,
         {"########", "########", "########", "########", "########", "########"},
         {"........", "........", "........", "........", "........", "........"}},
        {"outside",                      9,  0, 12,  5,
         {"........", "........", "........", "........", "........", "........"},
         {"........", "........", "........", "........", "........", "........"}},
    };
    return cases;
}
// clang-format on

TEST(FillBar, FillsEveryPixelBetweenTheCornersInclusive) {
    for (const BoxCase& c : box_cases()) {
        Framebuffer fb(8, 6);
        fill_bar(fb, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(picture(fb), c.bar) << c.name;
    }
}

TEST(DrawRectangle, DrawsTheFourEdgesWithTheirCorners) {
    for (const BoxCase& c : box_cases()) {
        Framebuffer fb(8, 6);
        draw_rectangle(fb, c.x1, c.y1, c.x2, c.y2, kInk);
        EXPECT_EQ(picture(fb), c.rectangle) << c.name;
    }
}

}  // namespace
}  // namespace qv

// The area a screen reports as touched since it was last asked: exactly the box around
// the pixels its drawing set, so that a display sends no more than changed, and nothing
// when nothing was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph/framebuffer.h"
#include "platform/graph/raster.h"

namespace qv {
namespace {

// The box around every pixel that is not 0.
TouchedArea set_pixels(const Framebuffer& fb) {
    TouchedArea box;
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.at(x, y) == 0) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
        }
    }
    return box;
}

struct Drawing {
    std::string name;
    std::function<void(Framebuffer&)> draw;
};

class TouchedAreaTest : public testing::TestWithParam<Drawing> {};

TEST_P(TouchedAreaTest, IsTheBoxAroundThePixelsSet) {
    Framebuffer fb(64, 48);
    EXPECT_EQ(fb.take_touched(), (TouchedArea{0, 0, 63, 47})) << "a new screen is new everywhere";
    EXPECT_TRUE(fb.take_touched().empty()) << "asked again, nothing was drawn since";
    GetParam().draw(fb);
    const TouchedArea touched = fb.take_touched();
    EXPECT_EQ(touched, set_pixels(fb));
    EXPECT_TRUE(fb.take_touched().empty());
}

// The parts hold every pixel set, lie within the whole box and within one band each, and
// come band by band from the top, left to right within a band.
void expect_parts_hold_the_pixels(const Framebuffer& fb, const TouchedArea& box,
                                  const std::vector<TouchedArea>& parts) {
    constexpr int kRows = Framebuffer::kBandRows;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TouchedArea& part = parts[i];
        EXPECT_FALSE(part.empty());
        EXPECT_GE(part.left, box.left);
        EXPECT_GE(part.top, box.top);
        EXPECT_LE(part.right, box.right);
        EXPECT_LE(part.bottom, box.bottom);
        EXPECT_EQ(part.top / kRows, part.bottom / kRows);
        if (i == 0) continue;
        const TouchedArea& before = parts[i - 1];
        EXPECT_TRUE(part.top / kRows > before.top / kRows ||
                    (part.top / kRows == before.top / kRows && part.left > before.right));
    }
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.at(x, y) == 0) continue;
            const bool held = std::ranges::any_of(parts, [&](const TouchedArea& part) {
                return x >= part.left && x <= part.right && y >= part.top && y <= part.bottom;
            });
            ASSERT_TRUE(held) << "pixel " << x << "," << y << " is in no part";
        }
    }
}

TEST_P(TouchedAreaTest, PartsHoldThePixelsSet) {
    Framebuffer fb(64, 48);
    std::vector<TouchedArea> bands;
    fb.take_touched(&bands);
    EXPECT_EQ(bands, (std::vector<TouchedArea>{{0, 0, 63, 15}, {0, 16, 63, 31}, {0, 32, 63, 47}}))
        << "a new screen is new in every band";
    GetParam().draw(fb);
    const TouchedArea box = fb.take_touched(&bands);
    expect_parts_hold_the_pixels(fb, box, bands);
    fb.take_touched(&bands);
    EXPECT_TRUE(bands.empty()) << "asked again, nothing was drawn since";
}

// Lines at every slope, through and off the screen, each taken on its own: the parts
// hold every pixel of the line, and far fewer columns than the whole box.
TEST(TouchedBands, HoldEveryLineAtEverySlope) {
    Framebuffer fb(1024, 768);
    std::vector<TouchedArea> bands;
    fb.take_touched();
    long band_width = 0;
    long box_width = 0;
    for (long i = 0; i < 400; ++i) {
        const int x1 = int((i * 7919) % 1400) - 200;
        const int y1 = int((i * 104729) % 1100) - 150;
        const int x2 = int((i * 1299709) % 1400) - 200;
        const int y2 = int((i * 15485863) % 1100) - 150;
        for (int y = 0; y < fb.height(); ++y)
            std::ranges::fill(fb.untouched_row(y), 0);
        draw_line(fb, x1, y1, x2, y2, 1);
        const TouchedArea box = fb.take_touched(&bands);
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " to " << x2 << "," << y2);
        expect_parts_hold_the_pixels(fb, box, bands);
        for (const TouchedArea& band : bands) {
            band_width += band.right - band.left + 1;
            box_width += box.right - box.left + 1;
        }
    }
    EXPECT_LT(band_width * 4, box_width) << "the parts follow the lines";
}

// A closed curve touches both of its sides in a band and not the inside between them.
TEST(TouchedBands, LeaveTheInsideOfACurveOut) {
    Framebuffer fb(1024, 768);
    fb.take_touched();
    draw_rectangle(fb, 100, 100, 900, 600, 1);
    std::vector<TouchedArea> parts;
    const TouchedArea box = fb.take_touched(&parts);
    expect_parts_hold_the_pixels(fb, box, parts);
    for (const TouchedArea& part : parts) {
        if (part.top > 100 && part.bottom < 600) {
            EXPECT_LT(part.right - part.left, 100) << "rows " << part.top << ".." << part.bottom;
        }
    }
}

TEST(TouchedBands, SpanOnlyTheRowsDrawnIn) {
    // Segments of a curve, a few rows each: a band's parts take only those rows, not all
    // of the band's.
    Framebuffer fb(1024, 768);
    fb.take_touched();
    draw_line(fb, 100, 35, 140, 37, 1);
    draw_line(fb, 600, 40, 610, 44, 1);
    fill_bar(fb, 300, 66, 310, 66, 1);
    std::vector<TouchedArea> parts;
    const TouchedArea box = fb.take_touched(&parts);
    expect_parts_hold_the_pixels(fb, box, parts);
    for (const TouchedArea& part : parts) {
        if (part.top >= 64) {
            EXPECT_EQ(part.top, 66);
            EXPECT_EQ(part.bottom, 66);
        } else {
            EXPECT_GE(part.top, 35) << part.left << ".." << part.right;
            EXPECT_LE(part.bottom, 44) << part.left << ".." << part.right;
        }
    }
}

TEST(TouchedBands, ClearedScreenIsNewEverywhere) {
    Framebuffer fb(1024, 768);
    fb.take_touched();
    draw_line(fb, 3, 4, 900, 700, 5);
    fb.take_touched();
    fb.clear();
    EXPECT_TRUE(std::all_of(fb.pixels().begin(), fb.pixels().end(),
                            [](std::uint8_t pixel) { return pixel == 0; }));
    std::vector<TouchedArea> parts;
    EXPECT_EQ(fb.take_touched(&parts), (TouchedArea{0, 0, 1023, 767}));
    ASSERT_EQ(parts.size(), std::size_t(768 / Framebuffer::kBandRows));
    for (const TouchedArea& part : parts) {
        EXPECT_EQ(part.left, 0);
        EXPECT_EQ(part.right, 1023);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, TouchedAreaTest,
    testing::Values(
        Drawing{"Nothing", [](Framebuffer&) {}},
        Drawing{"Point", [](Framebuffer& fb) { draw_line(fb, 5, 7, 5, 7, 1); }},
        Drawing{"ShallowLine", [](Framebuffer& fb) { draw_line(fb, 3, 4, 40, 9, 1); }},
        Drawing{"SteepLineBackwards", [](Framebuffer& fb) { draw_line(fb, 30, 40, 25, 2, 1); }},
        Drawing{"LongLineBothWays", [](Framebuffer& fb) { draw_line(fb, 60, 1, 2, 45, 1); }},
        Drawing{"LineFromFarOff", [](Framebuffer& fb) { draw_line(fb, -3000, -500, 20, 30, 1); }},
        Drawing{"LineThroughTheScreen",
                [](Framebuffer& fb) { draw_line(fb, -100, 60, 200, -20, 1); }},
        Drawing{"LineMissingTheScreen",
                [](Framebuffer& fb) { draw_line(fb, -100, -10, 300, -1, 1); }},
        Drawing{"TwoLines",
                [](Framebuffer& fb) {
                    draw_line(fb, 1, 1, 4, 3, 1);
                    draw_line(fb, 50, 40, 55, 30, 1);
                }},
        Drawing{"ClippedBar", [](Framebuffer& fb) { fill_bar(fb, 50, 40, 90, 70, 1); }},
        Drawing{"Rectangle", [](Framebuffer& fb) { draw_rectangle(fb, 10, 10, 3, 20, 1); }},
        Drawing{"Plot", [](Framebuffer& fb) { fb.plot(9, 33, 1); }},
        Drawing{"WholeRow", [](Framebuffer& fb) { std::ranges::fill(fb.row(12), 1); }}),
    [](const testing::TestParamInfo<Drawing>& info) { return info.param.name; });

}  // namespace
}  // namespace qv

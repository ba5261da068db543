// The area a screen reports as touched since it was last asked: exactly the box around
// the pixels its drawing set, so that a display sends no more than changed, and nothing
// when nothing was drawn.
#include <gtest/gtest.h>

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

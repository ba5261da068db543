// Where the screen goes in an output of any size, and drawing a part of it into a picture
// below full size the same as drawing it all.
#include "platform/backends/screen_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backends/area_scaler.h"

namespace qv {
namespace {

struct FitCase {
    int width, height;  // the output
    ScreenView view;
};

// clang-format off
const FitCase kFitCases[] = {
    {1024,  768, {{0, 0, 1024, 768}, 1}},
    {1280, 1024, {{128, 128, 1024, 768}, 1}},
    {2100, 1600, {{26, 32, 2048, 1536}, 2}},   // the whole picture, never off the edge
    {2560, 1600, {{256, 32, 2048, 1536}, 2}},
    {1280,  720, {{160, 0, 960, 720}, 0}},     // below 1x: the largest of its shape
    {1366,  700, {{216, 0, 933, 700}, 0}},
    { 700,  450, {{50, 0, 600, 450}, 0}},
    { 300,  200, {{17, 0, 266, 200}, 0}},      // the preview of a screensaver
    { 300,  300, {{0, 37, 300, 225}, 0}},      // the width limits
    { 256,  192, {{0, 0, 256, 192}, 0}},
};
// clang-format on

TEST(FitView, LargestWholeScaleOrLargestShapeThatFitsCentred) {
    for (const FitCase& c : kFitCases) {
        EXPECT_EQ(fit_view(c.width, c.height, 1024, 768), c.view) << c.width << "x" << c.height;
    }
}

TEST(FitView, BordersAndPictureCoverTheOutputOnce) {
    for (const FitCase& c : kFitCases) {
        std::vector<int> covered(std::size_t(c.width) * std::size_t(c.height), 0);
        const auto cover = [&](const Rect& r) {
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    ++covered[std::size_t(y) * std::size_t(c.width) + std::size_t(x)];
        };
        cover(c.view.shown);
        for (const Rect& border : borders(c.view, c.width, c.height))
            if (!border.empty()) cover(border);
        EXPECT_TRUE(std::ranges::all_of(covered, [](int n) { return n == 1; }))
            << c.width << "x" << c.height;
    }
}

// A screen with a few lines on it, drawn below full size as a whole; then a part of it
// changed and only that part drawn: the picture must be the one drawn afresh.
TEST(DrawView, APartBelowFullSizeDrawsAsTheWholeWould) {
    std::array<std::uint32_t, 256> texels{};
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = std::uint32_t(i * 0x010203u);
    Framebuffer screen;
    for (int x = 0; x < 1024; ++x)
        screen.plot(x, 300, 15);
    const ScreenView view = fit_view(700, 450, 1024, 768);
    ASSERT_EQ(view.scale, 0);
    const auto picture = [&] {
        return std::vector<std::uint32_t>(std::size_t(view.shown.w) * std::size_t(view.shown.h));
    };
    std::vector<std::uint32_t> updated = picture();
    const PixelTarget target{updated.data(), view.shown.w * 4, view.shown.w, view.shown.h};
    draw_view(screen, {0, 0, 1024, 768}, texels, target, view);
    for (int y = 500; y < 520; ++y)
        screen.plot(401, y, 40);
    const Rect written = draw_view(screen, {401, 500, 1, 20}, texels, target, view);
    EXPECT_FALSE(written.empty());

    std::vector<std::uint32_t> afresh = picture();
    scale_screen_by_area(screen, texels,
                         {afresh.data(), view.shown.w * 4, view.shown.w, view.shown.h});
    EXPECT_EQ(updated, afresh);
}

}  // namespace
}  // namespace qv

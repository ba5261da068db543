// How the screen is shown in an output of any size (a window, another program's window, a
// canvas): at the largest whole scale that fits, each screen pixel a sharp square block, or
// where even its own size does not fit, at the largest size of its shape that does, each
// shown pixel the area average of the screen pixels under it; centred, on black.
#pragma once

#include <array>
#include <cstdint>

#include "platform/backends/scaled_picture.h"
#include "platform/graph/framebuffer.h"

namespace qv {

struct ScreenView {
    Rect shown;     // where the picture lies in the output
    int scale = 1;  // screen pixels to a side of a block; 0: area-averaged to shown's size
    friend bool operator==(const ScreenView&, const ScreenView&) = default;
};

// The largest width x height of the picture's shape (width : height, rounded down) within
// an area, at least 1 x 1.
struct Size {
    int w = 0;
    int h = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
Size fit_shape(int area_width, int area_height, int width, int height);

// Where a width x height picture is shown in an output_width x output_height output.
ScreenView fit_view(int output_width, int output_height, int width, int height);

// The parts of the output around the picture, which show black: up to four rectangles,
// some of them perhaps empty.
std::array<Rect, 4> borders(const ScreenView& view, int output_width, int output_height);

// Converts what `area` of the screen shows into `target`, the picture at the view's size
// (shown.w x shown.h, its own top-left at 0, 0). Returns the part of the target written.
Rect draw_view(const Framebuffer& screen, const Rect& area,
               const std::array<std::uint32_t, 256>& texels, const PixelTarget& target,
               const ScreenView& view);

}  // namespace qv

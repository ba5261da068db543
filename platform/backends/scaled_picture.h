// Putting the 8-bit screen into a window's 32-bit pixels: where the picture goes in an
// output of any size (the largest whole scale that fits, centred), and converting the part
// of the screen that changed since the last frame, each screen pixel a sharp square block.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/graph/framebuffer.h"
#include "platform/graph/rect.h"

namespace qv {

// Where a width x height picture sits in an output: its top-left pixel and the size of one
// picture pixel. The scale is the largest whole number at which it fits, at least 1; an
// output smaller than the picture shows its middle.
struct Placement {
    int x = 0;
    int y = 0;
    int scale = 1;
    friend bool operator==(const Placement&, const Placement&) = default;
};
Placement place_picture(int output_width, int output_height, int width, int height);

// 32-bit pixels row by row; `pitch` is the distance between rows in bytes. `zeroed` says
// that every pixel is 0 now (new memory), so that pixels of value 0 need not be written:
// the pages of a new shared picture that stay black are then never touched.
struct PixelTarget {
    void* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    bool zeroed = false;
};

// Whether the `count` screen pixels from `from` all have `colour`.
bool all_one_colour(const std::uint8_t* from, int count, std::uint8_t colour);

// The target rectangle that `area` of the screen covers at `at`, clipped to a target of
// width x height: where draw_scaled writes it.
Rect scaled_area(const Rect& area, const Placement& at, int width, int height);

// Converts `area` of the screen through `texels` (one 32-bit value per colour index) into
// the target at `at`, clipped to the target. Returns the target rectangle it wrote.
Rect draw_scaled(const Framebuffer& screen, const Rect& area,
                 const std::array<std::uint32_t, 256>& texels, const PixelTarget& target,
                 const Placement& at);

}  // namespace qv

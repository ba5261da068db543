// Showing a picture smaller than its own size without losing lines: each shown pixel is
// the average of the picture's pixels under it, each weighted by how much of it the shown
// pixel covers (a box filter over the exact footprint). Each of a 32-bit pixel's four
// bytes is averaged on its own, so any channel order works (RGBA for a canvas, the
// window's texture format). At the picture's own size the picture is copied unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/backends/scaled_picture.h"
#include "platform/graph/framebuffer.h"

namespace qv {

// A picture of 32-bit pixels, row after row without gaps.
struct PixelSource {
    std::span<const std::uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// Fills the whole target (no larger than the source either way) with the area averages of
// the source. Rounds each average to the nearest byte value, so a flat area keeps its
// colour exactly. The sums are exact in 32 bits per byte for pictures of up to 16 million
// pixels (the screen has 786,432).
void scale_by_area(const PixelSource& source, const PixelTarget& target);

// The same for `part` of the target only (clipped to it); the rest is left as it is.
void scale_part_by_area(const PixelSource& source, const PixelTarget& target, const Rect& part);

// The part of a target that shows `area` of a width x height source: every shown pixel
// whose footprint touches it.
Rect shown_part(const Rect& area, int width, int height, const PixelTarget& target);

// The same for the screen, its colour indices converted through `texels` first.
void scale_screen_by_area(const Framebuffer& screen, const std::array<std::uint32_t, 256>& texels,
                          const PixelTarget& target);
void scale_screen_part_by_area(const Framebuffer& screen,
                               const std::array<std::uint32_t, 256>& texels,
                               const PixelTarget& target, const Rect& part);

}  // namespace qv

// The drawing primitives on a framebuffer: one-pixel solid lines, filled bars and
// rectangle outlines. Everything is clipped to the framebuffer; coordinates may lie far
// outside it: anywhere in the 16-bit range that the program uses, and in fact up to 2^29
// in magnitude, where the line arithmetic's 64-bit products still fit.
#pragma once

#include <cstdint>

#include "platform/graph/framebuffer.h"

namespace qv {

// Sets the pixels of the Bresenham line from (x1, y1) to (x2, y2), both end points
// included; a zero-length line sets one pixel. The pixels that fall inside the
// framebuffer are exactly those an unclipped line would set there. Each of these
// functions returns the number of pixels it set.
std::uint64_t draw_line(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour);

// Fills every pixel with min(x1, x2) <= x <= max(x1, x2) and min(y1, y2) <= y <= max(y1, y2).
std::uint64_t fill_bar(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour);

// Draws the four one-pixel edges of the rectangle with the given corners, corners included.
std::uint64_t draw_rectangle(Framebuffer& fb, int x1, int y1, int x2, int y2, std::uint8_t colour);

}  // namespace qv

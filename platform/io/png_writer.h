// Screenshots: a framebuffer written as an 8-bit indexed PNG, so that every pixel keeps its
// palette index and two screenshots can be compared byte for byte.
#pragma once

#include <cstdio>

#include "platform/graph/framebuffer.h"
#include "platform/graph/palette.h"

namespace qv {

// Writes fb to out as a PNG whose palette is `palette` (8 bits per channel) up to the
// highest index fb uses, as small as its encoder makes it (png_writer.cpp).
// Throws std::runtime_error when that fails: the system's reason for a failed write
// ("No space left on device"), or "out of memory" when the compressor has no room for its
// state.
void write_indexed_png(std::FILE* out, const Framebuffer& fb,
                       const Palette& palette = vga_palette_8bit());

}  // namespace qv

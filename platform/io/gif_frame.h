// One frame of a recording as the GIF file holds it, made as small as the format lets a
// frame be on its own: the pixels that stay as they were are transparent wherever that
// makes the compressed data shorter, and the frame brings a colour table of just the
// colours it shows (with a smaller code size) when that costs less than the codes it
// saves over the file's whole palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/graph/framebuffer.h"
#include "platform/graph/palette.h"
#include "platform/graph/rect.h"
#include "platform/io/gif_lzw.h"

namespace qv {

struct GifFrameData {
    std::vector<Rgb> local_colours;  // a power of two of them; empty: the file's palette
    int transparent = -1;            // the index that shows the frame before; -1: none
    int code_size = 8;
    std::span<const std::uint8_t> data;  // the compressed pixels, without sub-block lengths
};

class GifFrameEncoder {
  public:
    explicit GifFrameEncoder(const Palette& palette);

    // `rect` of `now`; where `before` (the screen under the frame, or nullptr) already
    // shows a pixel's colour, the pixel may be left transparent. The result stays valid
    // until the next call.
    const GifFrameData& encode(const Framebuffer& now, const Framebuffer* before, Rect rect);

  private:
    void survey(const Framebuffer& now, const Framebuffer* before, Rect rect);
    // The frame through the file's palette, once surveyed.
    void compress_through_palette(const Framebuffer& now, const Framebuffer* before, Rect rect);

    Palette palette_;
    std::array<std::uint8_t, 256> first_of_colour_{};  // the first index with each one's colour
    GifLzw lzw_;
    std::array<std::uint8_t, 256> shown_{};  // the indices changed pixels show
    bool stays_ = false;                     // some pixel shows as it did
    GifFrameData frame_;
};

}  // namespace qv

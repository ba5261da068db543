#include "platform/io/web/page_canvas.h"

#include <algorithm>

#include "platform/graph/palette.h"

extern "C" {
// Puts width x height RGBA pixels on the canvas (nothing when the page has none).
void qv_page_show(const std::uint32_t* pixels);
}

namespace qv {
namespace {

// The palette as canvas pixels: bytes R, G, B, A in memory.
std::array<std::uint32_t, 256> palette_pixels() {
    std::array<std::uint32_t, 256> pixels{};
    const Palette& palette = vga_palette_8bit();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgb c = palette[i];
        pixels[i] = 0xff000000u | std::uint32_t(c.b) << 16 | std::uint32_t(c.g) << 8 | c.r;
    }
    return pixels;
}

}  // namespace

PageCanvas::PageCanvas() : palette_(palette_pixels()) {}

void PageCanvas::show(const Framebuffer& screen) {
    const auto indices = screen.pixels();
    if (std::equal(indices.begin(), indices.end(), shown_.begin(), shown_.end())) return;
    shown_.assign(indices.begin(), indices.end());
    pixels_.resize(indices.size());
    std::transform(indices.begin(), indices.end(), pixels_.begin(),
                   [this](std::uint8_t index) { return palette_[index]; });
    qv_page_show(pixels_.data());
}

}  // namespace qv

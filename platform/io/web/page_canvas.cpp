#include "platform/io/web/page_canvas.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/backends/area_scaler.h"
#include "platform/graph/palette.h"

extern "C" {
// Puts width x height RGBA pixels on the canvas (nothing when the page has none).
void qv_page_show(const std::uint32_t* pixels);

// Called by the page: shrinks a width x height RGBA picture into shown_width x
// shown_height RGBA pixels at `shown` by area averaging, for a canvas smaller than the
// screen. It only reads and writes the memory it is given, so the page may call it at
// any time, also while the program sleeps and after it has ended.
EMSCRIPTEN_KEEPALIVE void qv_page_scale(const std::uint32_t* pixels, int width, int height,
                                        std::uint32_t* shown, int shown_width, int shown_height) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    qv::scale_by_area({{pixels, count}, width, height},
                      {shown, int(shown_width * sizeof(std::uint32_t)), shown_width, shown_height});
}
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

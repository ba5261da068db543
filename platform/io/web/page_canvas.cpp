#include "platform/io/web/page_canvas.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/backends/area_scaler.h"
#include "platform/backends/scaled_picture.h"
#include "platform/graph/palette.h"

extern "C" {
// Puts the screen's width x height RGBA pixels on the canvas (nothing when the page has
// none); only the area at x, y of w x h has changed since the last time.
void qv_page_show(const std::uint32_t* pixels, int x, int y, int w, int h);

// Called by the page: area-averages a width x height RGBA picture into the shown_width x
// shown_height RGBA pixels at `shown`, for a canvas smaller than the screen, there only
// where the area at x, y of w x h of the picture shows; writes that part of `shown` as
// left, top, width, height to `part`. It only reads and writes the memory it is given, so
// the page may call it at any time, also while the program sleeps and after it has ended.
EMSCRIPTEN_KEEPALIVE void qv_page_scale(const std::uint32_t* pixels, int width, int height,
                                        std::uint32_t* shown, int shown_width, int shown_height,
                                        int x, int y, int w, int h, int* part) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const qv::PixelTarget target{shown, int(shown_width * sizeof(std::uint32_t)), shown_width,
                                 shown_height};
    const qv::Rect changed = qv::shown_part({x, y, w, h}, width, height, target);
    qv::scale_part_by_area({{pixels, count}, width, height}, target, changed);
    part[0] = changed.x;
    part[1] = changed.y;
    part[2] = changed.w;
    part[3] = changed.h;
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
    const bool first =
        !shown_ || shown_->width() != screen.width() || shown_->height() != screen.height();
    const Rect changed =
        first ? Rect{0, 0, screen.width(), screen.height()} : changed_rect(screen, *shown_);
    if (changed.empty()) return;
    shown_ = screen;
    pixels_.resize(std::size_t(screen.width()) * std::size_t(screen.height()));
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
        const auto row = screen.row(y).subspan(std::size_t(changed.x), std::size_t(changed.w));
        std::transform(row.begin(), row.end(),
                       pixels_.begin() + std::ptrdiff_t(y) * screen.width() + changed.x,
                       [this](std::uint8_t index) { return palette_[index]; });
    }
    qv_page_show(pixels_.data(), changed.x, changed.y, changed.w, changed.h);
}

}  // namespace qv

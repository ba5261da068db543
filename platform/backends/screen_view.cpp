/*
 * Works out where the screen's picture lies in an output and how large it is, and converts changed
 * parts of it. The scale that fit_view picks later decides in draw_view between whole blocks and
 * area averaging.
 */
#include "platform/backends/screen_view.h"

#include <algorithm>

#include "platform/backends/area_scaler.h"

namespace qv {

Size fit_shape(int area_width, int area_height, int width, int height) {
    // Whichever side limits: the full width where its height fits, else the full height.
    if (long(area_width) * height <= long(area_height) * width) {
        return {std::max(1, area_width), std::max(1, int(long(area_width) * height / width))};
    }
    // An 800 x 500 area and a 1024 x 768 picture come here, as 614400 > 512000, and give 666 x
    // 500.
    return {std::max(1, int(long(area_height) * width / height)), std::max(1, area_height)};
}

ScreenView fit_view(int output_width, int output_height, int width, int height) {
    // Whole division gives 0 once either side is too small; width and height must not be 0.
    const int scale = std::min(output_width / width, output_height / height);
    const Size size = scale >= 1 ? Size{scale * width, scale * height}
                                 : fit_shape(output_width, output_height, width, height);
    return {{(output_width - size.w) / 2, (output_height - size.h) / 2, size.w, size.h},
            std::max(scale, 0)};
}

std::array<Rect, 4> borders(const ScreenView& view, int output_width, int output_height) {
    const Rect& p = view.shown;
    // The bars above and below take the corners, so the four never overlap.
    return {{
        {0, 0, output_width, p.y},                                // above
        {0, p.y + p.h, output_width, output_height - p.y - p.h},  // below
        {0, p.y, p.x, p.h},                                       // left
        {p.x + p.w, p.y, output_width - p.x - p.w, p.h},          // right
    }};
}

Rect draw_view(const Framebuffer& screen, const Rect& area,
               const std::array<std::uint32_t, 256>& texels, const PixelTarget& target,
               const ScreenView& view) {
    // The target holds the picture alone, so view.shown's offset must not be added here.
    if (view.scale >= 1) return draw_scaled(screen, area, texels, target, {0, 0, view.scale});
    const Rect part = shown_part(area, screen.width(), screen.height(), target);
    scale_screen_part_by_area(screen, texels, target, part);
    return part;
}

}  // namespace qv

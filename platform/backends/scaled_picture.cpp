#include "platform/backends/scaled_picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv {

Placement place_picture(int output_width, int output_height, int width, int height) {
    const int scale = std::max(1, std::min(output_width / width, output_height / height));
    // Halving a negative difference rounds towards zero, so a too small output shows the
    // middle of the picture.
    return {(output_width - scale * width) / 2, (output_height - scale * height) / 2, scale};
}

namespace {

// `count` pixels through `texels`, eight at a time from one load: every store could
// change the source bytes as far as the compiler knows, so it would load each anew.
void convert_row(const std::uint8_t* from, std::uint32_t* out, int count,
                 const std::array<std::uint32_t, 256>& texels) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, from + i, sizeof eight);
        if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
        // Runs of one colour (cleared screens, bars, the background) are one look-up.
        if (eight == (eight & 0xff) * 0x0101010101010101U) {
            std::fill_n(out + i, 8, texels[eight & 0xff]);
            continue;
        }
        for (int k = 0; k < 8; ++k)
            out[i + k] = texels[(eight >> (8 * k)) & 0xff];
    }
    for (; i < count; ++i)
        out[i] = texels[from[i]];
}

}  // namespace

bool all_one_colour(const std::uint8_t* from, int count, std::uint8_t colour) {
    const std::uint64_t eight_of_it = colour * std::uint64_t{0x0101010101010101};
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, from + i, sizeof eight);
        if (eight != eight_of_it) return false;
    }
    for (; i < count; ++i) {
        if (from[i] != colour) return false;
    }
    return true;
}

Rect scaled_area(const Rect& area, const Placement& at, int width, int height) {
    const int scale = at.scale;
    return intersect({at.x + area.x * scale, at.y + area.y * scale, area.w * scale, area.h * scale},
                     {0, 0, width, height});
}

Rect draw_scaled(const Framebuffer& screen, const Rect& area,
                 const std::array<std::uint32_t, 256>& texels, const PixelTarget& target,
                 const Placement& at) {
    const int scale = at.scale;
    const Rect visible = scaled_area(area, at, target.width, target.height);
    if (visible.empty()) return {};
    const auto target_row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target.pixels) +
                                                std::ptrdiff_t(y) * target.pitch) +
               visible.x;
    };
    const std::size_t row_bytes = std::size_t(visible.w) * sizeof(std::uint32_t);
    // A frame's parts are mostly out of the caches by the time they are shown, and the
    // screen's rows (and a whole picture's) lie a pitch apart: asking for all of them first
    // lets the fetches overlap.
    for (int y = visible.y; y < visible.y + visible.h; ++y) {
        __builtin_prefetch(screen.row((y - at.y) / scale).data() + (visible.x - at.x) / scale);
        __builtin_prefetch(target_row(y), 1);
    }
    // Into zeroed memory, rows of colour 0 are left as they are.
    const bool skip_black = target.zeroed && texels[0] == 0;
    const int source_x = (visible.x - at.x) / scale;
    const int source_count = (visible.x + visible.w - 1 - at.x) / scale - source_x + 1;
    for (int y = visible.y; y < visible.y + visible.h; ++y) {
        std::uint32_t* const out = target_row(y);
        const auto source = screen.row((y - at.y) / scale);
        if (skip_black && all_one_colour(source.data() + source_x, source_count, 0)) continue;
        // The rows of one block are the same: convert the first, copy the others.
        if (y > visible.y && (y - at.y) % scale != 0) {
            std::memcpy(out, target_row(y - 1), row_bytes);
            continue;
        }
        if (scale == 1) {  // the common case
            convert_row(source.data() + (visible.x - at.x), out, visible.w, texels);
            continue;
        }
        int x = source_x;
        int left_in_block = scale - (visible.x - at.x) % scale;
        for (int i = 0; i < visible.w; ++i) {
            out[i] = texels[source[std::size_t(x)]];
            if (--left_in_block == 0) {
                ++x;
                left_in_block = scale;
            }
        }
    }
    return visible;
}

}  // namespace qv

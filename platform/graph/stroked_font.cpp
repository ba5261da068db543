// Text drawing with the stroked fonts.
#include "platform/graph/stroked_font.h"

#include <algorithm>
#include <array>

#include "platform/graph/hershey_fonts.h"
#include "platform/graph/raster.h"

namespace qv {

namespace {

// Sizes 1..10. Size 4 is the design size; 5 and 6 are the two the menu screen uses.
constexpr std::array<Magnification, 10> kMagnifications{
    {{1, 2}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

// Integer division truncates toward zero, which is the rounding the placement asks for.
int scaled(int units, Magnification scale) {
    return units * scale.mul / scale.div;
}

}  // namespace

const StrokedFont* find_stroked_font(std::string_view id) {
    for (const StrokedFont* font : {&kTriplexFont, &kScriptFont}) {
        if (font->id == id) return font;
    }
    return nullptr;
}

Magnification magnification(int size) {
    const int clamped = std::clamp(size, 1, int(kMagnifications.size()));
    return kMagnifications[std::size_t(clamped - 1)];
}

std::uint64_t draw_text(Framebuffer& fb, const StrokedFont& font, Magnification scale, int x, int y,
                        std::string_view text, std::uint8_t colour) {
    std::uint64_t pixels = 0;
    const int baseline = y + scaled(font.ascent + font.descent, scale);
    int pen = 0;
    for (const char c : text) {
        const StrokeGlyph* glyph = font.glyph(c);
        if (glyph == nullptr) continue;
        bool pen_down = false;  // a polyline has a point to continue from
        int last_x = 0;
        int last_y = 0;
        for (const StrokePoint& point : font.points.subspan(glyph->first, glyph->count)) {
            if (point == kStrokePenUp) {
                pen_down = false;
                continue;
            }
            const int px = x + scaled(pen + point.x, scale);
            const int py = baseline - scaled(point.up, scale);
            // A polyline's first point is drawn on its own, so a one-point stroke is a dot.
            pixels += draw_line(fb, pen_down ? last_x : px, pen_down ? last_y : py, px, py, colour);
            pen_down = true;
            last_x = px;
            last_y = py;
        }
        pen += glyph->advance;
    }
    return pixels;
}

std::uint64_t draw_text(Framebuffer& fb, const StrokedFont& font, int size, int x, int y,
                        std::string_view text, std::uint8_t colour) {
    return draw_text(fb, font, magnification(size), x, y, text, colour);
}

}  // namespace qv

// Stroked (vector) fonts and the drawing of text with them. A glyph is a few polylines in
// design units; text is drawn by scaling every point with the magnification of the text
// size, truncating toward zero, and joining the points with one-pixel lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graph/framebuffer.h"

namespace qv {

// A point of a glyph in design units: x to the right of the glyph's left edge, up above
// the baseline. kStrokePenUp between two points starts a new polyline.
struct StrokePoint {
    std::int8_t x;
    std::int8_t up;
    friend constexpr bool operator==(StrokePoint, StrokePoint) = default;
};
inline constexpr StrokePoint kStrokePenUp{-128, -128};

// One glyph: points[first .. first + count) of its font, and how far the pen moves on.
struct StrokeGlyph {
    std::uint16_t first;
    std::uint16_t count;
    std::int16_t advance;
};

struct StrokedFont {
    static constexpr int kFirstChar = 32;  // glyphs[0] is ' ', then ASCII in order
    std::string_view id;                   // the four-letter identifier, "TRIP" or "SCRI"
    int ascent;                            // design units above the baseline
    int descent;                           // design units below it
    std::span<const StrokeGlyph> glyphs;
    std::span<const StrokePoint> points;

    // The glyph for a character, or null when the font has none.
    const StrokeGlyph* glyph(char c) const {
        const int index = int(static_cast<unsigned char>(c)) - kFirstChar;
        if (index < 0 || std::size_t(index) >= glyphs.size()) return nullptr;
        return &glyphs[std::size_t(index)];
    }
};

// The fonts compiled into the program: "TRIP" (Triplex) and "SCRI" (Script); null for
// any other identifier.
const StrokedFont* find_stroked_font(std::string_view id);

// Design units are scaled by mul / div.
struct Magnification {
    int mul;
    int div;
    friend constexpr bool operator==(Magnification, Magnification) = default;
};

// The magnification of text size 1..10; size 4 is the design size. Sizes outside 1..10
// are taken as the nearest of them.
Magnification magnification(int size);

// Draws text with its top-left corner at (x, y): the first character starts at x and the
// baseline is at y + trunc((ascent + descent) * mul / div). A point (px, up) of a
// character whose pen position is pen (design units from the start of the text) lands on
// (x + trunc((pen + px) * mul / div), baseline - trunc(up * mul / div)). Characters the
// font has no glyph for draw nothing and do not move the pen. Returns the number of
// pixels the strokes set.
std::uint64_t draw_text(Framebuffer& fb, const StrokedFont& font, Magnification scale, int x, int y,
                        std::string_view text, std::uint8_t colour);
std::uint64_t draw_text(Framebuffer& fb, const StrokedFont& font, int size, int x, int y,
                        std::string_view text, std::uint8_t colour);

}  // namespace qv

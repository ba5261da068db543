// Stroked text: the placement rule on a hand-made font, then the layout the menu screen
// relies on with the two real fonts.
#include "platform/graph/stroked_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/raster.h"

namespace qv {
namespace {

// ' ' advances 5; '!' is a stroke from 1 below the baseline to 2 above it at x 1, advance 5;
// '"' is a single point (a dot) at (0, 0), advance 3.
constexpr StrokePoint kTestPoints[] = {{1, -1}, {1, 2}, {0, 0}};
constexpr StrokeGlyph kTestGlyphs[] = {{0, 0, 5}, {0, 2, 5}, {2, 1, 3}};
constexpr StrokedFont kTestFont{"TEST", 3, 2, kTestGlyphs, kTestPoints};

std::vector<std::string> picture(const Framebuffer& fb) {
    std::vector<std::string> rows;
    for (int y = 0; y < fb.height(); ++y) {
        std::string row;
        for (int x = 0; x < fb.width(); ++x)
            row += fb.at(x, y) == 0 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// At 4/3 the baseline is y + trunc(5 * 4/3) = y + 6. Each '!' runs from
// baseline - trunc(-4/3) = baseline + 1 (truncated toward zero, not down) up to
// baseline - trunc(8/3) = baseline - 2. The second '!' sits at x + trunc((5 + 1) * 4/3) =
// x + 8: the pen position and the point are added before scaling.
TEST(DrawText, PlacesScaledPointsByTheTopLeftRule) {
    struct Case {
        const char* name;
        std::string_view text;
        std::vector<std::string> expected;  // 16 x 12, text at (1, 2)
    };
    const std::vector<std::string> two_bars{
        "................", "................", "................", "................",
        "................", "................", "..#......#......", "..#......#......",
        "..#......#......", "..#......#......", "................", "................"};
    const Case cases[] = {
        {"two characters", "!!", two_bars},
        {"characters without a glyph are skipped", std::string_view("!\x7f#\x80!", 5), two_bars},
        {"space advances",
         "! !",
         {"................", "................", "................", "................",
          "................", "................", "..#............#", "..#............#",
          "..#............#", "..#............#", "................", "................"}},
        {"a one-point stroke is a dot",
         "\"!",
         {"................", "................", "................", "................",
          "................", "................", "......#.........", "......#.........",
          ".#....#.........", "......#.........", "................", "................"}},
    };
    for (const Case& c : cases) {
        Framebuffer fb(16, 12);
        draw_text(fb, kTestFont, Magnification{4, 3}, 1, 2, c.text, 9);
        EXPECT_EQ(picture(fb), c.expected) << c.name;
    }
}

TEST(DrawText, SizeSelectsTheMagnification) {
    EXPECT_EQ(magnification(4), (Magnification{1, 1}));
    EXPECT_EQ(magnification(5), (Magnification{4, 3}));
    EXPECT_EQ(magnification(6), (Magnification{5, 3}));
    for (int size = 2; size <= 10; ++size) {
        const Magnification smaller = magnification(size - 1), larger = magnification(size);
        EXPECT_LT(smaller.mul * larger.div, larger.mul * smaller.div) << "size " << size;
    }
    EXPECT_EQ(magnification(0), magnification(1));
    EXPECT_EQ(magnification(11), magnification(10));

    Framebuffer by_size(16, 10), by_magnification(16, 10);
    draw_text(by_size, kTestFont, 5, 1, 2, "!!", 9);
    draw_text(by_magnification, kTestFont, Magnification{4, 3}, 1, 2, "!!", 9);
    EXPECT_EQ(picture(by_size), picture(by_magnification));
}

TEST(StrokedFonts, TriplexAndScriptAreBuiltIn) {
    const StrokedFont* triplex = find_stroked_font("TRIP");
    const StrokedFont* script = find_stroked_font("SCRI");
    ASSERT_NE(triplex, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(triplex->ascent, 24);
    EXPECT_EQ(triplex->descent, 7);
    EXPECT_EQ(script->ascent, 25);
    EXPECT_EQ(script->descent, 12);
    for (const StrokedFont* font : {triplex, script}) {
        for (char c = ' '; c <= '~'; ++c)
            EXPECT_NE(font->glyph(c), nullptr) << c;
    }
    EXPECT_EQ(find_stroked_font("GOTH"), nullptr);
    EXPECT_EQ(find_stroked_font(""), nullptr);
}

struct Bounds {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
};

// The extent of the pixels that differ from the background.
Bounds drawn_bounds(const Framebuffer& fb, std::uint8_t background) {
    Bounds b;
    for (int y = 0; y < fb.height(); ++y) {
        for (int x = 0; x < fb.width(); ++x) {
            if (fb.at(x, y) == background) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// Title lines: Triplex at size 5, baseline y + 41. Capitals reach y + 13 in every line;
// descenders reach y + 50, and lines without one end higher.
TEST(StrokedFonts, TitleLinesLieBetweenTheirTopAndDescender) {
    struct Title {
        const char* text;
        int bottom;  // offset of the lowest stroke from y
    };
    const Title titles[] = {
        {"SVGA 1024x768 256 Colors", 41}, {"Quovendral", 47},
        {"Designed by Ravelonquist", 50}, {"Rewritten on 1993-03-05", 41},
        {"Arrow keys to select", 50},     {"Enter to show graph", 50},
        {"Esc to quit quovendral", 50},
    };
    const StrokedFont& triplex = *find_stroked_font("TRIP");
    for (int i = 0; i < 7; ++i) {
        const int y = 60 + 70 * i;
        Framebuffer fb;
        draw_text(fb, triplex, 5, 80, y, titles[i].text, std::uint8_t(64 + i));
        const Bounds b = drawn_bounds(fb, 0);
        EXPECT_EQ(b.top, y + 13) << titles[i].text;
        EXPECT_EQ(b.bottom, y + titles[i].bottom) << titles[i].text;
        EXPECT_GE(b.left, 80) << titles[i].text;
    }
}

// Menu labels: Script at size 6, baseline Y + 61, each drawn as a black shadow at
// (X + 4, Y + 1) and four copies at X + 0..3 on the blue panel. The strokes lie between
// Y + 26 and Y + 61 (Y + 81 for the g of the Dough labels), and all of it stays inside the
// label's highlight bar, x from X - 10 to X + 180.
TEST(StrokedFonts, MenuLabelsFitTheirHighlightBars) {
    const char* const labels[] = {"Line.1", "Line.2",  "Line.3",  "Line.4", "Line.5",
                                  "Rose",   "Dough.1", "Dough.2", "Mirror", "Flowers"};
    const StrokedFont& script = *find_stroked_font("SCRI");
    for (int i = 0; i < 10; ++i) {
        const std::string_view text = labels[i];
        const int x = 30 + 195 * (i % 5);
        const int y = 615 + 60 * (i / 5);

        Framebuffer single;
        draw_text(single, script, 6, x, y, text, 40);
        const Bounds strokes = drawn_bounds(single, 0);
        EXPECT_EQ(strokes.top, y + 26) << text;
        EXPECT_EQ(strokes.bottom, y + (text.starts_with("Dough") ? 81 : 61)) << text;

        Framebuffer panel;
        fill_bar(panel, 0, 0, 1023, 767, 1);
        draw_text(panel, script, 6, x + 4, y + 1, text, 0);
        for (int k = 0; k < 4; ++k)
            draw_text(panel, script, 6, x + k, y, text, 40);
        const Bounds label = drawn_bounds(panel, 1);
        EXPECT_GE(label.left, x - 10) << text;
        EXPECT_LE(label.right, x + 180) << text;
    }
}

}  // namespace
}  // namespace qv

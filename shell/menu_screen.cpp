/*
 * Draws through the graphics library's current colour and text style, so each must be set before
 * the text that uses it.
 */
#include "shell/menu_screen.h"

#include "platform/graph/bgi.h"

namespace qv {

void DrawMenuScreen() {
    SetFillStyle(1, 1);
    Bar(0, 620, 1023, 767);
    SetColor(15);
    Rectangle(0, 620, 1023, 767);

    SetTextStyle(RegisterBGIfont(kTriplexFontImage), 0, 5);
    for (std::int16_t i = 0; i <= 6; ++i) {
        SetColor(64 + i);
        // The second copy, one pixel to the right, thickens the strokes.
        OutTextXY(80, 60 + 70 * i, TitleLines[i]);
        OutTextXY(81, 60 + 70 * i, TitleLines[i]);
    }

    SetTextStyle(RegisterBGIfont(kScriptFontImage), 0, 6);
    for (std::int16_t i = 0; i <= 9; ++i) {
        // Label 7 stands at x 420, y 675 in colour 47.
        DrawMenuItem(MenuItemX(i), MenuItemY(i), 40 + i, MenuItemNames[i]);
    }
}

void DrawMenuItem(std::int16_t X, std::int16_t Y, std::int16_t Color, std::string_view Text) {
    // The shadow goes first, so that the label's four copies cover it where they overlap.
    SetColor(0);
    OutTextXY(X + 4, Y + 1, Text);
    SetColor(Color);
    for (std::int16_t k = 0; k <= 3; ++k)
        OutTextXY(X + k, Y, Text);
}

}  // namespace qv

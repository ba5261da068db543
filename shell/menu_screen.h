// The start screen: seven title lines above a panel that holds the ten menu labels.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr std::array<std::string_view, 10> MenuItemNames{
    "Line.1", "Line.2",  "Line.3",  "Line.4", "Line.5",
    "Rose",   "Dough.1", "Dough.2", "Mirror", "Flowers",
};

inline constexpr std::array<std::string_view, 7> TitleLines{
    "SVGA 1024x768 256 Colors", "Quovendral",           "Designed by Ravelonquist",
    "Rewritten on 1993-03-05",  "Arrow keys to select", "Enter to show graph",
    "Esc to quit quovendral",
};

// Where label i stands: five to a row, two rows.
constexpr std::int16_t MenuItemX(std::int16_t index) {
    return 30 + 195 * (index % 5);
}
constexpr std::int16_t MenuItemY(std::int16_t index) {
    return 615 + 60 * (index / 5);
}

// Draws the panel, the title lines and all labels; leaves the Script font at size 6 as
// the text style for the rest of the run.
void DrawMenuScreen();

// Draws one label with a black shadow and a fourfold horizontal thickening; the current
// colour is Color afterwards.
void DrawMenuItem(std::int16_t X, std::int16_t Y, std::int16_t Color, std::string_view Text);

}  // namespace qv

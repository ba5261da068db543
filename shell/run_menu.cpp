/*
 * Runs the menu as a loop over one index from 0 to 9, which picks the item's position, its name
 * and its figure routine. Each pass highlights the item, waits for a key, removes the highlight
 * and then acts on the key. Esc ends the loop only after the highlight is gone.
 */
#include "shell/run_menu.h"

#include <array>
#include <cstdint>

#include "figures/figures.h"
#include "platform/activity.h"
#include "platform/console/crt.h"
#include "platform/graph/bgi.h"
#include "shell/menu_screen.h"

namespace qv {
namespace {

// Called by menu index, so the order must match MenuItemNames.
constexpr std::array<void (*)(), 10> kFigureRoutines{
    DrawLine1, DrawLine2,  DrawLine3,  DrawLine4,  DrawLine5,
    DrawRose,  DrawDough1, DrawDough2, DrawMirror, DrawFlowers,
};

// Enter and Esc are character codes; the arrows are scan codes, which arrive after a 0.
enum Key : std::uint8_t {
    kEnter = 13,
    kEsc = 27,
    kUp = 72,
    kDown = 80,
    kLeft = 75,
    kRight = 77,
};

// Paints the item's bar in the given colour and its label on top.
void PaintItem(std::int16_t index, std::int16_t bar_colour) {
    const std::int16_t X = MenuItemX(index);
    const std::int16_t Y = MenuItemY(index);
    SetFillStyle(1, bar_colour);
    Bar(X - 10, Y + 18, X + 180, Y + 80);
    DrawMenuItem(X, Y, 40 + index, MenuItemNames[index]);
}

std::uint8_t ReadMenuKey() {
    const std::uint8_t key = ReadKey();
    // Keys without a character code arrive as 0 and then their scan code.
    return key == 0 ? ReadKey() : key;
}

}  // namespace

void RunMenu() {
    DrawMenuScreen();
    std::int16_t index = 0;
    std::uint8_t key = 0;
    bool drawn = false;  // the figure of the item just drawn is on the screen
    do {
        PaintItem(index, 3);
        ShowActivity(drawn ? Activity::Drawn : Activity::Selected, MenuItemNames[index]);
        key = ReadMenuKey();
        drawn = false;
        // Must come before the switch changes index, or the old item would stay highlighted.
        PaintItem(index, 1);
        switch (key) {
            case kEnter:
                SetFillStyle(1, 0);
                Bar(0, 0, 1023, 619);
                ShowActivity(Activity::Drawing, MenuItemNames[index]);
                kFigureRoutines[index]();
                drawn = true;
                break;
            case kUp:
                index -= 5;
                break;
            case kDown:
                index += 5;
                break;
            case kLeft:
                index -= 1;
                break;
            case kRight:
                index += 1;
                break;
            default:
                break;
        }
        // Steps are at most 5, so one correction is enough: Up from 2 gives -3, then 7; Right from
        // 9 gives 10, then 0.
        if (index < 0) index += 10;
        if (index > 9) index -= 10;
    } while (key != kEsc);
}

}  // namespace qv

// The window's icon, the same as the desktop entry's: its pictures as the window manager
// reads them from _NET_WM_ICON (width, height, then one ARGB pixel per number, for each
// size), made from data/icons/ when the program is built. They are kept as 32-bit numbers
// and widened for the one call that sends them: Xlib takes 32-bit properties as longs.
#pragma once

#include <vector>

namespace qv {

std::vector<unsigned long> window_icon();

}  // namespace qv

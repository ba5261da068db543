// The window's icon, the same as the desktop entry's: its pictures as the window manager
// reads them from _NET_WM_ICON (width, height, then one ARGB pixel per number, for each
// size), made from data/icons/ when the program is built. Xlib takes 32-bit properties as
// longs, so the numbers are stored as such and sent as they are.
#pragma once

#include <span>

namespace qv {

std::span<const unsigned long> window_icon();

}  // namespace qv

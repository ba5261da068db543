// The window's icon, the same as the desktop entry's: its pictures as the window manager
// reads them from _NET_WM_ICON (width, height, then one ARGB pixel per number, for each
// size), made from data/icons/ when the program is built.
#pragma once

#include <span>

namespace qv {

std::span<const long> window_icon();

}  // namespace qv

// The window's icon, the same as the desktop entry's: its pictures as the window manager
// reads them from _NET_WM_ICON (width, height, then one ARGB pixel per number, for each
// size), made from data/icons/ when the program is built. They are kept as 32-bit numbers;
// Xlib takes 32-bit properties as longs, so they are widened a piece at a time as they are
// sent, never all at once (that copy would be twice the icon's size).
#pragma once

#include <X11/Xlib.h>

namespace qv {

// Sets `property` of `window` to the icon.
void set_window_icon(Display* display, Window window, Atom property);

}  // namespace qv

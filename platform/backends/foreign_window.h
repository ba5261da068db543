// Drawing on another program's window, as a screensaver draws on the window its daemon
// gives it, or on the root window: the program makes no window of its own and reads no
// input there, and shows the screen fitted to that window's size, following it.
#pragma once

#include <memory>

#include "platform/backends/backend.h"
#include "platform/backends/display.h"

namespace qv {

// The back end for options.draw_on, or null having said why on standard error (no
// display, no such window, a window without true colour).
std::unique_ptr<Backend> open_foreign_window(const DisplayOptions& options);

}  // namespace qv

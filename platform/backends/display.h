// Opening the interactive display: the window natively, the page's canvas in a browser.
// Each build links exactly one implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/backends/backend.h"

namespace qv {

// DisplayOptions::draw_on's value for the screen's root window.
inline constexpr std::uint64_t kRootWindow = 0;

struct DisplayOptions {
    int scale = 0;  // window size scale x 1024 by scale x 768; 0 = the largest that fits
    // Called when the connection to the display breaks, from inside the call that found
    // out; it must end the program (exit code 3) and never return. The display is not
    // touched again. A window destroyed by another client arrives as DisplayLost instead.
    std::function<void()> display_lost;
    // Becomes readable when a signal has left a note for the session (-1: none): a wait
    // for events returns then, so that the note is taken at once.
    int wake_fd = -1;
    // Another program's window to draw on (kRootWindow: the root), as a screensaver does:
    // no window of the program's own, no input, the screen fitted to that window's size.
    // None: a window of its own.
    std::optional<std::uint64_t> draw_on;
};

// Opens the display, or returns null when it cannot be opened (no display, for instance),
// having said why on standard error.
std::unique_ptr<Backend> open_display(const DisplayOptions& options);

}  // namespace qv

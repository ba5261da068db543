// Opening the interactive display: the window natively, the page's canvas in a browser.
// Each build links exactly one implementation.
#pragma once

#include <functional>
#include <memory>

#include "platform/backends/backend.h"

namespace qv {

struct DisplayOptions {
    int scale = 0;  // window size scale x 1024 by scale x 768; 0 = the largest that fits
    // Called when the connection to the display breaks, from inside the call that found
    // out; it must end the program (exit code 3) and never return. The display is not
    // touched again. A window destroyed by another client arrives as DisplayLost instead.
    std::function<void()> display_lost;
    // Becomes readable when a signal has left a note for the session (-1: none): a wait
    // for events returns then, so that the note is taken at once.
    int wake_fd = -1;
};

// Opens the display, or returns null when it cannot be opened (no display, for instance),
// having said why on standard error.
std::unique_ptr<Backend> open_display(const DisplayOptions& options);

}  // namespace qv

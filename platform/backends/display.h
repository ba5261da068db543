// Opening the interactive display: the window natively, the page's canvas in a browser.
// Each build links exactly one implementation.
#pragma once

#include <memory>

#include "platform/backends/backend.h"

namespace qv {

struct DisplayOptions {
    int scale = 0;  // window size scale x 1024 by scale x 768; 0 = the largest that fits
};

// Opens the display, or returns null when it cannot be opened (no display, for instance).
std::unique_ptr<Backend> open_display(const DisplayOptions& options);

}  // namespace qv

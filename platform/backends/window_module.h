// The window lives in a module of its own (libquovendral-window.so) with SDL behind it, so
// that the program starts and runs headless where SDL is not installed. The program loads
// the module when a window is asked for and calls this one entry point.
#pragma once

#include <memory>

#include "platform/backends/display.h"

namespace qv {

// The module's file name; the build says in which folder, relative to the program's.
inline constexpr const char* kWindowModuleName = "libquovendral-window.so";

// The entry point's name and type: fills `display` with the window, or leaves it null
// having said why on standard error.
inline constexpr const char* kOpenWindowSymbol = "quovendral_open_window";
using OpenWindowFunction = void (*)(const DisplayOptions& options,
                                    std::unique_ptr<Backend>& display);

}  // namespace qv

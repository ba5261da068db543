// The window lives in a module of its own (libquovendral-window.so) with Xlib behind it, so
// that the program starts and runs headless where the X libraries are not installed. The
// program loads the module when a window is asked for and calls this one entry point.
#pragma once

#include <memory>
#include <string_view>

#include "platform/backends/display.h"

namespace qv {

// The module's file name; the build says in which folder, relative to the program's.
inline constexpr const char* kWindowModuleName = "libquovendral-window.so";

// The entry point's name and type: fills `display` with the window, or leaves it null
// having said why on standard error.
inline constexpr const char* kOpenWindowSymbol = "quovendral_open_window";
using OpenWindowFunction = void (*)(const DisplayOptions& options,
                                    std::unique_ptr<Backend>& display);

// A string the module holds under this name, which must equal the program's: the build's
// version and the revision of what the two share (DisplayOptions, Backend, this entry
// point). A change to any of them raises the revision.
inline constexpr const char* kWindowVersionSymbol = "quovendral_window_version";
#define QUOVENDRAL_WINDOW_VERSION QUOVENDRAL_VERSION ", window interface 4"
inline constexpr std::string_view kWindowVersion = QUOVENDRAL_WINDOW_VERSION;

}  // namespace qv

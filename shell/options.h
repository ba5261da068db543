// The command line: all options are optional; without any the program is the demo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/key_script.h"
#include "platform/message.h"

namespace qv {

struct Options {
    bool headless = false;
    std::vector<ScriptKey> keys;
    std::string screenshot;  // empty: none
    std::string trace;       // empty: none; "-": standard output
    std::string record;      // empty: none; otherwise an animated GIF of the run
    int scale = 0;           // 0: the largest that fits
    double speed = 1.0;      // relative to the reference PC; 0: full speed ("max")
    // How long autoplay keeps each finished figure, in seconds; none: no autoplay.
    std::optional<double> autoplay;
    // The menu index given by --show NAME, drawn at the start; none: the menu alone.
    std::optional<std::size_t> show;
    // Draw on another program's window instead of a window of the program's own, as a
    // screensaver does: --root (the screen's root, or the screensaver daemon's window)
    // or --window-id. Either implies autoplay.
    bool root = false;
    std::optional<std::uint64_t> window_id;
    bool help = false;
    bool version = false;
};

Expected<Options> parse_options(std::span<const std::string_view> args);

// An X window's number as --window-id and XSCREENSAVER_WINDOW give it: decimal digits, or
// 0x and hexadecimal digits, from 1 to 2^32 - 1.
std::optional<std::uint64_t> parse_window_id(std::string_view text);

// The keys the run reads first: those that select and draw the --show item (Right as
// often as its index, then Enter), then the --keys script.
std::vector<ScriptKey> start_script(const Options& options);

// The text of --help.
std::string usage_text();

}  // namespace qv

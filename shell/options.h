// The command line: all options are optional; without any the program is the demo.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console/key_script.h"

namespace qv {

struct Options {
    bool headless = false;
    std::vector<ScriptKey> keys;
    std::string screenshot;  // empty: none
    std::string trace;       // empty: none; "-": standard output
    std::string record;      // empty: none; otherwise an animated GIF of the run
    int scale = 0;           // 0: the largest that fits
    double speed = 1.0;      // relative to the reference PC; 0: full speed ("max")
    bool help = false;
    bool version = false;
};

struct OptionsError {
    std::string message;  // one line, without the newline
};

std::variant<Options, OptionsError> parse_options(std::span<const std::string_view> args);

std::string_view usage_text();

}  // namespace qv

// The program's own checks of a key script, a speed and autoplay's seconds, exported
// from the WebAssembly build for the page, which takes them from its address (?keys=,
// ?speed=, ?autoplay=) and passes them on as --keys, --speed and --autoplay. Each
// returns the line the program says when the value given to its option is refused, as
// text the caller frees (free), or null when the program takes it.
#include <emscripten.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "platform/message.h"
#include "shell/options.h"

namespace {

char* check_option(std::string_view name, const char* value) {
    const std::array<std::string_view, 2> args{name, value != nullptr ? value : ""};
    const auto parsed = qv::parse_options(args);
    const auto* failure = std::get_if<qv::Failure>(&parsed);
    if (failure == nullptr) return nullptr;
    const std::string line = qv::message_line(failure->message);
    // Handed to JavaScript, which frees it with the C library's free.
    auto* text = static_cast<char*>(std::malloc(line.size() + 1));
    if (text != nullptr) std::memcpy(text, line.c_str(), line.size() + 1);
    return text;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* qv_check_keys(const char* script) {
    return check_option("--keys", script);
}

EMSCRIPTEN_KEEPALIVE char* qv_check_speed(const char* speed) {
    return check_option("--speed", speed);
}

EMSCRIPTEN_KEEPALIVE char* qv_check_autoplay(const char* seconds) {
    return check_option("--autoplay", seconds);
}

}  // extern "C"

/*
 * Builds failure texts and prints messages as single prefixed, escaped lines.
 */
#include "platform/message.h"

#include "platform/shown_text.h"

namespace qv {

std::string message_line(std::string_view text) {
    return "quovendral: " + shown(text, std::string::npos);
}

void say_message(std::string_view text, std::FILE* stream) {
    // The newline is added after escaping, so it still ends the line.
    const std::string line = message_line(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

// Leaves out the program's name, which message_line adds later.
std::string cannot_write(std::string_view what, std::string_view reason) {
    return "cannot write " + std::string(what) + ": " + std::string(reason);
}

}  // namespace qv

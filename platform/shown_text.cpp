/*
 * Copies the text byte by byte, replaces control characters with escapes, and stops with "…" at
 * the first character boundary at or past the limit. The limit counts bytes of the input, so
 * escapes can make the result longer than it.
 */
#include "platform/shown_text.h"

#include <cstdio>

namespace qv {
namespace {

std::string escape(unsigned code, bool unicode) {
    switch (code) {
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        default:
            break;
    }
    char text[8];
    std::snprintf(text, sizeof text, unicode ? "\\u%04x" : "\\x%02x", code);
    return text;
}

bool continuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

}  // namespace

std::string shown(std::string_view text, std::size_t max_length) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A continuation byte never starts the cut: with a limit of 1, the two bytes of "é" both
        // stay and the next character is cut.
        if (i >= max_length && !continuation(static_cast<unsigned char>(text[i]))) {
            out += "…";
            break;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (byte < 0x20 || byte == 0x7f) {
            out += escape(byte, false);
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // The C1 controls written in UTF-8: terminals act on them too.
            out += escape(next, true);
            // The escape stands for both bytes, so the second is skipped.
            ++i;
        } else {
            out += char(byte);
        }
    }
    return out;
}

}  // namespace qv

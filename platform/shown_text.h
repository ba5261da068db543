// Text from the command line inside a one-line message: control characters are shown
// escaped, so that they can neither end the line nor drive the terminal, and a long
// text is cut short.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kShownLength = 60;

// `text` with control characters as escapes (\n, \t, \x1b, \u0085) and, past
// max_length bytes, cut at a character boundary and ended with "…".
std::string shown(std::string_view text, std::size_t max_length = kShownLength);

}  // namespace qv

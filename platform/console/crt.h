// The console: reading keys the way DOS programs did.
#pragma once

#include <cstdint>

namespace qv {

// Waits for a key and returns its character code without echo; for a key without one
// (the arrows, function keys) returns 0, and the next call returns its scan code.
// Break checking is on: after Ctrl-Break the next call prints "^C" and ends the
// program with exit code 255.
std::uint8_t ReadKey();

}  // namespace qv

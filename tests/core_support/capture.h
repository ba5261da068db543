// Runs code against a headless session and keeps what it did: every call as a trace
// line, the final screen and, for whole runs, the exit code.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/graph/framebuffer.h"
#include "platform/session.h"

namespace qv::test {

struct Capture {
    std::vector<std::string> trace;
    Framebuffer screen;
    int exit_code = -1;   // -1 while the program has not ended
    std::string console;  // what went to the console ("^C", error lines)
};

// Runs body with graphics mode already open on a headless screen.
Capture capture_calls(const std::function<void()>& body);

// Runs body in a headless session whose graphics mode is still closed.
Capture run_headless(const std::function<void()>& body);

// Runs the whole program headless with a key script; a script that is not valid fails
// the calling test.
Capture run_program(std::string_view keys);

// The same on a back end of the test's own, for keys that arrive while drawing.
Capture run_program_on(const std::function<std::unique_ptr<Backend>()>& open_backend,
                       std::string_view keys);

// The same with the session's settings changed by `configure` (speed, recording, ...).
Capture run_program_on(const std::function<std::unique_ptr<Backend>()>& open_backend,
                       std::string_view keys, const std::function<void(SessionConfig&)>& configure);

// The trace lines from the first line equal to `first` up to, not including, the next
// line that starts with `stop` (or the end).
std::vector<std::string> lines_between(const std::vector<std::string>& trace,
                                       std::string_view first, std::string_view stop);

}  // namespace qv::test

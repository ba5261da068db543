// The files a run writes: the trace as it goes, the screenshot when it ends. Both are
// opened before the run starts, so a path that cannot be written is reported at once,
// and both appear under their names only when complete.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <variant>

#include "platform/graph/framebuffer.h"

namespace qv {

class RunOutputs {
  public:
    struct Paths {
        std::string screenshot;  // empty: none
        std::string trace;       // empty: none; "-": standard output
    };

    // Opens the outputs, or returns a one-line message saying why one cannot be written.
    static std::variant<std::unique_ptr<RunOutputs>, std::string> open(const Paths& paths);

    virtual ~RunOutputs() = default;

    // Where trace lines go; null when there is no trace.
    virtual std::FILE* trace_stream() = 0;

    // Completes the outputs as the program ends with `code`; the screen is null when
    // graphics mode was never open, and then no screenshot is written. Returns the exit
    // code, which is 2 if an output could not be completed.
    virtual int finish(int code, const Framebuffer* screen) = 0;
};

}  // namespace qv

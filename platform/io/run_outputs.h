// The files a run writes: the trace as it goes, the recording frame by frame, the
// screenshot when it ends. All are opened before the run starts, so a path that cannot be
// written is reported at once; each appears under its name only when complete, and each
// succeeds or fails on its own.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/graph/framebuffer.h"
#include "platform/message.h"
#include "platform/recording.h"

namespace qv {

class RunOutputs {
  public:
    struct Paths {
        std::string screenshot;  // empty: none; must end in .png
        std::string trace;       // empty: none; "-": standard output
        std::string record;      // empty: none; must end in .gif
    };

    // Opens the outputs, or says why one cannot be written.
    static Expected<std::unique_ptr<RunOutputs>> open(const Paths& paths);

    virtual ~RunOutputs() = default;

    // Where trace lines go; null when there is no trace.
    virtual std::FILE* trace_stream() = 0;

    // Takes the frames of the recording; null when there is none.
    virtual Recording* recording() = 0;

    // The trace could no longer be written (the system's error number): it is reported
    // and not completed.
    virtual void trace_failed(int error) = 0;

    // Completes the outputs as the program ends with `code`; the screen is null when
    // graphics mode was never open, and then no screenshot or recording is written.
    // Reports each output that could not be completed in one line on standard error and
    // then returns 2; otherwise returns `code`.
    virtual int finish(int code, const Framebuffer* screen) = 0;
};

}  // namespace qv

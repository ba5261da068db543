// Where an animated recording of the run goes: the screen as a user would have seen it,
// frame by frame, on the recording's own timeline.
#pragma once

#include <cstdint>

#include "platform/graph/framebuffer.h"

namespace qv {

class Recording {
  public:
    virtual ~Recording() = default;

    // The screen as it shows from time_ms on (milliseconds from the start of the
    // recording, never decreasing) until the next call or the end of the run.
    virtual void frame(const Framebuffer& screen, std::uint64_t time_ms) = 0;

    // The run has ended at time_ms: the last frame shows until then, in place of the
    // recording's own hold of its last frame.
    virtual void end(std::uint64_t time_ms) { (void)time_ms; }
};

}  // namespace qv

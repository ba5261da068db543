// Graphics mode open on a headless screen, for as long as a benchmark runs: the figures
// draw into memory, with nothing shown and the trace off.
#pragma once

#include "platform/backends/backend.h"
#include "platform/session.h"

namespace qv::bench {

class HeadlessGraphics {
  public:
    HeadlessGraphics() : session_(config()) { session_.open_graphics(); }

  private:
    static SessionConfig config() {
        SessionConfig config;
        config.open_backend = [] { return make_headless_backend(); };
        return config;
    }
    Session session_;
};

}  // namespace qv::bench
